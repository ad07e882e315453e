#pragma once
// How a grid cell is drawn, as a record whose every field may be unset: a
// cell's style is built by merging several styles (grid-wide, column, fixed,
// selected, focused, the owner's), each set field replacing the one under it.
// Plain C++: no toolkit types, so the rules are tested on their own.
#include <cstdint>
#include <string>

namespace orbelin {

// Colours are 0x00BBGGRR; kUnsetColor leaves the colour underneath.
inline constexpr uint32_t kUnsetColor = 0x1FFFFFFF;
inline constexpr uint8_t kUnsetFlag = 2;
inline constexpr uint8_t kUnsetAlign = 3;
inline constexpr uint8_t kUnsetOverflow = 6;
inline constexpr int32_t kUnsetMargin = -1;
inline constexpr int32_t kUnsetFontSize = 0;

enum THorzAlign : uint8_t { haLeft = 0, haRight = 1, haCenter = 2 };
enum TVertAlign : uint8_t { vaTop = 0, vaBottom = 1, vaCenter = 2 };
enum TTextOverflow : uint8_t {
  toClip = 0,
  toEllipsisEnd = 1,
  toEllipsisWord = 2,
  toEllipsisPath = 3,
  toWordWrap = 4,
  toClipToo = 5,  // an older spelling of clip, kept so stored styles read the same
};

struct TDrawTextStyle {
  uint32_t FontColor = kUnsetColor;
  uint32_t BackColor = kUnsetColor;
  uint8_t Bold = kUnsetFlag;  // 1 on, 0 off
  uint8_t Italic = kUnsetFlag;
  uint8_t Underline = kUnsetFlag;
  uint8_t HorzAlign = kUnsetAlign;    // THorzAlign
  uint8_t VertAlign = kUnsetAlign;    // TVertAlign
  uint8_t Overflow = kUnsetOverflow;  // TTextOverflow
  int32_t MarginLeft = kUnsetMargin;  // pixels; >= 0 is set
  int32_t MarginTop = kUnsetMargin;
  int32_t MarginRight = kUnsetMargin;
  int32_t MarginBottom = kUnsetMargin;
  int32_t FontSize = kUnsetFontSize;  // points
  std::string FontName;               // empty: unset

  friend bool operator==(const TDrawTextStyle&, const TDrawTextStyle&) = default;
};

// The style with every field unset.
inline const TDrawTextStyle kUnsetStyle{};

// Copies every set field of source onto target (a margin when it is >= 0).
void MergeStyle(TDrawTextStyle& target, const TDrawTextStyle& source);

// The grid's base style: unset but for margins 2, 1, 2, 1 (left, top, right, bottom).
TDrawTextStyle DefaultGridStyle();

// The margins that apply: unset ones count as 0.
struct TStyleMargins {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};
TStyleMargins EffectiveMargins(const TDrawTextStyle& style);

inline bool IsSetColor(uint32_t color) { return color != kUnsetColor; }

// percent % of a and the rest of b, per component, rounded half to even.
uint32_t BlendColors(uint32_t a, uint32_t b, int32_t percent);

// 0x00BBGGRR from components and back.
inline constexpr uint32_t RgbColor(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16;
}
inline constexpr uint8_t RedOf(uint32_t color) { return static_cast<uint8_t>(color); }
inline constexpr uint8_t GreenOf(uint32_t color) { return static_cast<uint8_t>(color >> 8); }
inline constexpr uint8_t BlueOf(uint32_t color) { return static_cast<uint8_t>(color >> 16); }

}  // namespace orbelin
