#pragma once
// The rotated crop rectangle of the crop window: its clamped values, the texts
// its edits show and read, and the change bracket that collects recomputation
// requests. The window owns one TCropFrame and draws from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbelin {

inline constexpr int32_t kCropMinSize = 50;
inline constexpr int32_t kCropMaxRotation = 36000;  // hundredths of a degree
// The image size assumed while no image is known.
inline constexpr int32_t kCropDefaultImageSize = 1024;
// A centre below this is "unset": Setup puts it in the middle of the image.
inline constexpr int32_t kCropCentreUnsetBelow = -1000;
inline constexpr int32_t kCropCentreUnset = -99999;

class TCropFrame {
public:
  int32_t ImageWidth() const { return imageWidth_; }
  int32_t ImageHeight() const { return imageHeight_; }
  int32_t CentreX() const { return centreX_; }
  int32_t CentreY() const { return centreY_; }
  int32_t CropWidth() const { return cropWidth_; }
  int32_t CropHeight() const { return cropHeight_; }
  int32_t Rotation() const { return rotation_; }  // hundredths of a degree
  bool ScaleBarOn() const { return scaleBarOn_; }
  int32_t ScaleBarMicrons() const { return scaleBarMicrons_; }
  int32_t ScaleBarPixels() const { return scaleBarPixels_; }

  // Stored as given (0 or less: the 1024 default); the values set
  // earlier are clamped again only when they are set next.
  void SetImageSize(int32_t width, int32_t height);

  // Each setter clamps, stores and returns whether the stored value changed.
  // The width is bounded by the image height and the height by the width,
  // which is how the window has always behaved.
  bool SetCropWidth(int32_t value);   // 50 .. ImageHeight
  bool SetCropHeight(int32_t value);  // 50 .. ImageWidth
  bool SetCentreX(int32_t value);     // 0 .. ImageWidth
  bool SetCentreY(int32_t value);     // 0 .. ImageHeight
  bool SetRotation(int32_t value);    // 0 .. 36000
  bool SetScaleBarOn(bool value);
  bool SetScaleBarMicrons(int32_t value);
  bool SetScaleBarPixels(int32_t value);

  // The centre and rotation as kept between two showings of the window, not
  // clamped: -99999 marks a centre to be placed by PlaceUnsetCentre.
  void StoreCentre(int32_t x, int32_t y) {
    centreX_ = x;
    centreY_ = y;
  }
  // When the centre is unset, the middle of the image (width div 2, height div 2).
  void PlaceUnsetCentre();

private:
  int32_t imageWidth_ = kCropDefaultImageSize;
  int32_t imageHeight_ = kCropDefaultImageSize;
  int32_t centreX_ = kCropCentreUnset;
  int32_t centreY_ = kCropCentreUnset;
  int32_t cropWidth_ = 800;
  int32_t cropHeight_ = 600;
  int32_t rotation_ = 0;
  bool scaleBarOn_ = false;
  int32_t scaleBarMicrons_ = 10;
  int32_t scaleBarPixels_ = 5;
};

// The text of a size or centre edit, and the value typed into one: the
// trimmed text as a decimal integer, nothing when it does not parse.
std::string CropEditText(int32_t value);
std::optional<int32_t> ParseCropEdit(std::string_view text);

// The rotate edit: whole degrees, then "." and two digits when the hundredths
// are not 0 (4510 -> "45.10", 4501 -> "45.01", 9000 -> "90").
std::string RotationText(int32_t hundredths);
// Typed degrees (the user's decimal separator, or a point) times 100,
// rounded half to even; nothing when the text does not parse or overflows.
std::optional<int32_t> ParseRotationText(std::string_view text);
std::optional<int32_t> ParseRotationText(std::string_view text, std::string_view decimalSeparator);
// The double click on the "Rotate:" label: to the nearest 5 degrees.
int32_t RoundRotationToFiveDegrees(int32_t hundredths);

// Collects recomputation requests while several values change. Begin and End
// nest; a request inside the bracket is only remembered, and the outermost End
// reports it so that the caller makes it then (one recomputation).
class TChangeBracket {
public:
  void Begin() { ++depth_; }
  // True when the outermost bracket closed with a request pending: the caller
  // requests the recomputation now.
  bool End();
  // True when the caller should start the recomputation timer now; false
  // inside a bracket, where the request waits for End.
  bool Request();
  bool Open() const { return depth_ > 0; }
  bool Pending() const { return pending_; }

private:
  int depth_ = 0;
  bool pending_ = false;
};

}  // namespace orbelin
