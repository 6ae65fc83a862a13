// The polygon and star tool: the depth of automatic stars, the unit shapes, the direction and
// its snapping as the pointer moves, and drags into the edit tests' glyph (one undoable command;
// a click makes nothing and keeps no unit path).
#include "app/tools/ngon_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/app/tools/editing_tools_fixture.h"

namespace {

using namespace app::tools;

// Checks the polygon and star tool from its arithmetic up to finished drags. StarInnerRatio and
// NGonUnitPath are called directly; the fixture then stores settings in test preference blocks
// with Use, starts a drag with Track and leaves the closing kMsgToolEnd to each test, so the tool
// can be inspected in mid-drag. OnCurve reduces a path to its vertices for comparison with
// positions worked out by hand.
std::vector<std::pair<double, double>> OnCurve(ObjRef path) {
  std::vector<std::pair<double, double>> out;
  for (int32_t i = 0; i < PathCountTriples(path); ++i) {
    PathTriple t{};
    PathGetTriple(path, i, t);
    out.push_back({FixedToDouble(t.on.x), FixedToDouble(t.on.y)});
  }
  return out;
}

TEST(StarInnerRatio, AutomaticStarsTakeTheRegularDepthAndManualOnesAreClamped) {
  // The regular depth is cos(2π/n) / cos(π/n): 0.309 / 0.809 = 0.382 for five points and 0.5 /
  // 0.866 = 0.577 for six. With three or four points that formula gives no positive depth, and the
  // five-point value is expected instead.
  const struct {
    bool automatic;
    double ratio;
    int count;
    double expected;
  } rows[] = {{true, 0, 5, 0.382}, {true, 0, 6, 0.577}, {true, 0, 3, 0.382}, {true, 0, 4, 0.382},
              {false, 0.5, 5, 0.5},  {false, 1.5, 5, 1.0},  {false, -0.2, 5, 0.0}};
  for (const auto& r : rows) {
    EXPECT_NEAR(FixedToDouble(StarInnerRatio(r.automatic, U(r.ratio), r.count)), r.expected, 0.002)
        << r.automatic << " " << r.ratio << " " << r.count;
  }
}

TEST(NGonUnitPath, ATriangleStartsAtTheTopAndRunsClockwise) {
  const ObjRef path = NGonUnitPath({false, 3, false, 0});
  const auto points = OnCurve(path);
  // The points are already copied, so the path can go before an assertion has the chance to leave
  // the test.
  SendFree(path);
  ASSERT_EQ(points.size(), 3u);
  // From the top at 90 degrees, clockwise steps of 120 lead to -30 and then -150 degrees, with y
  // pointing up.
  const double expected[3][2] = {{0, 1}, {std::sqrt(3) / 2, -0.5}, {-std::sqrt(3) / 2, -0.5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[i].first, expected[i][0], 0.001) << i;
    EXPECT_NEAR(points[i].second, expected[i][1], 0.001) << i;
  }
  const ObjRef star = NGonUnitPath({true, 5, false, U(1.0)});
  EXPECT_EQ(PathCountTriples(star), 10) << "a depth of 1 puts all ten vertices on one circle";
  for (const auto& [x, y] : OnCurve(star)) EXPECT_NEAR(std::hypot(x, y), 1.0, 0.001);
  SendFree(star);
}

class NGonToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    UseTestPrefBlocks();
    SelectTheGlyph();
    // The source reads the member at each call, so a test changes the keys held just by assigning
    // modifiers_ before it tracks.
    SetToolModifierSource([this] { return modifiers_; });
    tool_ = NewTool(kClassNGonTool, kNullObject);
  }
  void TearDown() override {
    SendFree(tool_);
    EditingToolsTest::TearDown();
  }
  void Use(NGonSettings s) { NGonSettingsSync(TestPrefBlock(kPrefMultigon), s, true); }
  // Equal start and end points send no move, which makes the gesture a click. The caller must send
  // kMsgToolEnd to finish it.
  void Track(double x0, double y0, double x1, double y1) {
    Send(tool_, kMsgToolBegin, U(x0), U(y0), manager_, 1);
    if (x0 != x1 || y0 != y1) Send(tool_, kMsgToolMoved, U(x1), U(y1), manager_);
  }
  // Takes the last entry of the outline's list, so it relies on a finished drag appending its
  // shape.
  ObjRef Added() {
    const ObjRef list = CompPathList(TagObject(glyph.character, kTagPath));
    return MListAt(list, MListSize(list) - 1);
  }
  int16_t LastCommandNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  }
  uint32_t modifiers_ = 0;
  ObjRef tool_ = kNullObject;
};

TEST_F(NGonToolTest, ASquareFollowsTheDragAndShiftSnapsItsDirection) {
  Use({false, 4, false, 0});
  // The first vertex lands under the pointer, with the start as centre. With Shift the direction
  // snaps in steps of 90 / 4 = 22.5 degrees while the length stays: (100, 10) at 5.7 degrees goes
  // to 0, and (100, 50) at 26.6 degrees goes to 22.5 with radius 111.8.
  const struct {
    double dx, dy;
    uint32_t modifiers;
    double vx, vy;  // where the first vertex lands
  } rows[] = {{0, 100, 0, 500, 600}, {100, 0, 0, 600, 500}, {100, 10, kToolShift, 600, 500},
              {100, 50, kToolShift, 500 + 100 * std::cos(M_PI / 8) * 1.118, 500 + 100 * std::sin(M_PI / 8) * 1.118}};
  for (const auto& r : rows) {
    modifiers_ = r.modifiers;
    Track(500, 500, 500 + r.dx, 500 + r.dy);
    Send(tool_, kMsgToolEnd, manager_);
    const auto points = OnCurve(Added());
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[0].first, r.vx, 0.6) << r.dx << "," << r.dy;
    EXPECT_NEAR(points[0].second, r.vy, 0.6) << r.dx << "," << r.dy;
  }
  EXPECT_EQ(LastCommandNumber(), 1003);
}

TEST_F(NGonToolTest, TheSnapStepIsAQuarterTurnOverTheCount) {
  const struct {
    NGonSettings s;
    double step;
  } rows[] = {{{false, 5, false, 0}, 18}, {{true, 8, false, U(0.35)}, 11.25}};
  for (const auto& r : rows) {
    Use(r.s);
    modifiers_ = kToolShift;
    // 30 degrees off the x axis snaps to the nearest multiple of the step.
    Track(0, 0, 100 * std::cos(M_PI / 6), 100 * std::sin(M_PI / 6));
    // Read before the release, while the drag is still running. Rotation 0 has the first vertex at
    // the top, hence the 90 taken off: a step of 18 snaps 30 to 36 and gives -54, a step of 11.25
    // snaps it to 33.75 and gives -56.25.
    const double rotation = FixedToDouble(LoadInstanceI32(tool_, 72));
    const double snapped = std::round(30 / r.step) * r.step;
    EXPECT_NEAR(rotation, snapped - 90, 0.01) << r.step;
    Send(tool_, kMsgToolEnd, manager_);
  }
}

TEST_F(NGonToolTest, AClickMakesNothingAndLetsTheUnitPathGo) {
  Use({true, 5, true, 0});
  Track(100, 100, 100, 100);
  // The press alone must already have built the unit path; otherwise the zero after the release
  // would prove nothing.
  ASSERT_NE(LoadInstanceI32(tool_, 48), 0);
  Send(tool_, kMsgToolEnd, manager_);
  EXPECT_EQ(LoadInstanceI32(tool_, 48), 0);
  EXPECT_EQ(LastCommandNumber(), -1);
}

}  // namespace
