#include <gtest/gtest.h>

#include "model/edit/selection_info.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

class SelectionInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { glyph.Build(); }
  void TearDown() override { glyph.Free(); }
  Glyph glyph;
};

TEST_F(SelectionInfoTest, NothingSelectedLeavesEveryRectangleEmpty) {
  SelectionInfo info;
  EXPECT_EQ(SelectionGetInfo(glyph.character, &info, kCountPoints), 0);
  EXPECT_EQ(info.points.left, U(32767));
  EXPECT_EQ(info.points.right, U(-32767));
  EXPECT_EQ(info.points_rect, &info.points);
  EXPECT_EQ(info.all.left, U(32767));
}

TEST_F(SelectionInfoTest, CountsAndBoundsFollowTheKindsAskedFor) {
  Select(glyph.character, {1, 5});
  Send(Component(glyph.character), kMsgSetUserPathFlags, 1);
  struct Case {
    uint32_t which;
    int total, points, components;
  };
  for (const Case& c : {Case{kCountPoints, 2, 2, 0}, Case{kCountComponents, 1, 0, 1},
                        Case{kCountEverything, 3, 2, 1}}) {
    SCOPED_TRACE(c.which);
    SelectionInfo info;
    EXPECT_EQ(SelectionGetInfo(glyph.character, &info, c.which), c.total);
    EXPECT_EQ(SelectionGetInfo(glyph.character, nullptr, c.which), c.total);
    EXPECT_EQ(info.points_selected, c.points);
    EXPECT_EQ(info.components_selected, c.components);
    if (c.points != 0) {
      EXPECT_EQ(info.last_point_index, 5);
      EXPECT_TRUE(info.last_point_flags & kPointSelected);
      // The two selected points (300,100) and (600,100) bound the points' rectangle.
      EXPECT_EQ(info.points.left, U(300));
      EXPECT_EQ(info.points.right, U(600));
      EXPECT_EQ(info.points.top, U(100));
      EXPECT_EQ(info.points.bottom, U(100));
    } else {
      EXPECT_EQ(info.points.left, U(32767));
    }
    if (c.components != 0) {
      EXPECT_EQ(info.last_component, 2);
      EXPECT_EQ(info.components.left, U(700));
      EXPECT_EQ(info.components.right, U(800));
    }
  }
  SelectionInfo all;
  SelectionGetInfo(glyph.character, &all, kCountEverything);
  EXPECT_EQ(all.all.left, U(300));
  EXPECT_EQ(all.all.right, U(800));
  EXPECT_EQ(all.all.top, U(0));
  EXPECT_EQ(all.all.bottom, U(100));
}

}  // namespace
