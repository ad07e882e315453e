/*
 * Implements the style rules. MergeStyle lays the set fields of one style over another,
 * EffectiveMargins reads unset margins as 0, and BlendColors mixes two 0x00BBGGRR colours channel
 * by channel.
 */
#include "controls/DrawTextStyle.h"

#include <algorithm>
#include <cmath>

namespace orbelin {

void MergeStyle(TDrawTextStyle& target, const TDrawTextStyle& source) {
  if (IsSetColor(source.FontColor)) target.FontColor = source.FontColor;
  if (IsSetColor(source.BackColor)) target.BackColor = source.BackColor;
  if (source.Bold != kUnsetFlag) target.Bold = source.Bold;
  if (source.Italic != kUnsetFlag) target.Italic = source.Italic;
  if (source.Underline != kUnsetFlag) target.Underline = source.Underline;
  if (source.HorzAlign != kUnsetAlign) target.HorzAlign = source.HorzAlign;
  if (source.VertAlign != kUnsetAlign) target.VertAlign = source.VertAlign;
  if (source.Overflow != kUnsetOverflow) target.Overflow = source.Overflow;
  // Margins test >= 0 rather than comparing with kUnsetMargin, so any negative margin counts as
  // unset.
  if (source.MarginLeft >= 0) target.MarginLeft = source.MarginLeft;
  if (source.MarginTop >= 0) target.MarginTop = source.MarginTop;
  if (source.MarginRight >= 0) target.MarginRight = source.MarginRight;
  if (source.MarginBottom >= 0) target.MarginBottom = source.MarginBottom;
  if (source.FontSize != kUnsetFontSize) target.FontSize = source.FontSize;
  if (!source.FontName.empty()) target.FontName = source.FontName;
}

TDrawTextStyle DefaultGridStyle() {
  TDrawTextStyle style;
  style.MarginLeft = 2;
  style.MarginTop = 1;
  style.MarginRight = 2;
  style.MarginBottom = 1;
  return style;
}

TStyleMargins EffectiveMargins(const TDrawTextStyle& style) {
  return {std::max(style.MarginLeft, 0), std::max(style.MarginTop, 0), std::max(style.MarginRight, 0),
          std::max(style.MarginBottom, 0)};
}

uint32_t BlendColors(uint32_t a, uint32_t b, int32_t percent) {
  // Percent outside 0..100 is clamped. Example: at 50, red 255 and red 0 give 127.5, which
  // nearbyint rounds to 128; 1 and 0 give 0.5, which rounds to 0.
  percent = std::clamp(percent, 0, 100);
  const auto mix = [percent](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::nearbyint((percent * x + (100 - percent) * y) / 100.0));
  };
  // Only the three colour bytes are used, so the result's top byte is 0 even when an input was
  // kUnsetColor.
  return RgbColor(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

}  // namespace orbelin
