/*
 * Reads the ImageDescription entry of one directory as text and passes it to DescribesChannels,
 * which answers whether it is an ImageJ description with several channels or OME-XML.
 */
#include "readers/tiff/TiffChannelDescription.h"

#include <string>

#include "readers/tiff/TiffChannelLayout.h"

namespace orbelin {

namespace {

constexpr uint16_t kImageDescriptionTag = 270;

}  // namespace

bool HasChannelDescription(const tIFDItems& directory) {
  const tIFDItem* entry = FindEntry(directory, kImageDescriptionTag);
  // A missing entry, one that is not ASCII, or one with no bytes counts as having no description.
  if (entry == nullptr || entry->type != ftAscii || entry->buffer.empty()) return false;
  const auto* text = reinterpret_cast<const char*>(entry->buffer.data());
  std::string description(text, entry->buffer.size());
  // The text ends at its first zero byte.
  description.resize(description.find('\0') == std::string::npos ? description.size() : description.find('\0'));
  return DescribesChannels(description);
}

}  // namespace orbelin
