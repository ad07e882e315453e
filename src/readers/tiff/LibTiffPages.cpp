/*
 * Describes each TIFF directory as a TTiffPage and decodes one sample plane of a page into a
 * caller's buffer. ReadTiffPages walks the directory chain and fills one TTiffPage per directory
 * through DescribeCurrentPage. The reader checks a page with UnsupportedPageLayout and
 * CheckTiffPageBounds before anything is allocated for it. ReadTiffPageSamples returns libtiff to
 * the page's directory by its stored Offset, redoes the JPEG colour setting, and hands off to
 * ReadStrips or ReadTiles, which either pull one component out of interleaved data or read only
 * that sample's plane. Every public entry opens a TScope, so libtiff's messages land in the handle
 * and reach the raised error.
 */
#include "readers/tiff/LibTiffPages.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

// Preset before the defaulted read of RowsPerStrip, so a page without the tag is one strip holding
// all its rows; ReadStrips later clamps it to the page height.
constexpr uint32_t kDefaultRowsPerStrip = std::numeric_limits<uint32_t>::max();

// The most bytes one stored byte can decode to, per compression. LZW codes
// are at least 9 bits and stand for at most 4096 bytes; a Deflate stream
// reaches 1032:1 at most; a PackBits run is 2 bytes for 128. Other codecs
// (JPEG, zstd, LZMA, WebP, ...) get a generous bound.
uint64_t LargestCompressionRatio(uint16_t compression) {
  // The figures follow the bounds above: 4096 bytes from one 9-bit code is 4096 × 8 / 9 ≈ 3641 per
  // stored byte, and 128 bytes from a 2-byte PackBits run is 64.
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;
    case COMPRESSION_LZW:
      return 3641;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      return 1032;
    default:
      return 65536;
  }
}

// JPEG pages stored as YCbCr are decoded to RGB by libtiff itself; the
// setting belongs to the directory, so it is made after every change of page.
void PrepareDecoding(TIFF* tif, const TTiffPage& page) {
  // Called from both DescribeCurrentPage and GoToPage; pages that are not YCbCr JPEG leave the
  // field as the directory has it.
  if (page.JpegYCbCr) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
}

// Reads the directory libtiff currently stands on; tags the file omits take libtiff's defaults or
// the TTiffPage initial values.
TTiffPage DescribeCurrentPage(TLibTiffHandle& handle) {
  TIFF* tif = handle.Tiff();
  TTiffPage page;
  page.Offset = TIFFCurrentDirOffset(tif);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.Width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.Height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.BitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &page.SampleFormat);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.SamplesPerPixel);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &page.Planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.Compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SUBFILETYPE, &page.SubfileType);
  // A missing photometric tag is taken as grey with zero as black.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.Photometric)) page.Photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  // Only the first extra sample decides AlphaExtra, and both associated and unassociated alpha
  // count.
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 && extraTypes != nullptr) {
    page.ExtraSamples = extraCount;
    page.AlphaExtra = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
  }
  float resolution = 0;
  // The X resolution is used when present, else the Y resolution; XResolution stays 0 when neither
  // is given.
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) || TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resolution))
    page.XResolution = resolution;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &page.ResolutionUnit);
  page.Tiled = TIFFIsTiled(tif) != 0;
  if (page.Tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &page.TileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &page.TileLength);
  } else {
    page.RowsPerStrip = kDefaultRowsPerStrip;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &page.RowsPerStrip);
  }
  // In planar files libtiff counts the striles of every sample plane, so all of them are summed.
  const uint32_t striles = page.Tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  const auto fileSize = static_cast<uint64_t>(handle.FileSize());
  for (uint32_t i = 0; i < striles; ++i) {
    const uint64_t offset = TIFFGetStrileOffset(tif, i);
    const uint64_t count = TIFFGetStrileByteCount(tif, i);
    // Only bytes inside the file count: with a 1000-byte file, a strip at offset 900 claiming 500
    // bytes adds 100, and one at offset 1200 adds nothing, so forged byte counts cannot inflate
    // StoredBytes.
    if (offset < fileSize) page.StoredBytes += std::min(count, fileSize - offset);
  }
  if (page.Photometric == PHOTOMETRIC_PALETTE && page.BitsPerSample <= 16) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
      // The highest index is 2^bits − 1, which is 255 for 8 bits. The high byte of each 16-bit
      // entry is packed as 0x00BBGGRR, so red 0xFFFF, green 0 and blue 0x8000 give 0x8000FF.
      const size_t top = (size_t{1} << page.BitsPerSample) - 1;
      page.PaletteColor = (red[top] >> 8) | ((green[top] >> 8) << 8) | ((blue[top] >> 8) << 16);
    }
  }
  // libtiff delivers these pages as RGB (see PrepareDecoding), so the page reports RGB and
  // UnsupportedPageLayout accepts it.
  if (page.Compression == COMPRESSION_JPEG && page.Photometric == PHOTOMETRIC_YCBCR) {
    page.JpegYCbCr = true;
    page.Photometric = PHOTOMETRIC_RGB;
  }
  PrepareDecoding(tif, page);
  return page;
}

// Finds the directory again by the offset recorded in ReadTiffPages, and skips the switch when
// libtiff already stands there. Raises with libtiff's message when the directory no longer reads.
void GoToPage(TLibTiffHandle& handle, const TTiffPage& page) {
  TIFF* tif = handle.Tiff();
  if (TIFFCurrentDirOffset(tif) != page.Offset && !TIFFSetSubDirectory(tif, page.Offset))
    handle.Raise("Cannot read the image directory.");
  // Reading the description or another page's directory resets the setting.
  PrepareDecoding(tif, page);
}

[[noreturn]] void RaiseDecodeFailure(const TLibTiffHandle& handle) { handle.Raise("Cannot decode the image data."); }

// Copies sample `sample` of `stride` interleaved samples per pixel, for `pixels` pixels.
void TakeComponent(const uint8_t* from, unsigned stride, unsigned sample, unsigned bytes, size_t pixels, uint8_t* to) {
  // With one sample per pixel the data is already laid out as the plane needs, so a single copy
  // suffices.
  if (stride == 1) {
    std::memcpy(to, from, pixels * bytes);
    return;
  }
  const size_t step = size_t{stride} * bytes;
  from += size_t{sample} * bytes;
  for (size_t i = 0; i < pixels; ++i, from += step, to += bytes) std::memcpy(to, from, bytes);
}

// Needs a Height of at least 1, because the clamp's upper limit is the height. In planar files the
// strips of sample k follow those of the earlier samples, so strip s of sample k has index k ×
// stripsPerSample + s. For Height 100 and 32 rows per strip, each sample has 4 strips and the last
// one holds 4 rows.
void ReadStrips(TLibTiffHandle& handle, const TTiffPage& page, unsigned sample, uint8_t* dest) {
  TIFF* tif = handle.Tiff();
  const unsigned bytes = page.BytesPerSample();
  const bool separate = page.Planar == PLANARCONFIG_SEPARATE && page.SamplesPerPixel > 1;
  const unsigned stride = separate ? 1 : page.SamplesPerPixel;
  const uint32_t rowsPerStrip = std::clamp<uint32_t>(page.RowsPerStrip, 1, page.Height);
  const uint32_t stripsPerSample = (page.Height - 1) / rowsPerStrip + 1;
  const size_t destRow = size_t{page.Width} * bytes;
  const size_t storedRow = destRow * stride;
  TByteDynArray scratch;
  // Interleaved strips decode into scratch first because they hold every sample; a single-sample
  // or planar strip decodes straight into its rows of dest.
  if (stride > 1) scratch.resize(storedRow * rowsPerStrip);
  for (uint32_t s = 0; s < stripsPerSample; ++s) {
    const uint32_t row = s * rowsPerStrip;
    const uint32_t rows = std::min(rowsPerStrip, page.Height - row);
    const uint32_t strip = separate ? sample * stripsPerSample + s : s;
    const auto want = static_cast<tmsize_t>(storedRow * rows);
    uint8_t* target = stride == 1 ? dest + destRow * row : scratch.data();
    // A strip must decode to exactly its rows × stored row bytes; a short or failed read raises
    // with libtiff's message.
    if (TIFFReadEncodedStrip(tif, strip, target, want) != want) RaiseDecodeFailure(handle);
    if (stride > 1) TakeComponent(target, stride, sample, bytes, size_t{page.Width} * rows, dest + destRow * row);
  }
}

// Tiles cover the page in a grid and are decoded whole. Edge tiles reach past the page, so only
// the columns and rows inside it are copied. Planar files choose the wanted sample's tile through
// TIFFComputeTile and then copy component 0 with stride 1.
void ReadTiles(TLibTiffHandle& handle, const TTiffPage& page, unsigned sample, uint8_t* dest) {
  TIFF* tif = handle.Tiff();
  const unsigned bytes = page.BytesPerSample();
  const bool separate = page.Planar == PLANARCONFIG_SEPARATE && page.SamplesPerPixel > 1;
  const unsigned stride = separate ? 1 : page.SamplesPerPixel;
  // The tile buffer must hold TileLength rows of tileRow bytes, or the row offsets used below
  // would run past it. A zero tile side would keep the loops from advancing.
  const tmsize_t tileSize = TIFFTileSize(tif);
  const uint64_t tileRow = uint64_t{page.TileWidth} * stride * bytes;
  // A tile is decoded whole, so its size is held to the plane ceiling as well.
  if (page.TileWidth == 0 || page.TileLength == 0 || tileSize <= 0 || tileSize > kMaxTiffPlaneBytes ||
      static_cast<uint64_t>(tileSize) < tileRow * page.TileLength)
    handle.Raise("Invalid tile size.");
  TByteDynArray tile(static_cast<size_t>(tileSize));
  const size_t destRow = size_t{page.Width} * bytes;
  for (uint64_t y = 0; y < page.Height; y += page.TileLength) {
    const auto rows = static_cast<uint32_t>(std::min<uint64_t>(page.TileLength, page.Height - y));
    for (uint64_t x = 0; x < page.Width; x += page.TileWidth) {
      const auto columns = static_cast<uint32_t>(std::min<uint64_t>(page.TileWidth, page.Width - x));
      const uint32_t index = TIFFComputeTile(tif, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0,
                                             static_cast<uint16_t>(separate ? sample : 0));
      // Each tile is read at its full TIFFTileSize, and anything less raises.
      if (TIFFReadEncodedTile(tif, index, tile.data(), tileSize) != tileSize) RaiseDecodeFailure(handle);
      for (uint32_t r = 0; r < rows; ++r)
        TakeComponent(tile.data() + r * tileRow, stride, separate ? 0 : sample, bytes, columns,
                      dest + (y + r) * destRow + x * bytes);
    }
  }
}

}  // namespace

// Compares size, sample type, sample count and photometric only; compression, tiling and planar
// layout may differ between pages of the same shape.
bool TTiffPage::SameShape(const TTiffPage& other) const {
  return Width == other.Width && Height == other.Height && BitsPerSample == other.BitsPerSample &&
         SampleFormat == other.SampleFormat && SamplesPerPixel == other.SamplesPerPixel &&
         Photometric == other.Photometric;
}

std::vector<TTiffPage> ReadTiffPages(TLibTiffHandle& handle) {
  TLibTiffHandle::TScope scope(handle);
  TIFF* tif = handle.Tiff();
  std::vector<TTiffPage> pages;
  // Rewinds to the first directory, whatever an earlier call left current.
  if (!TIFFSetDirectory(tif, 0)) handle.Raise("Cannot read the first image directory.");
  pages.push_back(DescribeCurrentPage(handle));
  // A directory that fails to read ends the chain; the pages before it stand.
  while (pages.size() < kMaxTiffPages && TIFFReadDirectory(tif)) pages.push_back(DescribeCurrentPage(handle));
  // Drops the messages from a directory that ended the chain, so a later read does not report them
  // as its own failure.
  handle.ClearMessages();
  return pages;
}

std::string UnsupportedPageLayout(const TTiffPage& page) {
  if (page.Width == 0 || page.Height == 0) return "The image has no pixels.";
  const bool integer = page.SampleFormat == SAMPLEFORMAT_UINT || page.SampleFormat == SAMPLEFORMAT_INT;
  const bool floating = page.SampleFormat == SAMPLEFORMAT_IEEEFP;
  // Only 8, 16 and 32-bit integers and 32 or 64-bit floats pass; BytesPerSample relies on whole
  // bytes.
  const bool sizeKnown =
      (integer && (page.BitsPerSample == 8 || page.BitsPerSample == 16 || page.BitsPerSample == 32)) ||
      (floating && (page.BitsPerSample == 32 || page.BitsPerSample == 64));
  if (!sizeKnown) return FormatText("%u-bit samples are not supported.", page.BitsPerSample);
  if (page.SamplesPerPixel < 1 || page.SamplesPerPixel > 16) return "Unsupported number of samples per pixel.";
  switch (page.Photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      return "";
    case PHOTOMETRIC_PALETTE:
      // A palette page needs a single integer sample to index the colour map.
      return page.SamplesPerPixel == 1 && integer ? "" : "Unsupported palette image.";
    case PHOTOMETRIC_RGB:
      // Extra samples beyond three, such as alpha, are allowed.
      return page.SamplesPerPixel >= 3 ? "" : "An RGB image needs three samples per pixel.";
    default:
      return FormatText("Photometric interpretation %u is not supported.", page.Photometric);
  }
}

void CheckTiffPageBounds(const TTiffPage& page) {
  // The pixel count is held to the int32 range and the bytes of all samples to kMaxTiffPlaneBytes.
  // The products are formed in 64 bits, so they cannot wrap.
  const uint64_t pixels = uint64_t{page.Width} * page.Height;
  const uint64_t pageBytes = pixels * page.SamplesPerPixel * page.BytesPerSample();
  if (pixels > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      pageBytes > static_cast<uint64_t>(kMaxTiffPlaneBytes))
    RaiseErrorFmt<ESciImageReaderError>("The image (%u x %u) is too large.", page.Width, page.Height);
  // Example: 1000 × 1000 pixels with one 16-bit sample is 2,000,000 bytes; under LZW that needs at
  // least ceil(2,000,000 / 3641) = 550 stored bytes, and fewer raises.
  const uint64_t ratio = LargestCompressionRatio(page.Compression);
  if (page.StoredBytes < (pageBytes + ratio - 1) / ratio)
    RaiseErrorFmt<ESciImageReaderError>("The image data (%llu bytes) cannot hold a %u x %u image.",
                                        static_cast<unsigned long long>(page.StoredBytes), page.Width, page.Height);
}

std::string ReadTiffDescription(TLibTiffHandle& handle) {
  TLibTiffHandle::TScope scope(handle);
  TIFF* tif = handle.Tiff();
  // A file whose first directory does not read simply has no description.
  if (!TIFFSetDirectory(tif, 0)) return {};
  const char* text = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) || text == nullptr) return {};
  return text;
}

std::vector<TImageJLut> ReadTiffImageJLuts(TLibTiffHandle& handle) {
  constexpr uint32_t kByteCountsTag = 50838;
  constexpr uint32_t kMetadataTag = 50839;
  TLibTiffHandle::TScope scope(handle);
  TIFF* tif = handle.Tiff();
  if (!TIFFSetDirectory(tif, 0)) return {};
  const TIFFField* countsField = TIFFFindField(tif, kByteCountsTag, TIFF_ANY);
  const TIFFField* dataField = TIFFFindField(tif, kMetadataTag, TIFF_ANY);
  // Both tags must be known to libtiff with the types this read expects: a 32-bit counts array and
  // one-byte data, both of variable length with 32-bit counts, so that the count-and-pointer form
  // of TIFFGetField matches. Any other registration gives no tables.
  if (countsField == nullptr || dataField == nullptr || TIFFFieldDataType(countsField) != TIFF_LONG ||
      TIFFFieldSetGetSize(dataField) != 1 || TIFFFieldReadCount(countsField) != TIFF_VARIABLE2 ||
      TIFFFieldReadCount(dataField) != TIFF_VARIABLE2)
    return {};
  uint32_t countsLength = 0, dataLength = 0;
  const uint32_t* counts = nullptr;
  const uint8_t* data = nullptr;
  if (!TIFFGetField(tif, kByteCountsTag, &countsLength, &counts) || counts == nullptr ||
      !TIFFGetField(tif, kMetadataTag, &dataLength, &data) || data == nullptr)
    return {};
  // The arrays are copied out of libtiff's storage and parsed with the file's byte order.
  return ParseImageJLuts(std::vector<uint8_t>(data, data + dataLength),
                         std::vector<uint32_t>(counts, counts + countsLength), TIFFIsBigEndian(tif) != 0);
}

void ReadTiffPageSamples(TLibTiffHandle& handle, const TTiffPage& page, unsigned sample, TByteDynArray& dest) {
  // The bounds are checked before the resize, so a forged header cannot make this allocate a huge
  // plane.
  CheckTiffPageBounds(page);
  dest.resize(size_t{page.Width} * page.Height * page.BytesPerSample());
  ReadTiffPageSamples(handle, page, sample, dest.data(), dest.size());
}

void ReadTiffPageSamples(TLibTiffHandle& handle, const TTiffPage& page, unsigned sample, uint8_t* dest, size_t size) {
  TLibTiffHandle::TScope scope(handle);
  // Drops earlier messages so that a failure here reports only this read's libtiff error.
  handle.ClearMessages();
  CheckTiffPageBounds(page);
  // sample counts from 0 and must be below SamplesPerPixel.
  if (sample >= page.SamplesPerPixel) RaiseError<ESciImageReaderError>("No such sample in the image.");
  if (size != size_t{page.Width} * page.Height * page.BytesPerSample())
    RaiseError<ESciImageReaderError>("The plane buffer does not fit the image.");
  // Redoes the directory switch and the JPEG setting, which ReadTiffDescription or a read of
  // another page may have changed.
  GoToPage(handle, page);
  if (page.Tiled)
    ReadTiles(handle, page, sample, dest);
  else
    ReadStrips(handle, page, sample, dest);
}

}  // namespace orbelin
