/*
 * Reads OME-XML from a TIFF description into one TOmeSeries for each Image that has Pixels. Each
 * series holds its sizes, dimension order, physical pixel size and channels, and for each plane
 * the TIFF directory that holds it, or −1. TiffData elements place planes explicitly through
 * MapTiffData; when the document has no TiffData before an image, that image takes directories in
 * order. PlaneIndex turns (c, z, t) into the plane number by which PlaneDirectories is indexed,
 * following the dimension order. IsOmeXml looks only at the root element's name, without parsing.
 */
#include "readers/tiff/OmeTiffMetadata.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "readers/tiff/ImageJDescription.h"

namespace orbelin {

namespace {

// Drops a namespace prefix, so "ome:Image" gives "Image" and prefixed and plain documents match
// alike.
const char* LocalName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool Named(const pugi::xml_node& node, const char* name) { return std::strcmp(LocalName(node), name) == 0; }

// Returns the first child with that local name, or an empty node that converts to false.
pugi::xml_node Child(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node child : node.children())
    if (Named(child, name)) return child;
  return {};
}

// A missing attribute or a negative value gives fallback.
int64_t CountAttribute(const pugi::xml_node& node, const char* name, int64_t fallback) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return fallback;
  const long long value = attribute.as_llong(-1);
  return value >= 0 ? value : fallback;
}

// OME colours are signed 32-bit RGBA values.
int32_t ColorOf(const pugi::xml_attribute& attribute) {
  if (!attribute) return 0;
  // The low byte, alpha, is dropped and the rest is repacked as 0x00BBGGRR: −16776961 is
  // 0xFF0000FF, which is pure red, and gives 0x0000FF. A missing attribute gives 0.
  const auto rgba = static_cast<uint32_t>(attribute.as_llong(0));
  const uint32_t red = (rgba >> 24) & 0xFF, green = (rgba >> 16) & 0xFF, blue = (rgba >> 8) & 0xFF;
  return static_cast<int32_t>(red | (green << 8) | (blue << 16));
}

double WavelengthNm(const pugi::xml_node& channel) {
  // Without a unit the value is taken as nanometres. A missing wavelength gives 0, and so does a
  // unit for which LengthUnitMetres gives no positive factor.
  const double value = channel.attribute("EmissionWavelength").as_double(0);
  const std::string unit = channel.attribute("EmissionWavelengthUnit").as_string("nm");
  const double metres = LengthUnitMetres(unit);
  return metres > 0 ? value * metres * 1e9 : 0;
}

// The dimension order without X and Y: fastest first, e.g. "CZT".
std::string PlaneOrder(const std::string& dimensionOrder) {
  // "XYZCT" gives "ZCT"; any order without exactly three letters including C and Z falls back to
  // "CZT".
  std::string order;
  for (char letter : dimensionOrder)
    if (letter == 'C' || letter == 'Z' || letter == 'T') order += letter;
  return order.size() == 3 && order.find('C') != std::string::npos && order.find('Z') != std::string::npos ? order
                                                                                                           : "CZT";
}

bool SameFile(const pugi::xml_node& uuid, const std::string& fileName, const std::string& rootUuid) {
  // A TiffData without a UUID element refers to this file. A FileName attribute is compared by
  // file name only, ignoring folders; otherwise the UUID text must equal the root's, and a root
  // without a UUID accepts any.
  if (!uuid) return true;
  const std::string named = uuid.attribute("FileName").as_string();
  if (!named.empty()) return std::filesystem::path(named).filename() == std::filesystem::path(fileName).filename();
  return rootUuid.empty() || rootUuid == uuid.child_value();
}

// Fills the directory of every plane a TiffData element covers.
void MapTiffData(const pugi::xml_node& data, bool inThisFile, int64_t directoryCount, TOmeSeries& series) {
  // Example: IFD 4, PlaneCount 3 and a first plane of 2 set planes 2, 3 and 4 to directories 4, 5
  // and 6. Without IFD, the count covers every plane from the first on, starting at directory 0;
  // with IFD but no PlaneCount it is one plane. Planes in another file or past directoryCount get
  // −1, and planes beyond the series' end are skipped.
  const int64_t planes = static_cast<int64_t>(series.PlaneDirectories.size());
  const bool hasIfd = static_cast<bool>(data.attribute("IFD"));
  const int64_t ifd = CountAttribute(data, "IFD", 0);
  const int64_t first = series.PlaneIndex(CountAttribute(data, "FirstC", 0), CountAttribute(data, "FirstZ", 0),
                                          CountAttribute(data, "FirstT", 0));
  const int64_t count = CountAttribute(data, "PlaneCount", hasIfd ? 1 : planes);
  for (int64_t k = 0; k < count && first + k < planes; ++k)
    series.PlaneDirectories[static_cast<size_t>(first + k)] = inThisFile && ifd + k < directoryCount ? ifd + k : -1;
}

}  // namespace

int64_t TOmeSeries::PlaneIndex(int64_t c, int64_t z, int64_t t) const {
  const std::string order = PlaneOrder(DimensionOrder);
  int64_t index = 0;
  // Letters run from slowest to fastest. For "CZT" with SizeC 2 and SizeZ 3, (c 1, z 2, t 1) gives
  // ((1 × 3) + 2) × 2 + 1 = 11.
  for (auto letter = order.rbegin(); letter != order.rend(); ++letter) {
    const int64_t size = *letter == 'C' ? SizeC : *letter == 'Z' ? SizeZ : SizeT;
    const int64_t value = *letter == 'C' ? c : *letter == 'Z' ? z : t;
    index = index * size + value;
  }
  return index;
}

bool TOmeSeries::ZBeforeT() const {
  const std::string order = PlaneOrder(DimensionOrder);
  // True when Z varies faster than T.
  return order.find('Z') < order.find('T');
}

bool IsOmeXml(const std::string& text) {
  size_t at = 0;
  // Skip the declaration, comments and processing instructions before the root.
  while ((at = text.find('<', at)) != std::string::npos) {
    // Skips a "<?" or "<!" opening by one character and searches on; the first other tag decides.
    if (at + 1 < text.size() && (text[at + 1] == '?' || text[at + 1] == '!')) {
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() && !std::strchr(" \t\r\n/>", text[end])) ++end;
    const std::string name = text.substr(at + 1, end - at - 1);
    const size_t colon = name.rfind(':');
    // Compares the root's local name, so "ome:OME" passes too.
    return (colon == std::string::npos ? name : name.substr(colon + 1)) == "OME";
  }
  return false;
}

bool ParseOmeXml(const std::string& text, const std::string& fileName, int64_t directoryCount,
                 std::vector<TOmeSeries>& series, std::string& reason) {
  series.clear();
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) {
    reason = "The OME-XML cannot be parsed.";
    return false;
  }
  const pugi::xml_node root = document.document_element();
  if (!Named(root, "OME")) {
    reason = "The description is no OME-XML.";
    return false;
  }
  const std::string rootUuid = root.attribute("UUID").as_string();
  bool anyTiffData = false;
  int64_t describedPlanes = 0;
  int64_t nextDirectory = 0;  // images without TiffData take the directories in order
  for (pugi::xml_node image : root.children()) {
    if (!Named(image, "Image")) continue;
    const pugi::xml_node pixels = Child(image, "Pixels");
    if (!pixels) continue;
    TOmeSeries one;
    one.Name = image.attribute("Name").as_string();
    one.SizeX = static_cast<uint32_t>(CountAttribute(pixels, "SizeX", 0));
    one.SizeY = static_cast<uint32_t>(CountAttribute(pixels, "SizeY", 0));
    // Sizes below 1, or absent ones, become 1.
    one.SizeC = std::max<int64_t>(1, CountAttribute(pixels, "SizeC", 1));
    one.SizeZ = std::max<int64_t>(1, CountAttribute(pixels, "SizeZ", 1));
    one.SizeT = std::max<int64_t>(1, CountAttribute(pixels, "SizeT", 1));
    one.DimensionOrder = pixels.attribute("DimensionOrder").as_string("XYCZT");
    const double size = pixels.attribute("PhysicalSizeX").as_double(0);
    const double unit = LengthUnitMetres(pixels.attribute("PhysicalSizeXUnit").as_string("\xC2\xB5m"));
    // In metres; 0 when the size is absent or not positive.
    one.PhysicalSizeX = size > 0 ? size * unit : 0;
    for (pugi::xml_node channel : pixels.children()) {
      if (!Named(channel, "Channel")) continue;
      TOmeChannel described;
      described.Name = channel.attribute("Name").as_string();
      // Falls back to the fluorophore name when the channel has no name.
      if (described.Name.empty()) described.Name = channel.attribute("Fluor").as_string();
      described.Color = ColorOf(channel.attribute("Color"));
      described.WavelengthNm = WavelengthNm(channel);
      one.Channels.push_back(described);
    }
    // Every plane must sit in a directory of its own, so more planes than
    // directories cannot be this file's.
    const bool fits = one.SizeC <= directoryCount && one.SizeZ <= directoryCount && one.SizeT <= directoryCount;
    // When any size exceeds directoryCount, the plane count is set to directoryCount + 1, so the
    // check below fails without forming a product that could overflow.
    const int64_t planes = fits ? one.SizeC * one.SizeZ * one.SizeT : directoryCount + 1;
    describedPlanes += planes;
    // The sum runs over all images, so several series together cannot claim more planes than the
    // file has directories.
    if (describedPlanes > directoryCount) {
      reason = "The OME-XML describes more planes than the file holds.";
      return false;
    }
    // Planes that no TiffData reaches stay −1.
    one.PlaneDirectories.assign(static_cast<size_t>(planes), -1);
    bool hasTiffData = false;
    for (pugi::xml_node data : pixels.children()) {
      if (!Named(data, "TiffData")) continue;
      hasTiffData = anyTiffData = true;
      MapTiffData(data, SameFile(Child(data, "UUID"), fileName, rootUuid), directoryCount, one);
    }
    // Directories are handed out in order only while no image so far had TiffData; two images of 3
    // planes take directories 0–2 and 3–5. An image without TiffData after one that had it keeps
    // all its planes at −1.
    if (!hasTiffData && !anyTiffData) {
      for (int64_t p = 0; p < planes; ++p)
        one.PlaneDirectories[static_cast<size_t>(p)] = nextDirectory + p < directoryCount ? nextDirectory + p : -1;
      nextDirectory += planes;
    }
    series.push_back(std::move(one));
  }
  // A document whose Image elements all lack Pixels counts as describing no image.
  if (series.empty()) {
    reason = "The OME-XML describes no image.";
    return false;
  }
  return true;
}

}  // namespace orbelin
