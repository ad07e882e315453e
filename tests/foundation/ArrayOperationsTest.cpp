/*
 * Checks the free functions on integer and pointer arrays. Delete and Insert take positions that
 * count back from the end when negative and are cut or appended at the end when too large. IndexOf
 * takes its start position by the same rule, and AddUnique and SetCountSequence extend or rebuild
 * a list.
 */
#include <gtest/gtest.h>

#include "foundation/ArrayOperations.h"
#include "foundation/Types.h"

namespace orbelin {
namespace {

TEST(ArrayOperations, DeleteCountsBackAndCutsToTheEnd) {
  struct Case {
    int start;
    int n;
    int removed;
    TIntegers left;
  };
  // Each case starts from 0 to 3: -1 means index 3 and -4 index 0. A count running past the end
  // removes up to it, and a start at the end or a count of zero or less removes nothing. The
  // return is the number removed.
  const Case cases[] = {
      {-1, 5, 1, {0, 1, 2}},   {1, 2, 2, {0, 3}},        {1, 99, 3, {0}},       {4, 1, 0, {0, 1, 2, 3}},
      {0, 0, 0, {0, 1, 2, 3}}, {2, -1, 0, {0, 1, 2, 3}}, {-4, 1, 1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    TIntegers items;
    SetCountSequence(items, 4);
    EXPECT_EQ(Delete(items, c.start, c.n), c.removed) << c.start << "," << c.n;
    EXPECT_EQ(items, c.left) << c.start << "," << c.n;
  }
}

TEST(ArrayOperations, InsertCountsBackAndAppendsBeyondTheEnd) {
  struct Case {
    int index;
    int at;
    TIntegers after;
  };
  // The return is where the value landed: past the end it is appended at 3, and -1 inserts before
  // the last item, at 2.
  const Case cases[] = {
      {10, 3, {0, 1, 2, 9}},
      {3, 3, {0, 1, 2, 9}},
      {0, 0, {9, 0, 1, 2}},
      {-1, 2, {0, 1, 9, 2}},
  };
  for (const Case& c : cases) {
    TIntegers items{0, 1, 2};
    EXPECT_EQ(Insert(items, c.index, 9), c.at) << c.index;
    EXPECT_EQ(items, c.after) << c.index;
  }
}

TEST(ArrayOperations, IndexOfFromAndAddUnique) {
  const TIntegers items{7, 8, 7, 9};
  EXPECT_EQ(IndexOf(items, 7), 0);
  EXPECT_EQ(IndexOf(items, 7, 1), 2);
  EXPECT_EQ(IndexOf(items, 7, -1), -1);  // the last element only
  EXPECT_EQ(IndexOf(items, 9, -1), 3);
  // A start of -3 means index 1.
  EXPECT_EQ(IndexOf(items, 8, -3), 1);
  EXPECT_EQ(IndexOf(items, 7, 4), -1);

  int a = 0, b = 0;
  TObjects<int> objects;
  EXPECT_EQ(AddUnique(objects, &a), 0);
  EXPECT_EQ(AddUnique(objects, &b), 1);
  // A pointer already held returns its first index and is not added twice.
  EXPECT_EQ(AddUnique(objects, &a), 0);
  EXPECT_EQ(objects.size(), 2u);

  TIntegers sequence{5, 5};
  // The old items are replaced rather than extended, giving 0 to 4.
  SetCountSequence(sequence, 5);
  EXPECT_EQ(sequence, (TIntegers{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace orbelin
