#include "readers/czi/CziDecode.h"

#include <algorithm>

#include "foundation/Exceptions.h"
#include "readers/czi/CziFormat.h"

namespace orbelin {

namespace {

// The most decoded bytes a stored byte stands for, with a fixed allowance for
// small streams; 0 where no bound applies (unknown codes fail on their own).
struct TRatioBound {
  int64_t PerStoredByte;
  int64_t Allowance;
};

TRatioBound RatioBound(int compression) {
  switch (compression) {
    case czcNone:
      return {1, 0};
    case czcZstd:
    case czcZstdWithHeader:
      return {int64_t{1} << 15, 0};  // a 128 KiB run-length block takes 3 header bytes and 1 data byte
    case czcLzw:
      return {int64_t{1} << 12, 0};  // a code of 9 bits or more spells at most 3839 bytes
    case czcJpeg:
    case czcJpegXr:
      // Picture codecs are handed a buffer of the full plane up front; a stream
      // thousands of times smaller than its plane is a forged one.
      return {int64_t{1} << 14, int64_t{1} << 20};
    default:
      return {0, 0};
  }
}

}  // namespace

void CheckStoredBytesCanHold(int compression, int64_t stored, int64_t expected) {
  const TRatioBound bound = RatioBound(compression);
  if (bound.PerStoredByte == 0) return;
  const int64_t most = TCziPlaneShape::SaturatedProduct({std::max<int64_t>(stored, 0), bound.PerStoredByte});
  if (expected > most && expected - most > bound.Allowance)
    RaiseErrorFmt<ESciImageReaderError>("Compressed subblock of %lld bytes cannot hold a plane of %lld bytes.",
                                        static_cast<long long>(stored), static_cast<long long>(expected));
}

TByteDynArray DecodeCziSubblock(int compression, const TByteDynArray& stored, const TCziPlaneShape& shape) {
  const int64_t expected = shape.ExpectedBytes();
  if (expected <= 0)
    RaiseErrorFmt<ESciImageReaderError>("Subblock of %lld bytes is out of range.", static_cast<long long>(expected));
  if (expected > kCziMaxSubblockBytes)
    RaiseErrorFmt<ESciImageReaderError>("A subblock of %lld bytes is larger than the %lld bytes it may take.",
                                        static_cast<long long>(expected), static_cast<long long>(kCziMaxSubblockBytes));
  CheckStoredBytesCanHold(compression, static_cast<int64_t>(stored.size()), expected);
  TByteDynArray decoded;
  switch (compression) {
    case czcNone:
      decoded = stored;
      break;
    case czcJpeg:
      decoded = DecodeCziJpeg(stored.data(), stored.size(), shape);
      break;
    case czcLzw:
      decoded = DecodeCziLzw(stored.data(), stored.size(), expected);
      break;
    case czcJpegXr:
      decoded = DecodeCziJpegXr(stored.data(), stored.size(), shape);
      break;
    case czcZstd:
      decoded = DecodeZstdFrame(stored.data(), stored.size(), expected);
      break;
    case czcZstdWithHeader:
      decoded = DecodeZstdWithHeader(stored.data(), stored.size(), shape);
      break;
    default:
      RaiseErrorFmt<ESciImageReaderError>("Unsupported subblock compression %d.", compression);
  }
  if (static_cast<int64_t>(decoded.size()) != expected)
    RaiseErrorFmt<ESciImageReaderError>("Decoded subblock holds %lld bytes instead of %lld.",
                                        static_cast<long long>(decoded.size()), static_cast<long long>(expected));
  return decoded;
}

}  // namespace orbelin
