/*
 * Tests PrepareNucleus and RelateToNucleus, which must be called in that order. PrepareNucleus
 * reads a cell box's nucleus plane and the nuclear centroid in image coordinates. RelateToNucleus
 * then compares an object plane with it. It fills, per channel, the overlap with the nucleus, the
 * share of nucleus rim pixels covered as an angle, and mean and signal-weighted distances to the
 * nearest nucleus pixel and to the nuclear centre. Scene holds the box and two box-sized planes,
 * and MeasuredCell supplies the object size and total signal that the averages divide by.
 */
#include "analysis/NucleusRelations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/CellData.h"
#include "document/PlainCellShapes.h"

namespace orbelin {
namespace {

struct Scene {
  TCellBox box;
  TWordDynArray nucleus, objects;
  Scene(int32_t left, int32_t top, int32_t w, int32_t h)
      : box{left, top, w, h}, nucleus(box.Count(), 0), objects(box.Count(), 0) {}
  void Set(TWordDynArray& image, int32_t x, int32_t y, uint16_t v) {
    // Coordinates are box-relative, with a row stride of box.Width.
    image[static_cast<size_t>(y) * box.Width + x] = v;
  }
};

// Counts the non-zero object pixels and sums their values for channel c, as detection would.
TCellData MeasuredCell(const Scene& scene, int32_t c) {
  TCellData cell(std::make_unique<TPlainCellShapes>(TPoints{}));
  cell.ResizeArrays(c + 1);
  for (uint16_t v : scene.objects)
    if (v != 0) {
      cell.ObjectSize[c] += 1;
      cell.TotalSignal[c] += v;
    }
  return cell;
}

TEST(NucleusRelationsTest, DistancesOverlapAndRimCoverage) {
  Scene scene(100, 200, 15, 15);
  for (int32_t y = 5; y <= 7; ++y)
    for (int32_t x = 5; x <= 7; ++x) scene.Set(scene.nucleus, x, y, 900);
  for (int32_t y = 4; y <= 8; ++y) scene.Set(scene.objects, 8, y, 10);  // right side of the rim
  scene.Set(scene.objects, 6, 6, 100);                                  // on the nucleus
  scene.Set(scene.objects, 12, 6, 30);                                  // 5 pixels right of it

  TNucleusContext nucleus;
  // The centroid (106, 206) is the nucleus centre (6, 6) plus the box origin (100, 200).
  PrepareNucleus(nucleus, scene.nucleus, scene.box, {106, 206});
  // The 3 × 3 nucleus at 5..7 is ringed by 5 × 5 - 9 = 16 rim pixels.
  EXPECT_EQ(nucleus.RimCount, 16u);
  TCellData cell = MeasuredCell(scene, 1);
  RelateToNucleus(nucleus, scene.nucleus, scene.objects, scene.box, cell, 1);

  EXPECT_EQ(cell.SizeOnNucleus[1], 1u);
  EXPECT_EQ(cell.SignalOnNucleus[1], 100u);
  // The column at x = 8, y 4..8 covers 5 of the 16 rim pixels.
  EXPECT_DOUBLE_EQ(cell.CoverageAngle[1], 5.0 / 16 * 360);
  // Rim pixels (8, 4) and (8, 8) are √2 from the nucleus corners, the other three 1.
  const double nucleusDistances = 2 * std::sqrt(2.0) + 3 + 0 + 5;
  EXPECT_DOUBLE_EQ(cell.MeanNucleusDistance[1], nucleusDistances / 7);
  // The total signal is 5 × 10 + 100 + 30 = 180.
  EXPECT_DOUBLE_EQ(cell.SignalNucleusDistance[1], (10 * (2 * std::sqrt(2.0) + 3) + 30 * 5.0) / 180);
  // From the centre (6,6): (8,4) and (8,8) are √8 away, (8,5) and (8,7) √5, (8,6) 2, (6,6) 0 and
  // (12,6) 6.
  const double centreDistances = 2 * std::sqrt(8.0) + 2 * std::sqrt(5.0) + 2 + 0 + 6;
  EXPECT_DOUBLE_EQ(cell.MeanNuclearCenterDistance[1], centreDistances / 7);
}

TEST(NucleusRelationsTest, WithoutANucleusDistancesAreTheLargestAndNothingIsCovered) {
  Scene scene(40, 30, 12, 10);
  scene.Set(scene.objects, 3, 4, 50);
  scene.Set(scene.objects, 9, 2, 150);
  TNucleusContext nucleus;
  PrepareNucleus(nucleus, scene.nucleus, scene.box, {0, 0});  // no nucleus: centroid (0, 0)
  EXPECT_FALSE(nucleus.HasNucleus);
  TCellData cell = MeasuredCell(scene, 0);
  RelateToNucleus(nucleus, scene.nucleus, scene.objects, scene.box, cell, 0);
  // With no nucleus each nearest distance is √(2^63 − 1) ≈ 3037000499.976, so the weighted mean
  // equals it too.
  EXPECT_NEAR(cell.SignalNucleusDistance[0], 3037000499.976, 1e-3);
  EXPECT_DOUBLE_EQ(cell.MeanNucleusDistance[0], std::sqrt(9223372036854775807.0));
  EXPECT_EQ(cell.CoverageAngle[0], 0);
  EXPECT_EQ(cell.SizeOnNucleus[0], 0u);
  // The nuclear centre is the image origin.
  EXPECT_DOUBLE_EQ(cell.MeanNuclearCenterDistance[0], (std::hypot(43, 34) + std::hypot(49, 32)) / 2);

  // With no object pixels and a zero size, the averages come out 0.
  TCellData empty = MeasuredCell(Scene(40, 30, 12, 10), 0);
  RelateToNucleus(nucleus, scene.nucleus, TWordDynArray(scene.box.Count(), 0), scene.box, empty, 0);
  EXPECT_EQ(empty.MeanNucleusDistance[0], 0);
  EXPECT_EQ(empty.SignalNuclearCenterDistance[0], 0);
}

TEST(NucleusRelationsTest, NearestNucleusPixelEqualsTheFullSearch) {
  // A fixed seed makes the 30 scenes repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    Scene scene(0, 0, 41, 37);
    // A few overlapping random rectangles and scattered pixels as the nucleus.
    std::uniform_int_distribution<int> pos(0, 36), size(1, 12), coin(0, 9);
    for (int k = 0; k < 3; ++k) {
      const int x0 = pos(random), y0 = pos(random), w = size(random), h = size(random);
      for (int y = y0; y < std::min(y0 + h, 37); ++y)
        for (int x = x0; x < std::min(x0 + w, 41); ++x) scene.Set(scene.nucleus, x, y, 1);
    }
    // About three pixels in ten get a value from 1 to 10.
    for (auto& v : scene.objects) v = static_cast<uint16_t>(coin(random) < 3 ? 1 + coin(random) : 0);
    TNucleusContext nucleus;
    PrepareNucleus(nucleus, scene.nucleus, scene.box, {20, 18});
    TCellData cell = MeasuredCell(scene, 0);
    RelateToNucleus(nucleus, scene.nucleus, scene.objects, scene.box, cell, 0);

    double sum = 0, weighted = 0;
    for (int32_t y = 0; y < 37; ++y)
      for (int32_t x = 0; x < 41; ++x) {
        const uint16_t v = scene.objects[static_cast<size_t>(y) * 41 + x];
        if (v == 0) continue;
        const double d =
            std::sqrt(static_cast<double>(NucleusSquaredDistanceBruteForce(nucleus, scene.nucleus, 41, x, y)));
        sum += d;
        weighted += v * d;
      }
    // An exact double comparison: the distances and their sums must match this row-major
    // brute-force sum bit for bit.
    ASSERT_EQ(cell.MeanNucleusDistance[0], sum / cell.ObjectSize[0]) << "round " << round;
    ASSERT_EQ(cell.SignalNucleusDistance[0], weighted / static_cast<double>(cell.TotalSignal[0]));
  }
}

// 65535 × 257 × 256 = 4311678720, which is above 2^32 = 4294967296.
TEST(NucleusRelationsTest, SignalOnNucleusDoesNotWrapAt32Bits) {
  Scene scene(0, 0, 257, 256);
  std::fill(scene.nucleus.begin(), scene.nucleus.end(), 65535);
  std::fill(scene.objects.begin(), scene.objects.end(), 65535);
  TNucleusContext nucleus;
  PrepareNucleus(nucleus, scene.nucleus, scene.box, {128, 128});
  TCellData cell = MeasuredCell(scene, 0);
  RelateToNucleus(nucleus, scene.nucleus, scene.objects, scene.box, cell, 0);
  EXPECT_EQ(cell.SizeOnNucleus[0], 257u * 256u);
  EXPECT_EQ(cell.SignalOnNucleus[0], uint64_t{65535} * 257 * 256);
  EXPECT_EQ(cell.SignalOnNucleus[0], cell.TotalSignal[0]);
  // Every object pixel lies on the nucleus, so every nearest distance is 0.
  EXPECT_EQ(cell.MeanNucleusDistance[0], 0);
}

}  // namespace
}  // namespace orbelin
