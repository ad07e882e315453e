/*
 * Tests the byte-stream layer: typed little- and big-endian reads, UTF-16 text decoded to UTF-8,
 * streams over plain files and mapped files, and row reads that place fixed-length rows a stride
 * apart in a buffer. Each test builds its bytes in memory or writes them into a temporary
 * directory, opens a stream over them and checks the values, the position and the exceptions
 * raised on short reads or missing files. The row test runs one set of checks over a file, a
 * mapping and a memory stream of the same bytes, so all three must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/Exceptions.h"
#include "foundation/MappedFileStream.h"
#include "foundation/Stream.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

std::vector<uint8_t> Utf16Bytes(const std::u16string& text, bool terminate) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  if (terminate) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

TEST(Stream, TypedReadsAreLittleEndianAndShortReadsRaise) {
  TMemoryStream stream(std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C});
  // Bytes 01 02 03 04 read low byte first give 0x04030201, and the next four, 05 06 07 08, read
  // high byte first give 0x05060708.
  EXPECT_EQ(ReadUInt32(stream), 0x04030201u);
  EXPECT_EQ(ReadBigEndianUInt32(stream), 0x05060708u);
  EXPECT_EQ(ReadByte(stream), 0x0A);
  // 4 + 4 + 1 bytes have been read, leaving only 0B 0C, so the 4-byte read that follows must
  // throw.
  EXPECT_EQ(stream.Position(), 9);
  EXPECT_THROW(ReadUInt32(stream), EReadError);
  stream.Seek(0);
  EXPECT_EQ(ReadUInt64(stream), 0x0807060504030201ull);
  stream.Seek(100);
  EXPECT_THROW(ReadByte(stream), EReadError);
  // Past the end a count of -1 gives an empty string rather than an exception.
  EXPECT_EQ(ReadWideChars(stream, -1), "");
}

TEST(Stream, WideStringZStopsAfterItsTerminatorAcrossBlocks) {
  // A 1500-character text spans the 2048-byte blocks the reader works in.
  std::u16string longText(1500, u'x');
  longText[0] = u'\u00B5';  // µ survives the UTF-8 conversion
  auto bytes = Utf16Bytes(longText, true);
  auto tail = Utf16Bytes(u"next", false);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  TMemoryStream stream(bytes);
  const std::string text = ReadWideStringZ(stream);
  // 1499 'x' bytes plus µ as two bytes make 1501.
  EXPECT_EQ(text.size(), 1501u);  // µ takes two bytes
  EXPECT_EQ(text.substr(0, 2), "\xC2\xB5");
  // 1500 units of 2 bytes plus the 2-byte terminator is 3002. Block-wise reading must still leave
  // the position right after the terminator, so "next" is read intact.
  EXPECT_EQ(stream.Position(), 3002);
  EXPECT_EQ(ReadWideChars(stream, 4), "next");
}

TEST(Stream, WideStringZWithoutTerminatorEndsAtTheStreamEnd) {
  TMemoryStream stream(Utf16Bytes(u"abc", false));
  EXPECT_EQ(ReadWideStringZ(stream), "abc");
}

TEST(Stream, FileStreamReadsAndRefusesMissingFiles) {
  test::TempDir dir;
  // Bytes 01 00 00 00 read as a little-endian int give 1, leaving the single byte 02.
  test::WriteFile(dir.File("a.bin"), {1, 0, 0, 0, 2});
  auto stream = OpenFileRead(dir.File("a.bin"));
  EXPECT_EQ(stream->Size(), 5);
  EXPECT_EQ(ReadInt32(*stream), 1);
  EXPECT_EQ(ReadAnsiChars(*stream, 1), "\x02");
  EXPECT_THROW(OpenFileRead(dir.File("missing.bin")), EInOutError);
}

TEST(Stream, MappedFileReadsWithinItsSizeAndFallsBackWhenItCannotMap) {
  test::TempDir dir;
  test::WriteFile(dir.File("a.bin"), {1, 0, 0, 0, 2});
  test::WriteFile(dir.File("empty.bin"), {});
  auto stream = OpenMappedFileRead(dir.File("a.bin"));
  ASSERT_NE(dynamic_cast<TMappedFileStream*>(stream.get()), nullptr);
  EXPECT_EQ(stream->Size(), 5);
  EXPECT_EQ(ReadInt32(*stream), 1);
  uint8_t tail[4] = {};
  // Offset 3 with 4 bytes asked for has only offsets 3 and 4 behind it, so 2 is returned and
  // tail[1] holds the byte at offset 4. ReadAt returns a count instead of throwing, and gives 0 at
  // the end (5) and at a negative offset.
  EXPECT_EQ(stream->ReadAt(3, tail, sizeof tail), 2u);
  EXPECT_EQ(tail[1], 2);
  EXPECT_EQ(stream->ReadAt(5, tail, 1), 0u);
  EXPECT_EQ(stream->ReadAt(-1, tail, 1), 0u);
  // An empty file cannot be mapped: it is read as a plain file.
  auto empty = OpenMappedFileRead(dir.File("empty.bin"));
  EXPECT_EQ(dynamic_cast<TMappedFileStream*>(empty.get()), nullptr);
  EXPECT_EQ(empty->Size(), 0);
  EXPECT_THROW(OpenMappedFileRead(dir.File("missing.bin")), EInOutError);
}

TEST(Stream, RowsLandStrideApartFromFilesMappingsAndMemoryAlike) {
  // More rows than one system call takes, each of 3 bytes, into rows 5 bytes apart.
  constexpr size_t kRows = 1100, kRow = 3, kStride = 5;
  // 1100 rows of 3 bytes need 3300 bytes after the 7 skipped at the start.
  std::vector<uint8_t> bytes(kRows * kRow + 7);
  // The step of 7 makes neighbouring bytes differ, so a shifted or swapped row shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  test::TempDir dir;
  test::WriteFile(dir.File("rows.bin"), bytes);
  TFileStream file(dir.File("rows.bin"));
  TMappedFileStream mapped(dir.File("rows.bin"));
  TMemoryStream memory(bytes);
  for (const TStream* stream : std::initializer_list<const TStream*>{&file, &mapped, &memory}) {
    std::vector<uint8_t> dest(kRows * kStride, 0xEE);
    ASSERT_TRUE(stream->ReadRowsAt(7, kRow, kRows, dest.data(), kStride));
    for (size_t r = 0; r < kRows; ++r) {
      EXPECT_EQ(std::vector<uint8_t>(dest.begin() + r * kStride, dest.begin() + r * kStride + kRow),
                std::vector<uint8_t>(bytes.begin() + 7 + r * kRow, bytes.begin() + 7 + (r + 1) * kRow));
      EXPECT_EQ(dest[r * kStride + kRow], 0xEE);  // the gap between rows stays
    }
    // Rows past the end of the stream are not all there.
    EXPECT_FALSE(stream->ReadRowsAt(8, kRow, kRows, dest.data(), kStride));
  }
}

TEST(Stream, AMappedFileCopiesLargeRunsAroundTheCacheAlike) {
  // 1.5 MiB of rows, enough to be copied around the cache.
  constexpr size_t kRows = 384, kRow = 4096 + 3, kStride = 2 * kRow + 5;
  std::vector<uint8_t> bytes(kRows * kRow + 9);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 4099);
  test::TempDir dir;
  test::WriteFile(dir.File("large.bin"), bytes);
  TMappedFileStream mapped(dir.File("large.bin"));
  std::vector<uint8_t> dest(kRows * kStride, 0xEE);
  // Writing from dest + 1 puts every row at an odd address.
  ASSERT_TRUE(mapped.ReadRowsAt(9, kRow, kRows, dest.data() + 1, kStride));
  for (size_t r = 0; r < kRows; ++r)
    ASSERT_TRUE(
        std::equal(bytes.begin() + 9 + r * kRow, bytes.begin() + 9 + (r + 1) * kRow, dest.begin() + 1 + r * kStride))
        << "row " << r;
  // dest[0] lies before the first row and dest[1 + kRow] is the first gap byte. Both must keep the
  // fill value.
  EXPECT_EQ(dest[0], 0xEE);
  EXPECT_EQ(dest[1 + kRow], 0xEE);  // the gap between rows stays
}

}  // namespace
}  // namespace orbelin
