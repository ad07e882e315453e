// Every vector path of the plane passes against the plain loop, at every
// boundary level this processor can run.
#include "numeric/PlaneFilters.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "numeric/ForcedLevel.h"

namespace orbelin {
namespace {

using test::ForceableLevels;
using test::ForcedLevel;
using TPlane = std::vector<uint16_t>;

struct TSize {
  int32_t width, height;
};

// Sizes around the vector steps (8 and 16 words, 4 and 8 sums), odd and tiny ones.
const TSize kSizes[] = {{1, 1},  {1, 5},  {5, 1},  {2, 2},  {3, 3},   {7, 4},  {15, 3},  {16, 2},
                        {17, 5}, {31, 4}, {32, 3}, {33, 6}, {34, 34}, {65, 7}, {100, 9}, {257, 3}};

TPlane RandomPlane(TSize size, std::mt19937& random, bool bright) {
  TPlane plane(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  std::uniform_int_distribution<int> any(bright ? 65500 : 0, 65535);
  for (auto& v : plane) v = static_cast<uint16_t>(any(random));
  return plane;
}

// Runs pass at the plain level and at every forceable level; the outputs must agree.
template <class Pass>
void ExpectAllPathsAgree(const std::string& what, Pass pass) {
  TPlane reference;
  {
    const ForcedLevel plain(isSse2 - 1);
    reference = pass();
  }
  for (int level : ForceableLevels()) {
    const ForcedLevel forced(level);
    ASSERT_EQ(pass(), reference) << what << " at level " << level;
  }
}

TEST(PlaneFilters, EveryPathEqualsThePlainLoop) {
  std::mt19937 random(11);
  for (const TSize size : kSizes)
    for (bool bright : {false, true}) {
      const TPlane plane = RandomPlane(size, random, bright);
      const TPlane other = RandomPlane(size, random, bright);
      const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
      const int32_t hw = (size.width + 1) / 2, hh = (size.height + 1) / 2;
      const TPlane half(plane.begin(), plane.begin() + hw * hh);
      ExpectAllPathsAgree("mean " + what, [&] {
        TPlane out(plane.size(), 7);
        BoxMean3x3(out.data(), plane.data(), size.width, size.height);
        return out;
      });
      ExpectAllPathsAgree("halving " + what, [&] {
        TPlane out(static_cast<size_t>(hw * hh) + 16, 7);  // the tail must stay untouched
        HalveByMinimum(out.data(), plane.data(), size.width, size.height);
        return out;
      });
      ExpectAllPathsAgree("enlarging " + what, [&] {
        TPlane out(plane.size() + 16, 7);
        EnlargeByReplication(out.data(), half.data(), size.width, size.height);
        return out;
      });
      ExpectAllPathsAgree("subtracting " + what, [&] {
        TPlane out = other;
        SubtractEnlarged(out.data(), half.data(), size.width, size.height);
        return out;
      });
    }
}

// Interior 3×3 windows summing to every value a window of `rows` rows can
// reach: the vector mean divides in single precision and must truncate
// exactly as the integer division does at every sum.
TPlane EveryWindowSum(int32_t rows, int32_t& width) {
  const uint32_t top = 3u * static_cast<uint32_t>(rows) * 65535u;
  width = static_cast<int32_t>(3 * (top + 1));
  std::vector<uint32_t> columns(static_cast<size_t>(width));
  for (uint32_t s = 0; s <= top; ++s) {
    // Columns 3s, 3s + 1, 3s + 2 sum to s: the window around 3s + 1.
    columns[3 * s] = columns[3 * s + 1] = s / 3;
    columns[3 * s + 2] = s - 2 * (s / 3);
  }
  TPlane plane(static_cast<size_t>(width) * static_cast<size_t>(rows));
  for (size_t x = 0; x < columns.size(); ++x)
    for (int32_t r = 0; r < rows; ++r) {
      const uint32_t c = columns[x];
      const uint32_t part = r + 1 < rows ? c / static_cast<uint32_t>(rows) : c - (rows - 1) * (c / rows);
      plane[static_cast<size_t>(r) * static_cast<size_t>(width) + x] = static_cast<uint16_t>(part);
    }
  return plane;
}

TEST(PlaneFilters, MeanTruncatesExactlyAtEverySum) {
  for (int32_t rows : {1, 2, 3}) {
    int32_t width = 0;
    const TPlane plane = EveryWindowSum(rows, width);
    // Every row of a plane one, two or three rows high divides by 3, 6 or 9
    // (the middle row of three; the outer two by 6).
    ExpectAllPathsAgree("mean over every sum, " + std::to_string(rows) + " rows", [&] {
      TPlane out(plane.size());
      BoxMean3x3(out.data(), plane.data(), width, rows);
      return out;
    });
  }
}

}  // namespace
}  // namespace orbelin
