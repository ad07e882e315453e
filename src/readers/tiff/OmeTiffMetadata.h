#pragma once
// The OME-XML an OME-TIFF carries in its first ImageDescription: per image
// (series) its sizes, dimension order, pixel size, channels and which TIFF
// directory holds each plane.
#include <cstdint>
#include <string>
#include <vector>

namespace orbelin {

struct TOmeChannel {
  std::string Name;         // Name, else Fluor; may be empty
  int32_t Color = 0;        // 0x00BBGGRR; 0 when the file gives none
  double WavelengthNm = 0;  // emission wavelength
};

struct TOmeSeries {
  std::string Name;
  uint32_t SizeX = 0;
  uint32_t SizeY = 0;
  int64_t SizeC = 1;  // channels as described (Channel elements when they differ from SizeC)
  int64_t SizeZ = 1;
  int64_t SizeT = 1;
  std::string DimensionOrder = "XYCZT";
  double PhysicalSizeX = 0;  // metres per pixel, 0 when unknown
  std::vector<TOmeChannel> Channels;
  // The directory of each plane, by the plane's place in DimensionOrder; -1
  // when the plane is not in this file.
  std::vector<int64_t> PlaneDirectories;

  // The plane's place in DimensionOrder.
  int64_t PlaneIndex(int64_t c, int64_t z, int64_t t) const;
  // True when Z varies faster than T in the file.
  bool ZBeforeT() const;
};

// True when the text is OME-XML (its root element is OME).
bool IsOmeXml(const std::string& text);

// Parses OME-XML for a file called fileName (its base name is matched against
// the file names the planes refer to) with directoryCount directories.
// False, with a reason, when the text is no usable OME-XML.
bool ParseOmeXml(const std::string& text, const std::string& fileName, int64_t directoryCount,
                 std::vector<TOmeSeries>& series, std::string& reason);

}  // namespace orbelin
