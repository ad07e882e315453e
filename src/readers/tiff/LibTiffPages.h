#pragma once
// The directories of a TIFF file as libtiff reads them, and the decoding of
// one sample plane of a directory (any compression libtiff knows, strips or
// tiles, samples interleaved or in planes) into host-order samples.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Types.h"
#include "readers/tiff/ImageJDescription.h"
#include "readers/tiff/LibTiffHandle.h"

namespace orbelin {

// The largest sample plane a page may decode to. Planes beyond it are taken
// for a forged header rather than allocated.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t kMaxTiffPlaneBytes = int64_t{1} << 26;
constexpr size_t kMaxTiffPages = 1024;
#else
constexpr int64_t kMaxTiffPlaneBytes = int64_t{1} << 30;
constexpr size_t kMaxTiffPages = size_t{1} << 20;
#endif

struct TTiffPage {
  uint64_t Offset = 0;  // of the directory, to return to it
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint16_t BitsPerSample = 0;
  uint16_t SampleFormat = 1;  // 1 unsigned, 2 signed, 3 floating point
  uint16_t SamplesPerPixel = 1;
  uint16_t Planar = 1;  // 1 interleaved, 2 one plane per sample
  uint16_t Photometric = 1;
  uint16_t Compression = 1;
  uint32_t SubfileType = 0;
  bool JpegYCbCr = false;  // JPEG data in YCbCr, delivered by libtiff as RGB
  bool Tiled = false;
  uint32_t TileWidth = 0;
  uint32_t TileLength = 0;
  uint32_t RowsPerStrip = 0;
  uint16_t ExtraSamples = 0;    // samples beyond the colour ones
  bool AlphaExtra = false;      // the first extra sample is alpha
  uint64_t StoredBytes = 0;     // strip or tile bytes that lie inside the file
  double XResolution = 0;       // pixels per ResolutionUnit, 0 when not given
  uint16_t ResolutionUnit = 2;  // 1 none, 2 inch, 3 centimetre
  int64_t PaletteColor = -1;    // palette pages: the colour of the highest index, 0x00BBGGRR

  unsigned BytesPerSample() const { return BitsPerSample / 8u; }
  bool SameShape(const TTiffPage& other) const;
};

// Every directory of the main chain (at most kMaxTiffPages). A directory libtiff
// cannot read ends the chain there. Raises when not even the first one reads.
std::vector<TTiffPage> ReadTiffPages(TLibTiffHandle& handle);

// Why the reader cannot deliver the page's samples ("" when it can).
std::string UnsupportedPageLayout(const TTiffPage& page);

// Raises ESciImageReaderError when decoding one sample plane of the page would
// allocate more than the file can plausibly hold: the plane against the
// ceiling, and against the stored bytes times the compression's largest ratio.
void CheckTiffPageBounds(const TTiffPage& page);

// The ImageDescription of the first directory, empty when it has none.
std::string ReadTiffDescription(TLibTiffHandle& handle);

// The lookup tables in the viewer's private metadata tags of the first directory.
std::vector<TImageJLut> ReadTiffImageJLuts(TLibTiffHandle& handle);

// Decodes sample `sample` of every pixel of the page into dest: width × height
// samples of BytesPerSample bytes each, in host byte order. Raises
// ESciImageReaderError with libtiff's message when a strip or tile fails.
void ReadTiffPageSamples(TLibTiffHandle& handle, const TTiffPage& page, unsigned sample, TByteDynArray& dest);
// The same into a buffer of exactly width × height × BytesPerSample bytes.
void ReadTiffPageSamples(TLibTiffHandle& handle, const TTiffPage& page, unsigned sample, uint8_t* dest, size_t size);

}  // namespace orbelin
