// Reading one plane of a large grey stack against reading the same bytes with
// one pread: the reader's own work (directories, entries, layout) must stay small.
// And an LZW plane through the libtiff-based reader against libtiff decoding
// its strips alone: the reader's page switch and conversion must stay small.
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "fixtures/LibTiffWriter.h"
#include "foundation/Stream.h"
#include "readers/tiff/LibTiffReader.h"
#include "readers/tiff/TiffImage.h"

namespace {

// The stack is 20 planes of 2048 × 2048 16-bit samples, stored in strips of 16 rows.
constexpr uint32_t kWidth = 2048;
constexpr uint32_t kHeight = 2048;
constexpr uint32_t kPages = 20;
constexpr uint32_t kRowsPerStrip = 16;
// Both reads fetch plane 10, whose bytes start at 8 + 10 × 8,388,608 = 83,886,088.
constexpr int kPlaneIndex = 10;
constexpr uint64_t kPlaneBytes = uint64_t{kWidth} * kHeight * 2;
// The TIFF header holds the byte-order mark, the number 42 and the 32-bit offset of the first
// directory.
constexpr uint64_t kHeaderBytes = 8;

// Writes the low byte first, as the little-endian header declares, so 42 becomes 0x2A, 0x00.
void Put16(std::string& out, uint16_t v) { out.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
// One 12-byte directory entry holds tag, field type, count, and then the value itself or the
// offset of the values. A SHORT value written as 32 little-endian bits lands in the field's first
// two bytes, where TIFF reads it.
void PutEntry(std::string& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  Put16(out, tag);
  Put16(out, type);
  Put32(out, count);
  Put32(out, value);
}

// A little-endian stack: all planes first, then one directory per plane with its strip tables.
std::string WriteStack() {
  const std::string path = (std::filesystem::temp_directory_path() / "orbelin-tiff-bench.tif").string();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Planes fill the file from byte 8, so the directories begin at 8 + 20 × 8,388,608 =
  // 167,772,168, which fits the header's 32-bit offset.
  const uint64_t directoriesStart = kHeaderBytes + kPlaneBytes * kPages;
  std::string header;
  Put16(header, 0x4949);
  Put16(header, 42);
  Put32(header, static_cast<uint32_t>(directoriesStart));
  file << header;
  std::vector<uint16_t> row(kWidth);
  for (uint32_t page = 0; page < kPages; ++page) {
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) row[x] = static_cast<uint16_t>(page * 1000 + x * 7 + y * 13);
      file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 2));
    }
  }
  // There are 2048 / 16 = 128 strips, each 2048 × 16 × 2 = 65,536 bytes.
  constexpr uint32_t strips = kHeight / kRowsPerStrip;
  constexpr uint16_t entries = 8;
  // A directory takes 2 + 8 × 12 + 4 = 102 bytes, followed by its 128 strip offsets and 128 byte
  // counts, which makes 1126 bytes per page.
  constexpr uint32_t directoryBytes = 2 + entries * 12 + 4 + strips * 8;
  std::string directories;
  for (uint32_t page = 0; page < kPages; ++page) {
    const auto start = static_cast<uint32_t>(directoriesStart + uint64_t{page} * directoryBytes);
    const uint32_t offsetsAt = start + 2 + entries * 12 + 4;
    const uint32_t countsAt = offsetsAt + strips * 4;
    // The entries are in ascending tag order, as TIFF requires: width, height, 16 bits per sample,
    // no compression, black-is-zero, strip offsets, rows per strip and strip byte counts.
    Put16(directories, entries);
    PutEntry(directories, 256, 4, 1, kWidth);
    PutEntry(directories, 257, 4, 1, kHeight);
    PutEntry(directories, 258, 3, 1, 16);
    PutEntry(directories, 259, 3, 1, 1);
    PutEntry(directories, 262, 3, 1, 1);
    PutEntry(directories, 273, 4, strips, offsetsAt);
    PutEntry(directories, 278, 4, 1, kRowsPerStrip);
    PutEntry(directories, 279, 4, strips, countsAt);
    // Links each directory to the next; the 0 after the last ends the chain at 20 pages.
    Put32(directories, page + 1 < kPages ? start + directoryBytes : 0);
    const uint64_t planeStart = kHeaderBytes + uint64_t{page} * kPlaneBytes;
    // A plane's strips are contiguous: strip s of page 10 starts at 83,886,088 + s × 65,536, so
    // together they cover exactly the range the single pread reads.
    for (uint32_t s = 0; s < strips; ++s)
      Put32(directories, static_cast<uint32_t>(planeStart + uint64_t{s} * kWidth * kRowsPerStrip * 2));
    for (uint32_t s = 0; s < strips; ++s) Put32(directories, kWidth * kRowsPerStrip * 2);
  }
  file << directories;
  return path;
}

// Writes the file once per process on first use; main calls this before the benchmarks so the
// writing is never timed.
const std::string& StackPath() {
  static const std::string path = WriteStack();
  return path;
}

void BM_ReadTiffPlane(benchmark::State& state) {
  // The stream stays open across iterations, so each one times finding plane 10 through the
  // directories and reading it, not opening the file.
  orbelin::TFileStream stream(StackPath());
  orbelin::TWordDynArray plane;
  int width = 0, height = 0, planes = 0;
  double pixelSize = 0;
  for (auto _ : state) {
    if (!orbelin::ReadTiffPlane(stream, kPlaneIndex, plane, width, height, planes, pixelSize))
      state.SkipWithError("plane not read");
    benchmark::DoNotOptimize(plane.data());
  }
}
BENCHMARK(BM_ReadTiffPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreadPlane(benchmark::State& state) {
  const int fd = ::open(StackPath().c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<uint16_t> plane(size_t{kWidth} * kHeight);
  const auto offset = static_cast<off_t>(kHeaderBytes + kPlaneBytes * kPlaneIndex);
  for (auto _ : state) {
    // One call reads the whole plane; any count other than 8,388,608 bytes marks the run as
    // failed.
    if (::pread(fd, plane.data(), kPlaneBytes, offset) != static_cast<ssize_t>(kPlaneBytes))
      state.SkipWithError("short read");
    benchmark::DoNotOptimize(plane.data());
  }
  ::close(fd);
}
BENCHMARK(BM_PreadPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two LZW pages of 2048 × 2048 16-bit samples in strips of 16 rows with the
// horizontal predictor, as acquisition software writes them.
const std::string& LzwPath() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "orbelin-lzw-bench.tif").string();
    orbelin::fixtures::TLibTiffOptions options;
    options.compression = COMPRESSION_LZW;
    options.predictor = PREDICTOR_HORIZONTAL;
    options.rowsPerStrip = kRowsPerStrip;
    std::vector<std::vector<double>> pages(2, std::vector<double>(size_t{kWidth} * kHeight));
    for (size_t p = 0; p < pages.size(); ++p)
      for (size_t i = 0; i < pages[p].size(); ++i)
        pages[p][i] =
            static_cast<double>((p * 1000 + (i % kWidth) * 7 + (i / kWidth) * 13 + (i * 2654435761u >> 28)) % 4096);
    orbelin::fixtures::WriteLibTiff(file, options, kWidth, kHeight, pages);
    return file;
  }();
  return path;
}

// Alternates the two pages, so every read switches directory as browsing frames does.
void BM_LibTiffReaderLzwPlane(benchmark::State& state) {
  orbelin::TLibTiffReader reader;
  reader.Open(LzwPath());
  orbelin::TWordDynArray plane;
  int page = 0;
  for (auto _ : state) {
    if (!reader.ReadImage(page, plane)) state.SkipWithError("plane not read");
    // Toggles 0, 1, 0, … so each read lands on the page not read last.
    page = 1 - page;
    benchmark::DoNotOptimize(plane.data());
  }
}
BENCHMARK(BM_LibTiffReaderLzwPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibTiffDecodeLzwPlane(benchmark::State& state) {
  // libtiff stays on the first directory, so these reads never switch pages; the gap to the
  // reader's benchmark includes its page switching.
  TIFF* tif = TIFFOpen(LzwPath().c_str(), "r");
  std::vector<uint16_t> plane(size_t{kWidth} * kHeight);
  // A full strip decodes to 2048 × 16 × 2 = 65,536 bytes, so 128 strips fill the 8,388,608-byte
  // buffer exactly.
  const tmsize_t stripBytes = TIFFStripSize(tif);
  for (auto _ : state) {
    auto* out = reinterpret_cast<uint8_t*>(plane.data());
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
      if (TIFFReadEncodedStrip(tif, s, out + s * static_cast<size_t>(stripBytes), stripBytes) != stripBytes)
        state.SkipWithError("strip not decoded");
    benchmark::DoNotOptimize(plane.data());
  }
  TIFFClose(tif);
}
BENCHMARK(BM_LibTiffDecodeLzwPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  StackPath();
  LzwPath();
  auto& results = orbelin::bench::RunAll(argc, argv);
  const double reader = results.MedianNs("BM_ReadTiffPlane");
  const double pread = results.MedianNs("BM_PreadPlane");
  // A zero pread median gives 0 instead of a division by zero.
  const double ratio = pread > 0 ? reader / pread : 0;
  std::printf("ReadTiffPlane %.3f ms, pread %.3f ms, ratio %.3f\n", reader / 1e6, pread / 1e6, ratio);
  orbelin::bench::PrintTarget("tiff_plane_vs_pread", ratio, "<=", 1.5);
  const double lzwReader = results.MedianNs("BM_LibTiffReaderLzwPlane");
  const double lzwDecode = results.MedianNs("BM_LibTiffDecodeLzwPlane");
  std::printf("LZW plane: reader %.3f ms, libtiff alone %.3f ms\n", lzwReader / 1e6, lzwDecode / 1e6);
  orbelin::bench::PrintTarget("libtiff_lzw_plane_vs_decode", lzwDecode > 0 ? lzwReader / lzwDecode : 0, "<=", 1.2);
  std::filesystem::remove(StackPath());
  std::filesystem::remove(LzwPath());
  return 0;
}
