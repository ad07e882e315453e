#pragma once
// What the most common open-source image viewer writes about a stack: the
// "key=value" lines of its ImageDescription (image count, channels, slices,
// frames, unit) and, in its private metadata tags, one lookup table per channel.
#include <cstdint>
#include <string>
#include <vector>

namespace orbelin {

struct TImageJDescription {
  bool Present = false;  // the text starts with "ImageJ="
  int64_t Images = 0;    // 0 when not given
  int64_t Channels = 1;
  int64_t Slices = 1;
  int64_t Frames = 1;
  std::string Unit;  // as written ("micron", "\u00B5m", "nm", ...), empty when none
};

// Reads the lines of an ImageJ description; Present stays false for other texts.
TImageJDescription ParseImageJDescription(const std::string& text);

// Metres per unit for a length unit name of ImageJ or OME ("micron", "µm",
// "um", "nm", "mm", "cm", "m", "inch", "Å", ...); 0 for unknown names.
double LengthUnitMetres(const std::string& unit);

// A channel's lookup table reduced to what the program shows: the colour of
// its brightest entry (0x00BBGGRR) and, for the plain colour tables, its name
// ("Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Grays"; else empty).
struct TImageJLut {
  int32_t Color = 0;
  std::string Name;
};

// The lookup tables in the viewer's metadata tags: data is the IJMetadata
// blob, byteCounts the IJMetadataByteCounts entries (header first), bigEndian
// the file's byte order. Missing or malformed metadata gives none.
std::vector<TImageJLut> ParseImageJLuts(const std::vector<uint8_t>& data, const std::vector<uint32_t>& byteCounts,
                                        bool bigEndian);

}  // namespace orbelin
