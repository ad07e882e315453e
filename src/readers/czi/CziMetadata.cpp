/*
 * Reads a CZI file's XML metadata into the stack description and the pixel scaling.
 * ReadCziMetadata parses the text with pugixml. Only when Metadata/Information/Image exists does
 * it run sizes, channels, scenes, time points and planes, in that order, because the later steps
 * size their arrays from the Sizes that ReadSizes sets. Scaling is read in every case. Numbers are
 * parsed with from_chars, so a malformed value raises a conversion error instead of being read as
 * zero. Each step is preceded by a Log call naming it.
 */
#include "readers/czi/CziMetadata.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>
#include <pugixml.hpp>

#include "foundation/Exceptions.h"
#include "foundation/Logger.h"
#include "readers/czi/CziFormat.h"
#include "readers/framework/ChannelGroups.h"
#include "readers/framework/ColorLayout.h"

namespace orbelin {

namespace {

constexpr float kCziLargestPixelSize = 1e-3f;  // metres; larger sizes are taken as unknown

// A null pointer gives an empty text. Every byte at or below a space is stripped from both ends,
// so "  12\n" becomes "12".
std::string Trimmed(const char* text) {
  std::string s(text ? text : "");
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

// The files write numbers with a "." whatever the reading system's locale is.
double ToNumber(const std::string& text) {
  const std::string s = Trimmed(text.c_str());
  double value = 0;
  const char* begin = s.data();
  // from_chars does not accept a leading '+', so it is skipped here.
  if (!s.empty() && s[0] == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
  // The whole trimmed text must be consumed. "1.5e-6" passes, while "1,5" stops at the comma and
  // raises, and so does an empty text.
  if (s.empty() || error != std::errc() || end != s.data() + s.size())
    RaiseErrorFmt<EConvertError>("'%s' is not a valid floating point value", s.c_str());
  return value;
}

// The channel colours are read with base 16, so "FF00" gives 65280.
int64_t ToInteger(const std::string& text, int base = 10) {
  const std::string s = Trimmed(text.c_str());
  int64_t value = 0;
  const char* begin = s.data();
  if (!s.empty() && s[0] == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value, base);
  if (s.empty() || error != std::errc() || end != s.data() + s.size())
    RaiseErrorFmt<EConvertError>("'%s' is not a valid integer value", s.c_str());
  return value;
}

// A missing or zero size becomes 1, so every dimension has at least one index. Values above
// INT32_MAX are cut to it.
int32_t ClampedSize(int64_t value) {
  return value < 1 ? 1 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

std::string TextOf(const pugi::xml_node& node, const char* child) { return node.child(child).text().get(); }

void ReadSizes(const pugi::xml_node& image, TStackInfo& stackInfo) {
  Log("Cannot read Metadata - Sizes.");
  auto sizeOf = [&](const char* name) -> int64_t {
    const pugi::xml_node node = image.child(name);
    // An absent element counts as 0. A present element that is not a number raises.
    return node ? ToInteger(node.text().get()) : 0;
  };
  const int64_t channels = sizeOf("SizeC");
  static constexpr struct {
    const char* Name;
    int Dimension;
  } kSizes[] = {{"SizeZ", dimPlane},    {"SizeT", dimTime},         {"SizeR", dimRotation},
                {"SizeS", dimPosition}, {"SizeI", dimIllumination}, {"SizeB", dimBlock},
                {"SizeM", dimMosaic},   {"SizeH", dimPhase},        {"SizeV", dimView}};
  // The count starts from the channel count, raised to at least 1. Capping after each product
  // keeps the running value at most one above the limit, so exceeding it is still caught below.
  // For example, 3 channels, SizeZ 10 and SizeT 5 with the rest absent give 150.
  int64_t images = std::clamp<int64_t>(channels, 1, kCziMaxImageCount + 1);
  for (const auto& size : kSizes) {
    stackInfo.Sizes[size.Dimension] = ClampedSize(sizeOf(size.Name));
    images = std::min(images * stackInfo.Sizes[size.Dimension], kCziMaxImageCount + 1);
  }
  // Names, stamps and image infos are sized from these; a forged size must not allocate gigabytes.
  if (images > kCziMaxImageCount) RaiseError<ESciImageReaderError>("Too many images.");
  // A negative SizeC is taken as no channels.
  SetChannelCount(stackInfo, static_cast<int>(channels < 0 ? 0 : channels));
}

// The names the display settings give the channels, by position and by Id.
struct TDisplayNames {
  std::vector<std::string> ByPosition;
  // Kept as a list in file order; when an Id repeats, the first entry wins.
  std::vector<std::pair<std::string, std::string>> ById;

  // Only element children count, and each one takes a position even when its name is empty, so
  // positions line up with the channel elements.
  explicit TDisplayNames(const pugi::xml_node& list) {
    for (pugi::xml_node channel = list.first_child(); channel; channel = channel.next_sibling()) {
      if (channel.type() != pugi::node_element) continue;
      std::string name = Trimmed(channel.attribute("Name").value());
      if (name.empty()) name = Trimmed(TextOf(channel, "ShortName").c_str());
      const std::string id = channel.attribute("Id").value();
      if (!id.empty()) ById.emplace_back(id, name);
      ByPosition.push_back(std::move(name));
    }
  }

  // The name of the channel with this Id, else of the one at this position.
  std::string For(const std::string& id, int position) const {
    // An Id that is not listed falls back to the position, and a position past the list gives an
    // empty name.
    if (!id.empty())
      for (const auto& [key, name] : ById)
        if (key == id) return name;
    return position < static_cast<int>(ByPosition.size()) ? ByPosition[static_cast<size_t>(position)] : "";
  }
};

void ReadChannels(const pugi::xml_node& root, const pugi::xml_node& image,
                  const std::vector<TDirectoryEntryDV>& directory, TStackInfo& stackInfo) {
  Log("Cannot read Metadata - Channels.");
  // The count comes from the channel groups that ReadSizes set up, not from a second reading of
  // SizeC.
  const int channels = static_cast<int>(stackInfo.ChannelGroups.size());
  TReaderChannelInfos entries(static_cast<size_t>(channels));
  // What the subblocks hold is what gets read; the document's pixel types only fill in.
  std::vector<int> pixelTypes = CziChannelPixelTypes(directory, channels);
  const pugi::xml_node list = image.child("Dimensions").child("Channels");
  // Files written without names in their dimensions still name the channels for display.
  const TDisplayNames displayNames(root.child("Metadata").child("DisplaySetting").child("Channels"));
  int i = 0;
  // i advances only for element nodes and stops at the channel count, so extra channel elements
  // are ignored.
  for (pugi::xml_node channel = list.first_child(); channel && i < channels; channel = channel.next_sibling()) {
    if (channel.type() != pugi::node_element) continue;
    TReaderChannelInfo& info = entries[i];
    info.Name = Trimmed(channel.attribute("Name").value());
    // The name falls back in turn to Fluor, the display-settings name, and finally the emission
    // wavelength text.
    if (info.Name.empty()) info.Name = Trimmed(TextOf(channel, "Fluor").c_str());
    if (info.Name.empty()) info.Name = displayNames.For(channel.attribute("Id").value(), i);
    if (info.Name.empty()) info.Name = TextOf(channel, "EmissionWavelength");
    info.Illumination = TextOf(channel, "IlluminationType");
    const pugi::xml_node wavelength = channel.child("EmissionWavelength");
    // A missing wavelength gives 0, while one that is present but not a number raises.
    info.Wavelength = wavelength ? static_cast<float>(ToNumber(wavelength.text().get())) : 0;
    const std::string color = TextOf(channel, "Color");
    // The first character is dropped and the rest is read as hex. For example, "#FF00FF00" gives
    // 0xFF00FF00, kept as its int32 bit pattern. An empty Color gives 0, but a lone character
    // leaves an empty text, which raises.
    info.Color = color.empty() ? 0 : static_cast<int32_t>(static_cast<uint32_t>(ToInteger(color.substr(1), 16)));
    // A negative entry means the subblocks gave no type for this channel, so the document's
    // PixelType fills it in.
    if (pixelTypes[i] < 0) pixelTypes[i] = CziPixelTypeOf(TextOf(channel, "PixelType"));
    ++i;
  }
  // Channels with no element of their own still take a display-settings name by position.
  for (; i < channels; ++i) entries[i].Name = displayNames.For("", i);
  for (int c = 0; c < channels; ++c)
    if (const TCziPixelTypeInfo* type = CziPixelTypeInfo(pixelTypes[c])) {
      if (type->Components == 3)
        SetChannelLayout(stackInfo, c, clBGR);
      else if (type->Layout == clBGRA)
        SetChannelLayout(stackInfo, c, clBGRA);
    }
  stackInfo.Channels = entries;
  // This runs after Channels is assigned, so the grouped naming sees the names found above.
  NameGroupedChannels(stackInfo);
}

void ReadScenes(const pugi::xml_node& image, TStackInfo& stackInfo) {
  Log("Cannot read Metadata - Dimensions.");
  const int positions = stackInfo.Sizes[dimPosition];
  stackInfo.PositionNames.SetCount(positions);
  stackInfo.PositionXY.assign(static_cast<size_t>(positions), TPointF{});
  Log("Cannot read Metadata Node - Dimensions.");
  const pugi::xml_node dimensions = image.child("Dimensions");
  if (dimensions) {
    Log("Cannot read Metadata Node - Dimensions -> S.");
    const pugi::xml_node s = dimensions.child("S");
    if (s) {
      Log("Cannot read Metadata Node - Dimensions -> S -> Scenes.");
      int k = 0;
      for (pugi::xml_node scene = s.child("Scenes").first_child(); scene; scene = scene.next_sibling()) {
        if (scene.type() != pugi::node_element) continue;
        Log(FormatText("Cannot read Metadata Node - Dimensions -> S -> Scenes[%d] -> Index.", k));
        const std::string index = scene.attribute("Index").value();
        Log(FormatText("Cannot read Convert string (%s) to number.", index.c_str()));
        // A non-numeric Index raises. An index outside the positions is skipped, but k still
        // counts the scene.
        const int64_t n = ToInteger(index);
        if (n >= 0 && n < positions) {
          Log(FormatText("Cannot read Metadata Node - Dimensions -> S -> Scenes[%d] -> Name.", k));
          stackInfo.PositionNames[static_cast<int>(n)] = scene.attribute("Name").value();
          Log(FormatText("Cannot read Metadata Node - Dimensions -> S -> Scenes[%d] -> CenterPosition.", k));
          const std::string center = TextOf(scene, "CenterPosition");
          Log(FormatText("Cannot read Convert string (%s) to number.", center.c_str()));
          // The text is split at the first comma, so "10.5,-3" gives (10.5, -3). Without a comma
          // the point keeps its default.
          const size_t comma = center.find(',');
          TPointF point;
          if (comma != std::string::npos) {
            point.x = static_cast<float>(ToNumber(center.substr(0, comma)));
            point.y = static_cast<float>(ToNumber(center.substr(comma + 1)));
          }
          stackInfo.PositionXY[static_cast<size_t>(n)] = point;
        }
        ++k;
      }
    }
  }
  // Positions left without a name are numbered from 1.
  for (int p = 0; p < positions; ++p)
    if (stackInfo.PositionNames[p].empty()) stackInfo.PositionNames[p] = std::to_string(p + 1);
}

void ReadTimePoints(const pugi::xml_node& image, TStackInfo& stackInfo) {
  Log("Cannot read Metadata - Time points.");
  const int times = stackInfo.Sizes[dimTime];
  stackInfo.TimeStamps.assign(static_cast<size_t>(times), 0.0);
  const pugi::xml_node interval = image.child("Dimensions").child("T").child("Positions").child("Interval");
  if (!interval) return;
  const pugi::xml_node increment = interval.child("Increment"), start = interval.child("Start");
  // Both values are divided by 86400, the seconds in a day, so an increment of 30 becomes about
  // 0.000347.
  stackInfo.TimeInterval = increment ? ToNumber(increment.text().get()) / 86400 : 0;
  // Index 0 always exists because ClampedSize made the time size at least 1.
  stackInfo.TimeStamps[0] = start ? ToNumber(start.text().get()) / 86400 : 0;
  // The stamps are evenly spaced. With start 0 and increment 60, stamp 2 is 120/86400.
  for (int t = 1; t < times; ++t) stackInfo.TimeStamps[t] = stackInfo.TimeStamps[0] + t * stackInfo.TimeInterval;
}

void ReadPlanes(const pugi::xml_node& image, TStackInfo& stackInfo) {
  Log("Cannot read Metadata - Planes.");
  const int planes = stackInfo.Sizes[dimPlane];
  stackInfo.PlanePositions.assign(static_cast<size_t>(planes), 0.0f);
  const pugi::xml_node interval = image.child("Dimensions").child("Z").child("Positions").child("Interval");
  if (!interval) return;
  const pugi::xml_node increment = interval.child("Increment"), start = interval.child("Start");
  // Unlike the time values, the spacing and start are kept in the file's own units.
  stackInfo.PlaneSpacing = increment ? static_cast<float>(ToNumber(increment.text().get())) : 0;
  stackInfo.PlanePositions[0] = start ? static_cast<float>(ToNumber(start.text().get())) : 0;
  for (int z = 1; z < planes; ++z)
    stackInfo.PlanePositions[z] = stackInfo.PlanePositions[0] + static_cast<float>(z) * stackInfo.PlaneSpacing;
}

void ReadResolutions(const pugi::xml_node& root, TCziScaling& scaling) {
  Log("Cannot read Metadata - Resolutions.");
  const pugi::xml_node items = root.child("Metadata").child("Scaling").child("Items");
  // Only the X and Y items are read, and an item without a Value gives 0.
  for (pugi::xml_node item = items.first_child(); item; item = item.next_sibling()) {
    const std::string id = item.attribute("Id").value();
    if (id != "X" && id != "Y") continue;
    const pugi::xml_node value = item.child("Value");
    const float size = value ? static_cast<float>(ToNumber(value.text().get())) : 0;
    // Files written without a calibration hold 1 (metre); no microscope pixel is a millimetre wide.
    (id == "X" ? scaling.PixelWidth : scaling.PixelHeight) = size < kCziLargestPixelSize ? size : 0;
  }
}

}  // namespace

bool ReadCziMetadata(const std::string& xmlText, const std::vector<TDirectoryEntryDV>& entries, TStackInfo& stackInfo,
                     TCziScaling& scaling) {
  Log("Cannot load XML.");
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(xmlText.data(), xmlText.size(), pugi::parse_default, pugi::encoding_utf8);
  // A parse failure raises with pugixml's description of the error.
  if (!parsed) RaiseErrorFmt<ESciImageReaderError>("%s", parsed.description());
  Log("Incorrect XML.");
  const pugi::xml_node root = document.document_element();
  if (!root) RaiseError<ESciImageReaderError>("No document element.");

  Log("Cannot read Metadata.");
  const pugi::xml_node image = root.child("Metadata").child("Information").child("Image");
  if (image) {
    ReadSizes(image, stackInfo);
    ReadChannels(root, image, entries, stackInfo);
    ReadScenes(image, stackInfo);
    ReadTimePoints(image, stackInfo);
    ReadPlanes(image, stackInfo);
  }
  ReadResolutions(root, scaling);
  // When there is no Image node, the stack info is left untouched and false is returned, though
  // the scaling has still been read.
  return static_cast<bool>(image);
}

}  // namespace orbelin
