#pragma once
// How the pages of a TIFF file become channels and frames: a hyperstack's
// "channels" or an OME-TIFF's SizeC pages of one page group are the
// channels and the page groups in file order (Z planes, time points, OME
// series) the frames; without such metadata every page is a frame and its
// samples are the channels.
#include <cstdint>
#include <string>
#include <vector>

#include "readers/tiff/ImageJDescription.h"
#include "readers/tiff/LibTiffPages.h"

namespace orbelin {

struct TTiffChannel {
  std::string Name;
  int32_t Color = 0;  // 0x00BBGGRR, 0 when the file gives none
  float Wavelength = 0;
};

// Where the samples of one channel of one frame are.
struct TTiffPlaneSource {
  uint32_t Page = 0;
  uint16_t Sample = 0;
};

struct TTiffChannelLayout {
  std::string Kind;  // "ImageJ hyperstack", "OME-TIFF" or "TIFF"
  std::vector<TTiffChannel> Channels;
  std::vector<std::string> FrameNames;
  // Channel c of frame f is Sources[f × channels + c].
  std::vector<TTiffPlaneSource> Sources;
  double PixelSize = 0;  // metres per pixel, 0 when unknown
  std::string Note;      // why metadata present in the file was not used, empty when it was
};

// Lays out the pages. description is the first ImageDescription, luts the
// viewer's lookup tables, fileName the file's own name (OME plane references).
// Pages that differ in shape from the first page are left out.
TTiffChannelLayout LayOutTiffPages(const std::vector<TTiffPage>& pages, const std::string& description,
                                   const std::vector<TImageJLut>& luts, const std::string& fileName);

// True for descriptions that make a file more than a grey stack: an ImageJ
// hyperstack with several channels, or OME-XML.
bool DescribesChannels(const std::string& description);

}  // namespace orbelin
