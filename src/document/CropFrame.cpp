/*
 * Keeps the crop window's values inside their ranges and converts them to and from edit texts.
 * Setters clamp against the size given to SetImageSize and report through Store whether anything
 * changed, and TChangeBracket counts nesting depth so that requests wait for the outermost End.
 */
#include "document/CropFrame.h"

#include <cstdio>

#include "foundation/LocaleNumbers.h"
#include "foundation/StringHelpers.h"
#include "foundation/ValueHelpers.h"

namespace orbelin {
namespace {

template <class T>
bool Store(T& field, T value) {
  // An equal value is left alone and reported as no change.
  if (field == value) return false;
  field = value;
  return true;
}

// Drops leading and trailing bytes up to space, control characters included; the unsigned cast
// keeps UTF-8 bytes above 127.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

void TCropFrame::SetImageSize(int32_t width, int32_t height) {
  imageWidth_ = width > 0 ? width : kCropDefaultImageSize;
  imageHeight_ = height > 0 ? height : kCropDefaultImageSize;
}

bool TCropFrame::SetCropWidth(int32_t value) { return Store(cropWidth_, Clamp(kCropMinSize, imageHeight_, value)); }
bool TCropFrame::SetCropHeight(int32_t value) { return Store(cropHeight_, Clamp(kCropMinSize, imageWidth_, value)); }
bool TCropFrame::SetCentreX(int32_t value) { return Store(centreX_, Clamp(0, imageWidth_, value)); }
bool TCropFrame::SetCentreY(int32_t value) { return Store(centreY_, Clamp(0, imageHeight_, value)); }
bool TCropFrame::SetRotation(int32_t value) { return Store(rotation_, Clamp(0, kCropMaxRotation, value)); }
bool TCropFrame::SetScaleBarOn(bool value) { return Store(scaleBarOn_, value); }
bool TCropFrame::SetScaleBarMicrons(int32_t value) { return Store(scaleBarMicrons_, value); }
bool TCropFrame::SetScaleBarPixels(int32_t value) { return Store(scaleBarPixels_, value); }

void TCropFrame::PlaceUnsetCentre() {
  // One coordinate below the mark is enough to replace both; for a 1000 × 800 image the centre
  // becomes (500, 400).
  if (centreX_ < kCropCentreUnsetBelow || centreY_ < kCropCentreUnsetBelow) {
    centreX_ = imageWidth_ / 2;
    centreY_ = imageHeight_ / 2;
  }
}

std::string CropEditText(int32_t value) { return std::to_string(value); }

std::optional<int32_t> ParseCropEdit(std::string_view text) {
  int value = 0;
  if (!TryParseInt(Trimmed(text), value)) return std::nullopt;
  return value;
}

std::string RotationText(int32_t hundredths) {
  // For 4510 the whole part is 45 and the fraction 10, written by %02d as ".10".
  const int32_t fraction = hundredths % 100;
  std::string text = std::to_string(hundredths / 100);
  if (fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%02d", fraction < 0 ? -fraction : fraction);
    text += digits;
  }
  return text;
}

std::optional<int32_t> ParseRotationText(std::string_view text) {
  return ParseRotationText(text, LocaleDecimalSeparator());
}

std::optional<int32_t> ParseRotationText(std::string_view text, std::string_view decimalSeparator) {
  int value = 0;
  if (!TryParseScaledDecimal(Trimmed(text), 100, value, decimalSeparator)) return std::nullopt;
  return value;
}

// Adding 250 before the integer division rounds to the nearest 500: 4749 gives 4999 / 500 = 9, so
// 4500.
int32_t RoundRotationToFiveDegrees(int32_t hundredths) { return (hundredths + 250) / 500 * 500; }

bool TChangeBracket::End() {
  // Extra Ends stay at depth 0; Request runs only when the outermost bracket closes with a request
  // pending, and it clears that request.
  if (depth_ > 0) --depth_;
  return depth_ == 0 && pending_ && Request();
}

bool TChangeBracket::Request() {
  if (depth_ > 0) {
    pending_ = true;
    return false;
  }
  pending_ = false;
  return true;
}

}  // namespace orbelin
