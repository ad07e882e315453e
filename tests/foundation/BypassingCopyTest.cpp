#include "foundation/BypassingCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orbelin {
namespace {

// The copy around the cache stores in 64-byte blocks after the destination's
// first 16-byte boundary: every split of a row must equal a plain copy.
TEST(BypassingCopy, EverySplitOfARowEqualsAPlainCopy) {
  std::vector<uint8_t> source(3 * 300 + 64);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 13 + 5);
  for (const size_t misalignment : {0, 1, 7, 15, 16, 33})
    for (const size_t rowBytes : {0, 1, 15, 16, 63, 64, 65, 129, 300}) {
      const size_t rows = 3, stride = rowBytes + 11;
      std::vector<uint8_t> bypassed(misalignment + rows * stride + 8, 0xEE), plain = bypassed;
      CopyRowsBypassingCache(bypassed.data() + misalignment, stride, source.data() + 3, rowBytes, rowBytes, rows);
      for (size_t r = 0; r < rows; ++r)
        std::memcpy(plain.data() + misalignment + r * stride, source.data() + 3 + r * rowBytes, rowBytes);
      EXPECT_EQ(bypassed, plain) << "rows of " << rowBytes << " bytes, " << misalignment << " bytes off";
    }
}

}  // namespace
}  // namespace orbelin
