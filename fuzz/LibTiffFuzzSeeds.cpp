// Writes small TIFF files of every kind the libtiff-based reader handles into
// a folder, as the starting corpus of its fuzzer (the sample corpus's TIFF
// files are added beside them).
#include <tiffio.h>

#include <cstdio>
#include <string>

#include "fixtures/LibTiffWriter.h"

using orbelin::fixtures::TLibTiffOptions;
using orbelin::fixtures::WriteLibTiff;

namespace {

// Each page holds width × height × samples values (i × 37 + p × 11) % limit; for i = 1 on page 1
// that is 48.
std::vector<std::vector<double>> Pages(size_t count, uint32_t width, uint32_t height, unsigned samples, double limit) {
  std::vector<std::vector<double>> pages(count);
  for (size_t p = 0; p < count; ++p)
    for (size_t i = 0; i < size_t{width} * height * samples; ++i)
      pages[p].push_back(static_cast<double>((i * 37 + p * 11) % static_cast<size_t>(limit)));
  return pages;
}

void Save(const std::string& folder, const char* name, TLibTiffOptions options, size_t pages = 2, uint32_t width = 20,
          uint32_t height = 9) {
  // Float samples stay below 1000, 8-bit ones below 120 and the rest below 30,000, which is within
  // signed 16-bit range.
  const double limit = options.sampleFormat == 3 ? 1000 : options.bitsPerSample == 8 ? 120 : 30000;
  WriteLibTiff(folder + "/" + name, options, width, height,
               Pages(pages, width, height, options.samplesPerPixel, limit));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: libtiff_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  TLibTiffOptions options;
  options.compression = COMPRESSION_LZW;
  options.predictor = PREDICTOR_HORIZONTAL;
  Save(folder, "lzw.tif", options);
  // Reset to the defaults before each seed so that no setting carries into the next.
  options = {};
  options.compression = COMPRESSION_ADOBE_DEFLATE;
  options.rowsPerStrip = 4;
  options.bigEndian = true;
  Save(folder, "deflate_be.tif", options);
  options = {};
  options.compression = COMPRESSION_PACKBITS;
  options.bitsPerSample = 8;
  Save(folder, "packbits.tif", options);
  options = {};
  options.compression = COMPRESSION_LZW;
  options.tileWidth = options.tileLength = 16;
  options.bigTiff = true;
  // 20 × 18 in 16 × 16 tiles makes 2 × 2 tiles, with the right and bottom ones partly outside the
  // image.
  Save(folder, "tiled_bigtiff.tif", options, 1, 20, 18);
  options = {};
  options.bitsPerSample = 32;
  options.sampleFormat = SAMPLEFORMAT_IEEEFP;
  Save(folder, "float.tif", options, 1);
  options = {};
  options.bitsPerSample = 16;
  options.sampleFormat = SAMPLEFORMAT_INT;
  options.compression = COMPRESSION_ADOBE_DEFLATE;
  Save(folder, "signed.tif", options, 1);
  options = {};
  options.bitsPerSample = 8;
  options.samplesPerPixel = 3;
  options.photometric = PHOTOMETRIC_RGB;
  // Three samples per pixel in separate planes, so the page carries 20 × 9 × 3 = 540 values.
  options.planar = PLANARCONFIG_SEPARATE;
  options.compression = COMPRESSION_LZW;
  Save(folder, "rgb_planar.tif", options, 1);
  options = {};
  // images=4 equals 2 channels × 2 slices, matching the four pages written.
  options.description = "ImageJ=1.54f\nimages=4\nchannels=2\nslices=2\nunit=micron\n";
  options.xResolution = 3;
  // One LUT colour per ImageJ channel.
  orbelin::fixtures::ImageJLutMetadata({0x00FF00, 0xFF00FF}, false, options.imagejByteCounts, options.imagejMetadata);
  Save(folder, "hyperstack.tif", options, 4);
  options = {};
  options.compression = COMPRESSION_LZW;
  // SizeX 20 and SizeY 9 match Save's default size, and SizeC 2 × SizeZ 2 × SizeT 1 = 4 matches
  // PlaneCount and the four pages.
  options.description =
      "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\"><Image Name=\"A\"><Pixels "
      "DimensionOrder=\"XYZCT\" SizeX=\"20\" SizeY=\"9\" SizeC=\"2\" SizeZ=\"2\" SizeT=\"1\" PhysicalSizeX=\"0.3\">"
      "<Channel Name=\"DAPI\" Color=\"65535\"/><Channel Fluor=\"GFP\"/><TiffData IFD=\"0\" PlaneCount=\"4\"/>"
      "</Pixels></Image></OME>";
  Save(folder, "ome.tif", options, 4);
  return 0;
}
