// The screen paths' scratch made by the initialiser of class MPath: made once, with blocks of
// their sizes and the platform's null pen.
#include "ui/framework/canvas/path_scratch.h"

#include <gtest/gtest.h>

#include "winapi/gdi.h"

namespace ui::framework {
namespace {

TEST(PathScratch, MadeOnceWithItsBlocksAndTheNullPen) {
  MPathClassInit(kClassMPath);
  const PathScratch& s = ThePathScratch();
  ASSERT_NE(s.region_block, kNullObject);
  EXPECT_EQ(HandleSize(s.region_block), kRegionBlockSize);
  EXPECT_EQ(HandleData(s.region_block)[0], 0);
  EXPECT_EQ(HandleSize(s.large_block), kLargeScratchSize);
  EXPECT_EQ(HandleSize(s.small_block), kSmallScratchSize);
  EXPECT_EQ(s.data[0], HandleData(s.small_block));
  EXPECT_EQ(s.data[1], HandleData(s.large_block));
  EXPECT_EQ(s.null_pen, GetStockObject(NULL_PEN));
  const ObjRef first = s.region_block;
  MPathClassInit(kClassMPath);
  EXPECT_EQ(ThePathScratch().region_block, first) << "made once";
  ToolViewClassInit(kClassToolView);
}

}  // namespace
}  // namespace ui::framework
