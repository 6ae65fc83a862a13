// The shape tools: the exact point runs of the rounded rectangle, the ellipse and the six arc
// kinds, the drag rules of Shift and Alt, the arc type's palette cycle and setup items, and
// drags through the tool messages into the edit tests' glyph (one undoable command, the new
// contour deselected, a click making nothing).
#include "app/tools/shape_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/tools/shape_paths.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/app/tools/editing_tools_fixture.h"

namespace {

using namespace app::tools;

// One element of a walked path: 'M', 'L', 'C' (three points) or 'Z'.
struct Element {
  char op;
  std::vector<FixedPoint> points;
};

std::vector<Element> Walk(ObjRef path) {
  std::vector<Element> out;
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.user = &out;
  c.moveto = [](Fixed x, Fixed y, PathWalkContext& w) {
    static_cast<std::vector<Element>*>(w.user)->push_back({'M', {{x, y}}});
  };
  c.lineto = [](Fixed x, Fixed y, PathWalkContext& w) {
    static_cast<std::vector<Element>*>(w.user)->push_back({'L', {{x, y}}});
  };
  c.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& w) {
    static_cast<std::vector<Element>*>(w.user)->push_back({'C', {{x1, y1}, {x2, y2}, {x3, y3}}});
  };
  c.closepath = [](PathWalkContext& w) { static_cast<std::vector<Element>*>(w.user)->push_back({'Z', {}}); };
  PathForAll(path, c);
  return out;
}

// The elements as text in whole units ("M 10 60 L 90 60 C ..."), control points rounded to
// 1/100 unit.
std::string Text(const std::vector<Element>& elements) {
  std::string s;
  char buf[48];
  for (const Element& e : elements) {
    if (!s.empty()) s += ' ';
    s += e.op;
    for (const FixedPoint& p : e.points) {
      std::snprintf(buf, sizeof buf, " %g %g", std::round(FixedToDouble(p.x) * 100) / 100,
                    std::round(FixedToDouble(p.y) * 100) / 100);
      s += buf;
    }
  }
  return s;
}

std::string ShapeText(ObjRef path) {
  const std::string s = Text(Walk(path));
  SendFree(path);
  return s;
}

TEST(ShapePaths, RoundedRectanglesRunClockwiseFromTheTopEdgeWithTheRadiusClamped) {
  struct Case {
    double x0, y0, x1, y1, r;
    const char* expected;
  };
  const Case cases[] = {
      // Radius 0: four straight sides from the top left corner.
      {0, 0, 100, 60, 0, "M 0 60 L 100 60 L 100 0 L 0 0 L 0 60 Z"},
      // Radius 10: the corner controls 36194/65536 of the radius from the corner's ends.
      {0, 0, 100, 60, 10,
       "M 10 60 L 90 60 C 95.52 60 100 55.52 100 50 L 100 10 C 100 4.48 95.52 0 90 0 L 10 0 "
       "C 4.48 0 0 4.48 0 10 L 0 50 C 0 55.52 4.48 60 10 60 Z"},
      // A radius beyond half of each side: a circle of four corner arcs, no straight sides.
      {0, 0, 100, 100, 80,
       "M 50 100 C 77.61 100 100 77.61 100 50 C 100 22.39 77.61 0 50 0 C 22.39 0 0 22.39 0 50 "
       "C 0 77.61 22.39 100 50 100 Z"},
      // Clamped on the short side only, so the corners turn elliptical; the drag's corners may
      // come in any order.
      {100, 40, 0, 0, 30,
       "M 30 40 L 70 40 C 86.57 40 100 31.05 100 20 C 100 8.95 86.57 0 70 0 L 30 0 C 13.43 0 0 8.95 0 20 "
       "C 0 31.05 13.43 40 30 40 Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeText(RoundRectShapePath({U(c.x0), U(c.y0)}, {U(c.x1), U(c.y1)}, U(c.r))), c.expected)
        << c.x0 << "," << c.y0 << " " << c.r;
  }
}

TEST(ShapePaths, TheEllipseIsFourQuarterCurvesFromTheLeftExtremeWithinAThreeHundredthPercent) {
  const ObjRef path = OvalShapePath({U(0), U(0)}, {U(200), U(100)});
  const std::vector<Element> e = Walk(path);
  SendFree(path);
  EXPECT_EQ(Text(e),
            "M 0 50 C 0 77.61 44.77 100 100 100 C 155.23 100 200 77.61 200 50 C 200 22.39 155.23 0 100 0 "
            "C 44.77 0 0 22.39 0 50 Z");
  // Sampled along each quarter, the points stay on the ellipse within 0.03 % of its radius.
  double worst = 0;
  FixedPoint from = e[0].points[0];
  for (size_t i = 1; i < 5; ++i) {
    const auto& q = e[i].points;
    for (double t = 0; t <= 1.0; t += 1.0 / 64) {
      const double u = 1 - t;
      auto at = [&](Fixed a0, Fixed a1, Fixed a2, Fixed a3) {
        return u * u * u * FixedToDouble(a0) + 3 * u * u * t * FixedToDouble(a1) + 3 * u * t * t * FixedToDouble(a2) +
               t * t * t * FixedToDouble(a3);
      };
      const double x = (at(from.x, q[0].x, q[1].x, q[2].x) - 100) / 100;
      const double y = (at(from.y, q[0].y, q[1].y, q[2].y) - 50) / 50;
      worst = std::max(worst, std::fabs(std::hypot(x, y) - 1));
    }
    from = q[2];
  }
  EXPECT_LT(worst, 0.0003);
}

TEST(ShapePaths, TheSixArcKindsCloseThroughTheCentreTheCornerOrNotAtAll) {
  struct Case {
    uint32_t kind;
    const char* expected;
  };
  const Case cases[] = {
      {0, "M 0 0 C 0 55.23 44.77 100 100 100 L 100 0 Z"},
      {kArcOpen, "M 0 0 C 0 55.23 44.77 100 100 100"},
      {kArcFlipped, "M 100 100 C 100 44.77 55.23 0 0 0 L 0 100 Z"},
      {kArcFlipped | kArcOpen, "M 100 100 C 100 44.77 55.23 0 0 0"},
      {kArcConcave, "M 0 0 C 0 55.23 44.77 100 100 100 L 0 100 Z"},
      {kArcConcave | kArcOpen, "M 0 0 C 0 55.23 44.77 100 100 100 L 0 100 Z"},
      {kArcConcave | kArcFlipped, "M 100 100 C 100 44.77 55.23 0 0 0 L 100 0 Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeText(ArcShapePath({0, 0}, {U(100), U(100)}, c.kind)), c.expected) << c.kind;
  }
  // Space on a stored open arc closes it; Caps Lock makes any kind concave; Alt flips.
  EXPECT_EQ(ArcKindForDrag(kArcOpen, kToolSpace), 0u);
  EXPECT_EQ(ArcKindForDrag(kArcOpen, kToolCapsLock), kArcOpen | kArcConcave);
  EXPECT_EQ(ArcKindForDrag(0, kToolAlt), kArcFlipped);
}

TEST(ArcType, ThePaletteCyclesTheSixKindsAndTheSetupItemsMapBothWays) {
  uint32_t t = 0;
  std::vector<uint32_t> cycle{t};
  for (int i = 0; i < 6; ++i) cycle.push_back(t = NextArcType(t));
  EXPECT_EQ(cycle, (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 0}));
  EXPECT_EQ(NextArcType(5), 6u);
  EXPECT_EQ(NextArcType(7), 0u);
  const struct {
    uint32_t type;
    int32_t display;
    int16_t item;
  } rows[] = {{0, 141, 1005}, {1, 145, 1007}, {2, 142, 1006}, {3, 146, 1008},
              {4, 143, 1009}, {5, 143, 1009}, {6, 144, 1010}, {7, 144, 1010}};
  for (const auto& r : rows) {
    EXPECT_EQ(ArcTypeDisplayID(r.type), r.display) << r.type;
    EXPECT_EQ(ArcRadioItemFromType(r.type), r.item) << r.type;
    EXPECT_EQ(ArcTypeFromRadioItem(r.item), r.type & ~((r.type & kArcConcave) ? kArcOpen : 0)) << r.type;
  }
}

class ShapeToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    UseTestPrefBlocks();
    SelectTheGlyph();
    SetToolModifierSource([this] { return modifiers_; });
  }
  void TearDown() override {
    for (ObjRef t : tools_) SendFree(t);
    EditingToolsTest::TearDown();
  }
  ObjRef Tool(ClassId cls, uint32_t flags = 0) {
    const ObjRef t = NewTool(cls, kNullObject);
    if (flags != 0) ToolSetFlags(t, flags);
    tools_.push_back(t);
    return t;
  }
  // Begins and moves; answers the start and current points the tool settled on.
  std::pair<FixedPoint, FixedPoint> Track(ObjRef tool, double x0, double y0, double x1, double y1) {
    Send(tool, kMsgToolBegin, U(x0), U(y0), manager_, 1);
    Send(tool, kMsgToolMoved, U(x1), U(y1), manager_);
    const ToolPoints p = GetToolPoints(tool);
    return {p.start, p.current};
  }
  void Drag(ObjRef tool, double x0, double y0, double x1, double y1) {
    Send(tool, kMsgToolBegin, U(x0), U(y0), manager_, 1);
    if (x0 != x1 || y0 != y1) Send(tool, kMsgToolMoved, U(x1), U(y1), manager_);
    Send(tool, kMsgToolEnd, manager_);
  }
  int16_t LastCommandNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  }
  ObjRef Outline() { return TagObject(glyph.character, kTagPath); }
  ObjRef LastContour() {
    const ObjRef list = CompPathList(Outline());
    return MListAt(list, MListSize(list) - 1);
  }
  uint32_t modifiers_ = 0;
  std::vector<ObjRef> tools_;
};

TEST_F(ShapeToolTest, ShiftAndAltConstrainTheDragAsEachToolAsks) {
  struct Case {
    ClassId cls;
    uint32_t flags, modifiers;
    double x1, y1;
    FixedPoint start, end;
  };
  const Case cases[] = {
      // Lines: 15 degrees snaps to the horizontal, 30 degrees to the diagonal.
      {kClassLineTool, 0, kToolShift, 100, 26.8, {U(10), U(10)}, {U(110), U(10)}},
      {kClassLineTool, 0, kToolShift, 100, 57.7, {U(10), U(10)}, {U(110), U(110)}},
      // Squares follow the larger distance; straight up grows to the right.
      {kClassRCRectTool, 0, kToolShift, 40, -70, {U(10), U(10)}, {U(80), U(-60)}},
      {kClassOvalTool, 0, kToolShift, 0, 50, {U(10), U(10)}, {U(60), U(60)}},
      // Alt: from the centre for the rectangle; the arc's Alt leaves the drag alone.
      {kClassRCRectTool, 0, kToolAlt, 30, 20, {U(-20), U(-10)}, {U(40), U(30)}},
      {kClassArcTool, kToolArcFlag, kToolAlt, 30, 20, {U(10), U(10)}, {U(40), U(30)}},
  };
  for (const Case& c : cases) {
    modifiers_ = c.modifiers;
    const auto [s, e] = Track(Tool(c.cls, c.flags), 10, 10, 10 + c.x1, 10 + c.y1);
    EXPECT_EQ(s, c.start) << c.cls << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(e, c.end) << c.cls << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(ShapeToolTest, ADragAddsTheShapeDeselectedAsOneUndoableCommandAndAClickNothing) {
  const ObjRef before = Outline();
  const int32_t contours = MListSize(CompPathList(before));
  const ObjRef rect = Tool(kClassRCRectTool);
  Drag(rect, 500, 500, 500, 500);
  EXPECT_EQ(LastCommandNumber(), -1);
  EXPECT_EQ(Outline(), before);

  TestPrefWord(kPrefCornerRadius) = U(10);
  Drag(rect, 500, 560, 600, 500);
  EXPECT_EQ(LastCommandNumber(), kAddShapeCommandNumber);
  ASSERT_EQ(MListSize(CompPathList(Outline())), contours + 1);
  const ObjRef added = LastContour();
  EXPECT_TRUE(PathIsClosed(added));
  // The clean-up dropped the repeated start point: four corners of three points each.
  EXPECT_EQ(PathCountTriples(added), 8);
  for (int32_t i = 0; i < PathCountTriples(added); ++i) {
    PathTriple t{};
    PathGetTriple(added, i, t);
    EXPECT_EQ(t.on.flags & 1, 0) << i;
  }
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Outline(), before);
  EXPECT_EQ(MListSize(CompPathList(Outline())), contours);
}

TEST_F(ShapeToolTest, TheArcTakesItsStoredTypeAtEachDragAndTheToggleStoresTheNext) {
  const ObjRef arc = Tool(kClassArcTool, kToolArcFlag);
  TestPrefWord(kPrefArcType) = 1;
  EXPECT_EQ(Send(arc, kMsgToolGetDisplayID), 145);
  Drag(arc, 0, 0, 100, 100);
  EXPECT_FALSE(PathIsClosed(LastContour()));
  EXPECT_EQ(Send(arc, kMsgToolToggleParms), 2);
  EXPECT_EQ(TestPrefWord(kPrefArcType), 2);
  modifiers_ = kToolSpace;  // opens the flipped convex arc for this drag
  Drag(arc, 0, 0, 100, 100);
  EXPECT_FALSE(PathIsClosed(LastContour()));
  modifiers_ = 0;
  Drag(arc, 0, 0, 100, 100);
  EXPECT_TRUE(PathIsClosed(LastContour()));
}

// The rubber band reports the area it drew for the view to erase: the drag's rectangle, the
// line's grown by a device pixel (three with the centre mark), at one pixel per unit.
TEST_F(ShapeToolTest, TheRubberBandReportsTheAreaItCovers) {
  SetViewScale(1 << 16);
  const struct {
    ClassId cls;
    uint32_t flags, modifiers;
    Rect bounds;
  } rows[] = {{kClassLineTool, 0, 0, {U(9), U(9), U(61), U(41)}},
              {kClassLineTool, 0, kToolAlt, {U(-43), U(-23), U(63), U(43)}},
              {kClassRCRectTool, 0, 0, {U(10), U(10), U(60), U(40)}},
              {kClassOvalTool, 0, 0, {U(10), U(10), U(60), U(40)}},
              {kClassArcTool, kToolArcFlag, 0, {U(10), U(10), U(60), U(40)}}};
  for (const auto& r : rows) {
    modifiers_ = r.modifiers;
    const ObjRef tool = Tool(r.cls, r.flags);
    Track(tool, 10, 10, 60, 40);
    Rect bounds{};
    Send(tool, kMsgToolGrafFeedback, manager_, 0, &bounds);
    EXPECT_EQ(bounds, r.bounds) << r.cls << " " << r.modifiers;
  }
}

TEST_F(ShapeToolTest, WithoutAnEditedCharacterTheDragFailsAndChangesNothing) {
  app::facts::AAStoreFact(app_, app::facts::FactName(app::facts::Fact::kCharSelection), kNullObject);
  const ObjRef before = Outline();
  const ObjRef oval = Tool(kClassOvalTool);
  bool failed = false;
  TryWithFrame([&] { Drag(oval, 0, 0, 50, 50); }, [&](int16_t, int32_t) { failed = true; });
  EXPECT_TRUE(failed);
  EXPECT_EQ(Outline(), before);
  EXPECT_EQ(LastCommandNumber(), -1);
}

}  // namespace
