/*
 * Parses the metadata an ImageJ-style writer stores in a TIFF. The "key=value" description text
 * becomes counts and a unit, a unit name maps to metres through a fixed table, and the
 * lookup-table entries of the private metadata blob are reduced to a colour and name. Parsing is
 * lenient: a malformed count keeps its default, and a malformed blob ends the scan with the tables
 * found so far.
 */
#include "readers/tiff/ImageJDescription.h"

#include <charconv>
#include <cstring>

namespace orbelin {

namespace {

constexpr uint32_t kMagic = 0x494A494A;     // "IJIJ", the same in both byte orders
constexpr uint32_t kLutsType = 0x6C757473;  // "luts"
constexpr size_t kLutBytes = 768;           // 256 red, 256 green, 256 blue
constexpr size_t kHeaderEntryBytes = 8;     // type and count

// Carriage returns are trimmed too, so lines split on '\n' from CRLF text compare cleanly. A line
// that is all blanks gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A positive count; malformed or absurd values leave the fallback.
int64_t CountOf(const std::string& value, int64_t fallback) {
  int64_t parsed = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, error] = std::from_chars(value.data(), end, parsed);
  return error == std::errc() && ptr == end && parsed > 0 ? parsed : fallback;
}

// Reads four bytes in the file's byte order.
uint32_t WordAt(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
                   : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// Entry 255 of each 256-byte plane is the brightest colour, packed as 0x00BBGGRR, so a plain red
// table gives 0x0000FF. A name is set only on an exact match.
TImageJLut LutOf(const uint8_t* table) {
  const uint8_t red = table[255], green = table[256 + 255], blue = table[512 + 255];
  TImageJLut lut;
  lut.Color = red | (green << 8) | (blue << 16);
  struct TNamed {
    uint8_t Red, Green, Blue;
    const char* Name;
  };
  static constexpr TNamed kNames[] = {{255, 0, 0, "Red"},      {0, 255, 0, "Green"},     {0, 0, 255, "Blue"},
                                      {0, 255, 255, "Cyan"},   {255, 0, 255, "Magenta"}, {255, 255, 0, "Yellow"},
                                      {255, 255, 255, "Grays"}};
  for (const TNamed& named : kNames)
    if (named.Red == red && named.Green == green && named.Blue == blue) lut.Name = named.Name;
  return lut;
}

}  // namespace

TImageJDescription ParseImageJDescription(const std::string& text) {
  TImageJDescription result;
  // rfind with position 0 only tests the prefix.
  if (text.rfind("ImageJ=", 0) != 0) return result;
  result.Present = true;
  size_t start = 0;
  // A final line without '\n' is still parsed. Lines without '=' and unknown keys are ignored, and
  // a repeated key overrides its earlier value.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    if (key == "images")
      result.Images = CountOf(value, 0);
    else if (key == "channels")
      result.Channels = CountOf(value, 1);
    else if (key == "slices")
      result.Slices = CountOf(value, 1);
    else if (key == "frames")
      result.Frames = CountOf(value, 1);
    else if (key == "unit")
      result.Unit = value;
  }
  return result;
}

double LengthUnitMetres(const std::string& unit) {
  struct TUnit {
    const char* Name;
    double Metres;
  };
  static constexpr TUnit kUnits[] = {{"micron", 1e-6},    {"microns", 1e-6},
                                     {"um", 1e-6},        {"\xC2\xB5m", 1e-6},
                                     {"\xCE\xBCm", 1e-6}, {"\\u00B5m", 1e-6},
                                     {"nm", 1e-9},        {"nanometer", 1e-9},
                                     {"pm", 1e-12},       {"\xC3\x85", 1e-10},
                                     {"mm", 1e-3},        {"cm", 1e-2},
                                     {"dm", 1e-1},        {"m", 1},
                                     {"meter", 1},        {"inch", 0.0254},
                                     {"in", 0.0254}};
  // Matching is exact and case-sensitive. Returning 0 for an unknown name lets callers tell it
  // apart from a real scale.
  for (const TUnit& known : kUnits)
    if (unit == known.Name) return known.Metres;
  return 0;
}

// The blob starts with the magic word and then (type, count) pairs of 8 bytes. byteCounts[0] is
// the header size, so a 20-byte header holds 2 types. The entry data follows the header back to
// back, and the entries take their sizes in order from byteCounts[1] onward. Only "luts" entries
// of exactly 768 bytes are decoded; any other entry is stepped over by its size.
std::vector<TImageJLut> ParseImageJLuts(const std::vector<uint8_t>& data, const std::vector<uint32_t>& byteCounts,
                                        bool bigEndian) {
  std::vector<TImageJLut> luts;
  if (byteCounts.empty() || data.size() < 4 || WordAt(data.data(), bigEndian) != kMagic) return luts;
  const uint64_t headerBytes = byteCounts[0];
  // Since 4 + types * 8 is at most headerBytes, which is at most data.size(), every header pair
  // read below lies inside data.
  if (headerBytes < 4 || headerBytes > data.size()) return luts;
  const size_t types = static_cast<size_t>((headerBytes - 4) / kHeaderEntryBytes);
  uint64_t offset = headerBytes;
  size_t entry = 1;  // byteCounts[entry] is the size of the next metadata entry
  for (size_t t = 0; t < types; ++t) {
    const uint8_t* header = data.data() + 4 + t * kHeaderEntryBytes;
    const uint32_t type = WordAt(header, bigEndian);
    const uint32_t count = WordAt(header + 4, bigEndian);
    for (uint32_t i = 0; i < count; ++i, ++entry) {
      if (entry >= byteCounts.size()) return luts;
      const uint64_t size = byteCounts[entry];
      // offset and size are 64-bit, so their sum cannot wrap for 32-bit counts, and running past
      // data stops the scan.
      if (offset + size > data.size()) return luts;
      if (type == kLutsType && size == kLutBytes) luts.push_back(LutOf(data.data() + offset));
      offset += size;
    }
  }
  return luts;
}

}  // namespace orbelin
