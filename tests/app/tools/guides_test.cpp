/*
 * Checks a guideline object through direct calls and, at the end, through messages. Horizontal and
 * vertical guides share one index range, horizontals first, while the two origin lines are
 * addressed by special indices and are not counted. Each test starts with a new, empty object that
 * the fixture retains in SetUp and releases in TearDown.
 */
#include "app/tools/guides.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "tests/app/tools/tools_test_support.h"

namespace {

class GuidesTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    guides = Retain(NewGuidelines());
  }
  void TearDown() override {
    Release(guides);
    ToolsTest::TearDown();
  }
  // Reads positions by shared index, so the result shows the stored order: horizontals, then
  // verticals.
  std::vector<double> Elements() {
    std::vector<double> out;
    for (int i = 0; i < GLHCount(guides) + GLVCount(guides); ++i) out.push_back(FixedToDouble(GLPosition(guides, i)));
    return out;
  }
  ObjRef guides = kNullObject;
};

XformRecord Move(double dx, double dy) {
  XformRecord m{};
  XformSetTranslate(m, U(dx), U(dy));
  return m;
}

// The guide at 300 is added after the vertical one at 50 yet lands before it, at index 2. Deleting
// index 9, past the end, changes nothing.
TEST_F(GuidesTest, AddAndDeleteKeepHorizontalGuidesFirst) {
  GLAdd(guides, U(100), true);
  GLAdd(guides, U(200), true);
  GLAdd(guides, U(50), false);
  GLAdd(guides, U(300), true);
  EXPECT_EQ(Elements(), (std::vector<double>{100, 200, 300, 50}));
  EXPECT_EQ(GLHCount(guides), 3);
  EXPECT_EQ(GLVCount(guides), 1);
  GLDelete(guides, 1);
  EXPECT_EQ(Elements(), (std::vector<double>{100, 300, 50}));
  EXPECT_EQ(GLHCount(guides), 2);
  GLDelete(guides, 9);
  EXPECT_EQ(Elements(), (std::vector<double>{100, 300, 50}));
  GLDelete(guides, 2);
  EXPECT_EQ(Elements(), (std::vector<double>{100, 300}));
  EXPECT_EQ(GLVCount(guides), 0);
  EXPECT_EQ(GLIndex(guides, 1), (FixedPoint{0, U(300)}));
  EXPECT_EQ(GLIndex(guides, kGuideBaseline), (FixedPoint{0, 0}));
}

// The vertical guide at 40 has index 1, after the single horizontal. A rectangle around the origin
// touches both origin lines, and the baseline wins.
TEST_F(GuidesTest, PickFindsStoredGuidesThenTheOriginLines) {
  GLAdd(guides, U(100), true);
  GLAdd(guides, U(40), false);
  struct Case {
    Rect r;
    std::optional<uint16_t> hit;
  };
  const Case cases[] = {
      {{U(500), U(98), U(505), U(102)}, 0},
      {{U(38), U(500), U(42), U(505)}, 1},
      {{U(500), U(-2), U(505), U(2)}, kGuideBaseline},
      {{U(-2), U(500), U(2), U(505)}, kGuideVerticalOrigin},
      {{U(-2), U(-2), U(2), U(2)}, kGuideBaseline},
      {{U(500), U(500), U(505), U(505)}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GLPick(guides, c.r), c.hit) << c.r.left;
}

// With tolerance 5, 102 goes to 103 (distance 1) rather than 100 (distance 2), while 108 is
// exactly 5 from 103 and stays put.
TEST_F(GuidesTest, SnapTakesTheNearestGuideStrictlyInsideTheTolerance) {
  GLAdd(guides, U(100), true);
  GLAdd(guides, U(103), true);
  GLAdd(guides, U(10), false);
  struct Case {
    double y;
    bool snapped;
    double to;
  };
  for (const Case c : {Case{102, true, 103}, Case{107, true, 103}, Case{108, false, 108}, Case{96, true, 100}}) {
    FixedPoint out{U(500), U(c.y)};
    EXPECT_EQ(GLSnap(guides, U(5), U(500), U(c.y), out), c.snapped) << c.y;
    EXPECT_EQ(out.y, U(c.to)) << c.y;
    EXPECT_EQ(out.x, U(500));
  }
  // Starting from zero, an x of 10 can only have come from the snap to the vertical guide.
  FixedPoint out{};
  EXPECT_TRUE(GLSnap(guides, U(5), U(12), U(500), out));
  EXPECT_EQ(out.x, U(10));
}

// Moving 120 by -120 lands on 0 and removes the guide. A move of (3, 10) applies only its y part
// to a horizontal guide, so 40 becomes 50.
TEST_F(GuidesTest, DraggingOntoTheOriginDeletesAndDraggingTheOriginLinesAdds) {
  GLAdd(guides, U(120), true);
  GLTransform(guides, 0, Move(0, -120));
  EXPECT_TRUE(Elements().empty());
  GLTransform(guides, kGuideBaseline, Move(0, 40));
  GLTransform(guides, kGuideVerticalOrigin, Move(25, 0));
  EXPECT_EQ(Elements(), (std::vector<double>{40, 25}));
  GLTransform(guides, 0, Move(3, 10));
  EXPECT_EQ(Elements(), (std::vector<double>{50, 25}));
}

TEST_F(GuidesTest, DrawingReportsTheLinesOrNothing) {
  SetViewScale(kFixedOne / 10);
  Rect area{};
  GLDraw(guides, area);
  EXPECT_EQ(area, kEmptyRect);
  GLAdd(guides, U(500), true);
  GLDraw(guides, area);
  // A horizontal guide reports a rectangle of zero height, spanning the full reach on both sides.
  EXPECT_EQ(area, (Rect{-kGuideReach, U(500), kGuideReach, U(500)}));
}

TEST_F(GuidesTest, MessagesReachTheSameBehaviour) {
  Send(guides, kMsgGLAdd, U(7), 1);
  EXPECT_EQ(Send(guides, kMsgGLHCount), 1);
  // Starts at 99 so that a 0 afterwards proves the pick wrote the index.
  uint16_t index = 99;
  Rect r{U(0), U(6), U(1), U(8)};
  EXPECT_EQ(Send(guides, kMsgGLPick, &r, &index), 1);
  EXPECT_EQ(index, 0);
}

}  // namespace
