#include "foundation/PlaneBuffers.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

// Sizing a plane is plain resizing, whether the storage is small, reused or
// large enough to be fetched from the system in one piece.
TEST(PlaneBuffers, ResizePlaneKeepsTheSamplesAndZeroesTheRest) {
  for (const size_t kept : {size_t{0}, size_t{5}, size_t{3000}})
    for (const size_t n : {size_t{0}, size_t{4}, size_t{100}, size_t{1} << 20, (size_t{1} << 20) + 3}) {
      TWordDynArray plane(kept);
      for (size_t i = 0; i < kept; ++i) plane[i] = static_cast<uint16_t>(i + 1);
      TWordDynArray expected = plane;
      expected.resize(n);
      ResizePlane(plane, n);
      EXPECT_EQ(plane, expected) << kept << " samples resized to " << n;
    }
}

TEST(PlaneBuffers, AGivenPlaneServesTheNextPlaneOfItsSize) {
  TPlaneBuffers buffers(1000);
  TWordDynArray plane(100, 7);
  const uint16_t* storage = plane.data();
  buffers.Give(plane);
  EXPECT_TRUE(plane.empty());
  EXPECT_EQ(buffers.KeptBytes(), 200u);

  TWordDynArray other;
  EXPECT_FALSE(buffers.Reuse(other, 99));  // no kept storage of that size: unchanged
  EXPECT_TRUE(other.empty());
  EXPECT_TRUE(buffers.Reuse(other, 100));
  EXPECT_EQ(other.data(), storage);
  EXPECT_EQ(other.size(), 100u);
  EXPECT_EQ(buffers.KeptBytes(), 0u);

  // Take resizes when nothing is kept; a plane of the right size stays as it is.
  TWordDynArray fresh;
  buffers.Take(fresh, 30);
  EXPECT_EQ(fresh, TWordDynArray(30, 0));
  const uint16_t* same = other.data();
  buffers.Take(other, 100);
  EXPECT_EQ(other.data(), same);
}

TEST(PlaneBuffers, KeepsNoMoreThanItsLimitAndReleasesAll) {
  TPlaneBuffers buffers(500);
  TWordDynArray a(200), b(200), empty;
  buffers.Give(a);
  buffers.Give(b);  // 800 bytes would pass the limit: freed instead
  buffers.Give(empty);
  EXPECT_EQ(buffers.KeptBytes(), 400u);
  EXPECT_TRUE(b.empty());

  // Taking into a plane of another size keeps that plane's storage in its place.
  TWordDynArray c(50);
  EXPECT_TRUE(buffers.Reuse(c, 200));
  EXPECT_EQ(buffers.KeptBytes(), 100u);
  buffers.Release();
  EXPECT_EQ(buffers.KeptBytes(), 0u);
  TWordDynArray d;
  EXPECT_FALSE(buffers.Reuse(d, 50));
}

}  // namespace
}  // namespace orbelin
