/*
 * Checks how a point list's capacity grows and shrinks. One test steps the bare capacity
 * calculation and then forces a growth at the limit, which must throw and leave the list as it
 * was. The other fills a list through several growths and closes the run. Setup comes before the
 * first Add, and Free ends the list's use.
 */
#include <gtest/gtest.h>

#include "fontlib/outline/point_list.h"
#include "fontlib/outline/library_error.h"

namespace fontlib {
namespace {

// 536870800 + 256 would pass the limit, so the result is cut to 536870911; from the limit upwards
// the answer is -1.
TEST(PointList, GrowsBy256UpToItsLimit) {
  EXPECT_EQ(POINTLIST::Limit(), 536870911);
  struct Case {
    int32_t from;
    int64_t to;
  } cases[] = {{0, 256}, {256, 512}, {536870800, 536870911}, {536870911, -1}, {INT32_MAX, -1}};
  for (const Case& c : cases) EXPECT_EQ(POINTLIST::GrownCapacity(c.from), c.to) << c.from;

  POINTLIST full;
  full.capacity = POINTLIST::Limit();
  try {
    full.Grow();
    FAIL() << "a list at its limit grew";
  } catch (const LibraryError& e) {
    EXPECT_EQ(e.code, kRunErrorTooLong);
  }
  EXPECT_EQ(full.data, nullptr);  // nothing was allocated
  EXPECT_EQ(full.capacity, POINTLIST::Limit());
}

TEST(PointList, ClosingARunKeepsOnePointAndShrinksTo256) {
  POINTLIST list;
  list.Setup();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.capacity, 256);
  ASSERT_NE(list.data, nullptr);
  // Setup gave 256 entries, so three growths (512, 768, 1024) make room for 1000 points.
  for (int i = 0; i < 1000; ++i) list.Add(POINT(i, -i));
  EXPECT_EQ(list.capacity, 1024);
  EXPECT_EQ(list.count, 1000);
  EXPECT_TRUE(list.data[999].IsEqual(POINT(999, -999)));
  list.CloseRun();
  EXPECT_EQ(list.capacity, 256);
  EXPECT_EQ(list.count, 1);
  // The survivor is the first point added, not the last, (999, -999).
  EXPECT_TRUE(list.data[0].IsEqual(POINT(0, 0)));

  // A list that never grew keeps its block; an empty one stays empty.
  POINT* block = list.data;
  list.CloseRun();
  EXPECT_EQ(list.data, block);
  list.count = 0;
  list.CloseRun();
  EXPECT_EQ(list.count, 0);
  list.Free();
}

}  // namespace
}  // namespace fontlib
