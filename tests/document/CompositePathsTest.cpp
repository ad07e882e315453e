// The composite's vector paths (table gathers, range division, byte
// interleaving) against their plain loops at every boundary level this
// processor can run, and the level each path starts at.
#include <gtest/gtest.h>

#include "document/Composite.h"
#include "document/InterleaveBgr.h"
#include "document/MapSamples.h"
#include "numeric/ForcedLevel.h"

namespace orbelin {
namespace {

using test::ExpectPathSteps;
using test::ForceableLevels;
using test::ForcedLevel;

#if defined(__x86_64__)
TEST(CompositePaths, GathersNeedAvx2AndShufflesNeedSsse3) {
  // FMA (level 11) does not imply AVX2, nor SSE3 (level 5) SSSE3.
  ExpectPathSteps("table and range mapping", MapSamplesPath, {{0, TVectorPath::Plain}, {isAvx2, TVectorPath::Avx2}});
  ExpectPathSteps("BGR interleaving", InterleaveBgrPath, {{0, TVectorPath::Plain}, {isSsse3, TVectorPath::Ssse3}});
}
#endif

TEST(MapSamples, VectorPathEqualsThePlainLoop) {
  // Every byte of the table distinct from its neighbours, so a gather that kept
  // the wrong byte or put lanes out of order shows; samples reach both ends.
  TByteDynArray table(65536 + kMapTablePadding, 0xEE);
  for (size_t v = 0; v < 65536; ++v) table[v] = static_cast<uint8_t>(v * 7 + (v >> 8));
  std::vector<uint16_t> samples(100);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 40503u + (i % 3 == 0 ? 65535 : 0));
  samples[5] = 0;
  samples[20] = 65535;
  for (int level : ForceableLevels()) {
    const ForcedLevel forced(level);
    for (size_t width : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 47u, 100u}) {
      std::vector<uint8_t> expected(width + 8, 0xAB), actual(width + 8, 0xAB);
      MapSamplesPlain(samples.data(), table.data(), width, expected.data());
      MapSamples(samples.data(), table.data(), width, actual.data());
      EXPECT_EQ(actual, expected) << width << " level " << level;
    }
  }
}

TEST(MapRangeSamples, EqualsTheRangeTableOnEverySample) {
  // Both paths against FillRangeLut's table over all 65536 samples (plus an
  // odd tail), for ordinary, one-wide, empty, inverted and full ranges.
  std::vector<uint16_t> samples(65536 + 5);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 3);
  const TDisplayRange ranges[] = {{100, 4100}, {500, 501},     {500, 500},     {900, 20},  {0, 65535},
                                  {0, 1},      {65534, 65535}, {65535, 65535}, {1, 65534}, {0, 0}};
  for (const TDisplayRange& range : ranges) {
    TByteDynArray table;
    FillRangeLut(range, table);
    std::vector<uint8_t> expected(samples.size()), plain(samples.size()), vector(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) expected[i] = table[samples[i]];
    const TRangeMapping mapping = RangeMappingOf(range.Low, range.High);
    MapRangeSamplesPlain(samples.data(), mapping, samples.size(), plain.data());
    EXPECT_EQ(plain, expected) << range.Low << " " << range.High;
    for (int level : ForceableLevels()) {
      const ForcedLevel forced(level);
      MapRangeSamples(samples.data(), mapping, samples.size(), vector.data());
      EXPECT_EQ(vector, expected) << range.Low << " " << range.High << " level " << level;
    }
  }
}

TEST(InterleaveBgr, VectorPathEqualsThePlainLoop) {
  // Widths around the 16-pixel step, with output guards to catch stray writes.
  for (int level : ForceableLevels()) {
    const ForcedLevel forced(level);
    for (size_t width : {0u, 1u, 15u, 16u, 17u, 33u, 47u, 64u, 100u}) {
      std::vector<uint8_t> components(3 * width);
      for (size_t i = 0; i < components.size(); ++i) components[i] = static_cast<uint8_t>(i * 37 + 11);
      const uint8_t* blue = components.data();
      std::vector<uint8_t> expected(3 * width + 8, 0xAB), actual(3 * width + 8, 0xAB);
      InterleaveBgrPlain(blue, blue + width, blue + 2 * width, width, expected.data());
      InterleaveBgr(blue, blue + width, blue + 2 * width, width, actual.data());
      EXPECT_EQ(actual, expected) << width << " level " << level;
      if (width > 0) {
        EXPECT_EQ(expected[3 * width - 1], blue[3 * width - 1]);  // last red byte
      }
    }
  }
}

}  // namespace
}  // namespace orbelin
