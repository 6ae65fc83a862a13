// The glyph side of an editing view: extents, selection, highlight, hit tests, markers,
// moving the selection and snapping.
#include <gtest/gtest.h>

#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/view_context.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {

// Holds the library options for one scope: the destructor runs on every way out of a test, so a
// changed option does not reach the next test, even after a fatal assertion.
struct ViewOptions {
  ViewOptions() { CreateLibraryOptions(); }
  ~ViewOptions() { DestroyLibraryOptions(); }
};

// Changes only the kNodeSelected bit and keeps the node's other flags. The cast is there because |
// and & ~ on a uint16_t give an int.
void Select(CONTOUR& c, int32_t i, bool on = true) {
  NODE* n = c.GetNode(i);
  n->SetFlags(static_cast<uint16_t>(on ? n->Flags() | kNodeSelected : n->Flags() & ~kNodeSelected));
}

// move (0,0), cubic to (100,0) with controls (20,50) (80,50), line (100,100).
void AddCurvePath(CONTOUR& c) {
  AddNode(c, kNodeMove, 0, 0);
  NODE_BUFFER cubic;
  cubic.SetFlags(kNodeCubic);
  // The last argument picks the point within the node: 0 is the curve's end, 1 the handle leaving
  // the previous node, 2 the handle arriving at the end. Tests below read the same numbers back as
  // part.
  cubic.SetPoint(1, SHORTPOINT(100, 0), 0, 0);
  cubic.SetPoint(1, SHORTPOINT(20, 50), 0, 1);
  cubic.SetPoint(1, SHORTPOINT(80, 50), 0, 2);
  c.AppendNode(cubic);
  AddNode(c, kNodeLine, 100, 100);
}

// The third argument of SelectInBox tells whether the present selection is kept, the fourth only
// asks whether a call would change anything. The node indexes run round the rectangle: 0 (0,0), 1
// (100,0), 2 (100,100), 3 (0,100).
TEST(ViewSelection, SelectInBoxModes) {
  GLYPH g;
  AddRectangle(g, 0, 0, 100, 100);
  Select(g, 2);
  VIEW_CONTEXT view;
  const BOX around(-5, -5, 5, 5);  // holds node 0 only
  EXPECT_EQ(view.SelectInBox(&g, around, 0, 1), 1);
  EXPECT_TRUE(g.GetNode(2)->IsSelected());
  EXPECT_FALSE(g.GetNode(0)->IsSelected());  // test only: nothing changed
  // Keeping the selection, an empty box would change nothing, so the answer is 0. The next call
  // would replace the selection and so clear node 2, hence 1.
  EXPECT_EQ(view.SelectInBox(&g, BOX(500, 500, 600, 600), 1, 1), 0);
  EXPECT_EQ(view.SelectInBox(&g, BOX(500, 500, 600, 600), 0, 1), 1);  // something is selected
  EXPECT_EQ(view.SelectInBox(&g, around, 0, 0), 1);
  EXPECT_TRUE(g.GetNode(0)->IsSelected());
  EXPECT_FALSE(g.GetNode(2)->IsSelected());
  EXPECT_TRUE(view.GetBox().Contains(SHORTPOINT(0, 0)));
  // The path is named by one of its nodes. Each node's state flips on its own: node 0, selected by
  // the box, goes off while node 3 comes on.
  view.TogglePath(&g, 1);
  EXPECT_FALSE(g.GetNode(0)->IsSelected());
  EXPECT_TRUE(g.GetNode(3)->IsSelected());
  view.DeselectPath(&g, 3);
  EXPECT_FALSE(g.HasSelection());
}

// A cubic's handles count only when the node it starts from is selected too. With node 1 alone the
// box stops at the end point's y of 0. With node 0 added it reaches 50, the height of the handles,
// not the 37.5 the curve itself reaches.
TEST(ViewSelection, ExtentOfACubicWithoutItsPreviousNodeIsItsEndOnly) {
  GLYPH g;
  AddCurvePath(g);
  Select(g, 1);
  VIEW_CONTEXT view;
  BOX box = view.SelectionExtent(g);
  EXPECT_EQ(box.max.y, 0);
  Select(g, 0);
  box = view.SelectionExtent(g);
  EXPECT_EQ(box.max.y, 50);
}

TEST(ViewHitTests, AnchorsNamedPointsCaretsAndMetrics) {
  GLYPH g;
  g.advances[0] = SHORTPOINT(500, 0);
  g.layout = new GLYPH_LAYOUT();
  OT_LIST_RECORD* anchor = g.layout->anchors.At(0);
  anchor->Init();
  // Every position is filled, so the test does not depend on which master the view reads.
  for (POINT& p : anchor->positions) p = POINT(100, 100);
  NAMED_POINT named;
  named.Init();
  for (POINT& p : named.positions) p = POINT(200, 200);
  g.namedPoints.Append(&named, 1);
  OT_VALUE_RECORD caret;
  caret.Init();
  caret.value = 250;
  g.layout->carets.Append(&caret, 1);
  VIEW_CONTEXT view;
  EXPECT_EQ(g.HitTestAnchors(view, 3, POINT(104, 104)), -1);  // layout not shown
  view.flags = kViewLayout | kViewGuides | kViewMetricLines;
  EXPECT_EQ(g.HitTestAnchors(view, 3, POINT(104, 104)), 0);   // 3 * 3 / 2 = 4
  EXPECT_EQ(g.HitTestAnchors(view, 3, POINT(105, 100)), -1);
  EXPECT_EQ(g.HitTestNamedPoints(view, POINT(204, 196)), 0);  // always within 4
  EXPECT_EQ(g.HitTestNamedPoints(view, POINT(205, 200)), -1);
  // A caret is a vertical line, so the y of 999 does not matter. 252 is exactly 2 from 250 and
  // still hits; 253 misses.
  EXPECT_EQ(g.HitTestCarets(view, 2, POINT(252, 999)), 0);
  EXPECT_EQ(g.HitTestCarets(view, 2, POINT(253, 999)), -1);
  // The result is a set of bits, not an index: 498 is within 2 of the advance at 500 and sets one
  // bit, while (1,1) is close to both axes and sets two.
  EXPECT_EQ(g.HitTestMetrics(view, 2, POINT(498, 50), 0), 2u);
  EXPECT_EQ(g.HitTestMetrics(view, 2, POINT(1, 1), 0), 1u | 4u);
  EXPECT_EQ(g.HitTestMetrics(view, 2, POINT(300, 1), 1), 8u | 0x10u);  // no vertical metrics
}

// The argument after the point is a mask: 1 tests nodes, 2 tests lines and curves, 4 limits the
// test to selected ones. The last argument is a node to leave out, or -1.
TEST(GlyphHitTest, TolerancesSelectionAndLineFeet) {
  GLYPH g;
  AddRectangle(g, 0, 0, 100, 100);
  VIEW_CONTEXT view;
  view.flags = 1;  // unselected nodes may be hit
  int32_t part = 0;
  double t = 0;
  // Tolerance is measured per axis: (103,103) is 3 away in x and in y and hits, though the
  // straight distance is about 4.2.
  EXPECT_EQ(g.HitTest(view, 3, POINT(103, 103), 1, &part, &t, -1), 2);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(g.HitTest(view, 3, POINT(104, 103), 1, &part, &t, -1), -1);
  EXPECT_EQ(g.HitTest(view, 3, POINT(103, 103), 1, &part, &t, 2), -1);  // skipped node
  // A segment belongs to the node it ends at. The foot of (50,2) on the line from (0,0) to (100,0)
  // is (50,0), halfway along, so t is 0.5. By the same rule the closing line belongs to the move
  // node 0.
  EXPECT_EQ(g.HitTest(view, 3, POINT(50, 2), 3, &part, &t, -1), 1);     // on the line to node 1
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_EQ(g.HitTest(view, 3, POINT(2, 50), 3, &part, &t, -1), 0);     // the closing line
  // The point lies exactly on the endless line through nodes 0 and 1, but its foot falls outside
  // the segment and the nearest end is 4 away, over the tolerance of 3.
  EXPECT_EQ(g.HitTest(view, 3, POINT(-4, 0), 2, &part, &t, -1), -1);    // beyond the line's end
  EXPECT_EQ(g.HitTest(view, 3, POINT(50, 2), 3 | 4, &part, &t, -1), -1);  // only selected
  Select(g, 0);
  Select(g, 1);
  EXPECT_EQ(g.HitTest(view, 3, POINT(50, 2), 3 | 4, &part, &t, -1), 1);
  view.flags = 0;  // unselected nodes out of reach
  EXPECT_EQ(g.HitTest(view, 3, POINT(100, 100), 1, &part, &t, -1), -1);
  // Node 0 was selected above, so it is still hit with the flag off, while the unselected node 2
  // is missed even at its exact position.
  EXPECT_EQ(g.HitTest(view, 3, POINT(0, 0), 1, &part, &t, -1), 0);
}

TEST(GlyphHitTest, ControlPointsCurvesAndQuadraticLegs) {
  GLYPH g;
  AddCurvePath(g);
  VIEW_CONTEXT view;
  view.flags = 1 | 2;
  int32_t part = 0;
  double t = 0;
  EXPECT_EQ(g.HitTest(view, 2, POINT(81, 49), 1, &part, &t, -1), 1);
  EXPECT_EQ(part, 2);
  // At t = 0.5 the cubic is at x = (0 + 3*20 + 3*80 + 100) / 8 = 50 and y = (3*50 + 3*50) / 8 =
  // 37.5. Part 0 reports the curve itself rather than a handle.
  EXPECT_EQ(g.HitTest(view, 2, POINT(50, 37), 2, &part, &t, -1), 1);  // the curve's top, 37.5
  EXPECT_EQ(part, 0);
  EXPECT_NEAR(t, 0.5, 0.05);

  GLYPH q;
  AddNode(q, kNodeMove, 0, 0);
  AddNode(q, kNodeQuadratic, 50, 100);
  AddNode(q, kNodeLine, 100, 0);
  // The leg from (0,0) to (50,100) passes through (25,50), where the curve is only 37.5 high, so
  // part 3 can only mean the leg. The curve's own midpoint is (50,50), tested next.
  EXPECT_EQ(q.HitTest(view, 2, POINT(25, 50), 2, &part, &t, -1), 1);  // on the leg to the off-curve point
  EXPECT_EQ(part, 3);
  EXPECT_EQ(q.HitTest(view, 2, POINT(50, 50), 2, &part, &t, -1), 1);  // on the curve
  EXPECT_EQ(part, 0);
}

TEST(GlyphHighlight, HandlesOfTheHighlightedNodeComeFirst) {
  GLYPH g;
  AddCurvePath(g);
  VIEW_CONTEXT view;
  // The return value says whether the highlight changed: repeating the same node and part gives 0,
  // and a new part on the same node counts as a change.
  EXPECT_EQ(g.SetHighlightedNode(&view, 1, 0, 0), 1);
  EXPECT_EQ(g.SetHighlightedNode(&view, 1, 0, 0), 0);
  EXPECT_EQ(g.SetHighlightedNode(&view, 1, 0, 1), 1);
  EXPECT_TRUE(view.GetBox().Contains(SHORTPOINT(100, 100)));  // the next node
  int32_t part = -1;
  EXPECT_EQ(g.HitTestHighlight(view, 2, POINT(80, 50), &part), 1);
  EXPECT_EQ(part, 2);
  view.flags = 1 | 2;
  EXPECT_EQ(g.HitTestHighlight(view, 2, POINT(80, 50), &part), -1);  // no highlight handles
  EXPECT_EQ(g.SetHighlightedNode(&view, 99, 0, 0), 1);
  EXPECT_EQ(g.highlightNode, 2);  // limited to the last node
  g.RemoveLastNode();
  // The highlight stood on node 2, which was just removed. The call ends with no highlight at all
  // rather than with the requested node 0.
  EXPECT_EQ(g.SetHighlightedNode(&view, 0, 0, 0), 0);  // the old highlight is gone
  EXPECT_EQ(g.highlightNode, -1);
}

// A handle is stored in the cubic that uses it but moves with the node it is attached to: point 2
// goes with the cubic's own end, point 1 with the node before. Flag 1 leaves the end's incoming
// handle at x = 80; without it the handle moves to 90.
TEST(GlyphMoveSelection, CornerHandlesStayWithFlagOne) {
  for (uint32_t flags : {0u, 1u}) {
    GLYPH g;
    AddCurvePath(g);
    Select(g, 1);  // the cubic's end point; its previous node stays
    VIEW_CONTEXT view;
    g.MoveSelection(&view, SHORTPOINT(10, 0), flags);
    EXPECT_TRUE(PointOf(g, 1, 0, 0).IsEqual(SHORTPOINT(110, 0)));
    EXPECT_EQ(PointOf(g, 1, 0, 2).x, flags ? 80 : 90);  // the incoming handle
    EXPECT_EQ(PointOf(g, 1, 0, 1).x, 20);
    EXPECT_TRUE(view.GetBox().Contains(SHORTPOINT(100, 100)));  // the unselected next node
  }
  GLYPH g;
  AddCurvePath(g);
  Select(g, 0);
  VIEW_CONTEXT view;
  g.MoveSelection(&view, SHORTPOINT(0, 5), 0);
  EXPECT_TRUE(PointOf(g, 1, 0, 1).IsEqual(SHORTPOINT(20, 55)));  // the outgoing handle follows
  // With master -1 the move has no effect: node 0 stays at (0,5) instead of going on to (0,10).
  view.master = -1;
  g.MoveSelection(&view, SHORTPOINT(0, 5), 0);
  EXPECT_TRUE(PointOf(g, 0).IsEqual(SHORTPOINT(0, 5)));
}

TEST(GlyphTransformSelection, HandlesFollowTheirNodes) {
  GLYPH g;
  AddCurvePath(g);
  Select(g, 0);
  // Only node 0 is selected, yet node 1's end point doubles to (200,0): with 1 as the last
  // argument the scaling reaches beyond the selected node. In the move below, with 0, that end
  // point stays at (100,0).
  g.ScaleSelection(nullptr, 2.0, 2.0, SHORTPOINT(0, 0), 1);
  EXPECT_TRUE(PointOf(g, 1, 0, 0).IsEqual(SHORTPOINT(200, 0)));
  EXPECT_TRUE(PointOf(g, 1, 0, 1).IsEqual(SHORTPOINT(40, 100)));
  GLYPH h;
  AddCurvePath(h);
  Select(h, 0);
  VIEW_CONTEXT view;
  h.MoveSelectionBy(&view, SHORTPOINT(3, 4), 0);
  EXPECT_TRUE(PointOf(h, 0).IsEqual(SHORTPOINT(3, 4)));
  EXPECT_TRUE(PointOf(h, 1, 0, 1).IsEqual(SHORTPOINT(23, 54)));
  EXPECT_TRUE(PointOf(h, 1, 0, 0).IsEqual(SHORTPOINT(100, 0)));
}

// Stands in for the screen. Inverted rectangles are kept in order, while the other callbacks,
// Begin and End included, are only counted, so calls staying 0 shows that drawing was not even
// started.
class RecordingDrawing : public VIEW_DRAWING {
 public:
  void Begin(int32_t) override { ++calls; }
  void End() override { ++calls; }
  void InvertRect(const RECT& r) override { rects.push_back(r); }
  void DrawGuide(const GLYPH&, int32_t, int32_t) override { ++calls; }
  void DrawStem(const GLYPH&, int32_t, int32_t) override { ++calls; }
  void DrawLink(const GLYPH&, int32_t, int32_t) override { ++calls; }
  void DrawComponent(const GLYPH&, int32_t) override { ++calls; }
  int calls = 0;
  std::vector<RECT> rects;
};

// Inverting the same rectangle twice restores the pixels, so removing a marker must repeat exactly
// the rectangle that drew it. Both recorded rectangles therefore have the same left edge, 72,
// which is 8 left of the handle at x = 80.
TEST(GlyphMarker, DrawsTheOldMarkerAgainToEraseIt) {
  GLYPH g;
  AddCurvePath(g);
  RecordingDrawing drawing;
  VIEW_CONTEXT view;
  view.drawing = &drawing;
  // There is no marker to remove, so nothing changes and the drawing is left untouched.
  EXPECT_EQ(g.SetMarker(&view, 0, -1, 0, 0), 0);
  EXPECT_EQ(drawing.calls, 0);
  EXPECT_EQ(g.SetMarker(&view, 1, 1, 2, 0), 1);
  ASSERT_EQ(drawing.rects.size(), 1u);
  EXPECT_EQ(drawing.rects[0].left, 72);  // around the second control point (80, 50)
  EXPECT_EQ(g.SetMarker(&view, 0, -1, 0, 0), 1);
  ASSERT_EQ(drawing.rects.size(), 2u);
  EXPECT_EQ(drawing.rects[1].left, 72);
}

// The third argument of SnapPoint picks the targets: 0x08 the grid, 0x40 the outline passed in,
// 0x10 the listed points. The tolerance is 3 throughout, and the point is changed in place.
TEST(GlyphSnapPoint, GridOutlinesAndPoints) {
  ViewOptions options;
  GLYPH g;
  VIEW_CONTEXT view;
  view.flags = kViewSnapGrid | kViewSnapOutline;
  view.grid = SHORTPOINT(10, 10);
  SHORTPOINT p(12, 16);
  EXPECT_EQ(g.SnapPoint(view, 3, 0x08, &p, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(p.IsEqual(SHORTPOINT(10, 16)));  // 2 from the grid line x = 10, 4 from y = 20
  // Each axis snaps to the grid on its own, and a distance equal to the tolerance counts: 17 is 3
  // from 20 and moves, where 16 above was 4 away and stayed.
  SHORTPOINT close(12, 17);
  g.SnapPoint(view, 3, 0x08, &close, nullptr, nullptr, nullptr);
  EXPECT_TRUE(close.IsEqual(SHORTPOINT(10, 20)));
  CONTOUR other(1);
  AddRectangle(other, 0, 0, 100, 100);
  SHORTPOINT q(52, 2);
  g.SnapPoint(view, 3, 0x40, &q, nullptr, &other, nullptr);
  EXPECT_TRUE(q.IsEqual(SHORTPOINT(52, 0)));
  CONTOUR large(1);
  // The same rectangle repeated, 125 * 4 nodes: the geometry would still attract (52,2), so the
  // point staying put shows that an outline of this size is not snapped to.
  for (int i = 0; i < 125; ++i) AddRectangle(large, 0, 0, 100, 100);  // 500 nodes
  SHORTPOINT r(52, 2);
  g.SnapPoint(view, 3, 0x40, &r, nullptr, &large, nullptr);
  EXPECT_TRUE(r.IsEqual(SHORTPOINT(52, 2)));
  ITEMARRAY<SHORTPOINT> points;
  SHORTPOINT a(40, 80), b(300, 43);
  points.Append(&a, 1);
  points.Append(&b, 1);
  SHORTPOINT s(42, 42);
  g.SnapPoint(view, 3, 0x10, &s, nullptr, nullptr, &points);
  EXPECT_TRUE(s.IsEqual(SHORTPOINT(42, 42)));  // no point near in both axes
  // With the option on, x and y may come from different points: 40 is 2 from x = 42 in the first,
  // 43 is 1 from y = 42 in the second. The result (40,43) is neither point.
  LibraryOptions()->snapPerAxis = 1;
  g.SnapPoint(view, 3, 0x10, &s, nullptr, nullptr, &points);
  EXPECT_TRUE(s.IsEqual(SHORTPOINT(40, 43)));
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

// A component names its glyph by index into the list, here 0 for the square, and its offset of 300
// places that square at x 300 to 400. The glyph's own outline covers 0 to 10 in master 0 and 50 to
// 60 in master 1.
TEST(GlyphViewComponents, ComponentsAndOtherMastersUnderThePoint) {
  GLYPH square;
  AddRectangle(square, 0, 0, 100, 100);
  GLYPH* items[1] = {&square};
  const GLYPH_LIST list{items, 1};
  GLYPH g(2);
  AddRectangle(g, 0, 0, 10, 10, 50);  // master 1 lies 50 units to the right
  g.components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 0;
  for (SHORTPOINT& o : c.offsets) o = SHORTPOINT(300, 0);
  g.components->Append(&c, 1);

  VIEW_CONTEXT view;
  view.flags = 1;
  EXPECT_EQ(g.HitTestComponents(view, 2, POINT(400, 50), &list), 0);  // on the placed square's side
  EXPECT_EQ(g.HitTestComponents(view, 2, POINT(200, 50), &list), -1);
  ITEMARRAY<int32_t> inside;
  EXPECT_EQ(g.ComponentsInBox(view, BOX(390, 90, 410, 110), &inside, &list), 1);
  EXPECT_EQ(inside.data[0], 0);
  EXPECT_EQ(g.ComponentsInBox(view, BOX(101, 0, 200, 10), &inside, &list), 0);
  BOX viewBox;
  g.GetViewBounds(view, &viewBox, &list, 0.0, 0);
  EXPECT_TRUE(viewBox.min.IsEqual(SHORTPOINT(0, 0)));
  EXPECT_TRUE(viewBox.max.IsEqual(SHORTPOINT(400, 100)));

  EXPECT_EQ(g.HitTestOtherMasters(view, 2, POINT(60, 10), nullptr), -1);  // master 1 not shown
  // Bit n shows master n, so 0x2 shows master 1, whose corner is at (60,10).
  view.visibleMasters = 0x2;
  EXPECT_EQ(g.HitTestOtherMasters(view, 2, POINT(60, 10), nullptr), 1);
  // Without a glyph list the component adds nothing: the right edge is master 1's 60, not the 400
  // measured above.
  BOX both = g.MeasureVisibleMasters(view, nullptr, 0.0, 0);
  EXPECT_EQ(both.min.x, 0);
  EXPECT_EQ(both.max.x, 60);
}

// Sizes are counted in steps between pixel indexes: the ink, 2 to 5 across, is 3 steps and the
// bitmap 9. Fitted to the 300-unit outline a step is 100, so the box runs from 0 - 2*100 = -200 to
// 700. Rows run downwards: ink row 4 lies at y 0, which puts row 0 at 400 and row 9 at -500.
// Without an outline the height 90 gives 90 / 9 = 10 per step.
TEST(GlyphImageBox, InkScaledToTheOutlineOrToTheHeight) {
  struct Case {
    bool outline;
    BOX expected;
  } cases[] = {{true, BOX(-200, -500, 700, 400)}, {false, BOX(-20, -50, 70, 40)}};
  for (const Case& c : cases) {
    GLYPH g;
    if (c.outline) AddRectangle(g, 0, 0, 300, 300);
    g.bitmap.Allocate(10, 10);
    g.bitmap.Fill(1);
    for (int32_t y = 1; y <= 4; ++y) {
      for (int32_t x = 2; x <= 5; ++x) g.bitmap.SetPixel(x, y, 0);  // 0 is ink
    }
    g.FitImageBox(0, nullptr, 90);
    EXPECT_TRUE(g.bitmapBox.min.IsEqual(c.expected.min)) << c.outline << " " << g.bitmapBox.min.x << "," << g.bitmapBox.min.y;
    EXPECT_TRUE(g.bitmapBox.max.IsEqual(c.expected.max)) << c.outline << " " << g.bitmapBox.max.x << "," << g.bitmapBox.max.y;
  }
}

TEST(GlyphFitInView, TheGlyphAndItsAdvanceLandInsideTheWindow) {
  GLYPH g;
  AddRectangle(g, 100, -200, 900, 800);
  g.advances[0] = SHORTPOINT(1000, 0);
  BOX_SCALE scale;
  VIEW_CONTEXT view;
  view.scaling = &scale;
  view.flags = kViewMetricLines;
  const RECT window(0, 0, 400, 300);
  g.FitInView(&view, 0, window, nullptr, 0, 1000);
  // The corners span the advance, 0 to 1000, rather than the outline's 100 to 900, so the fit has
  // to leave room for the metric lines as well.
  for (SHORTPOINT corner : {SHORTPOINT(0, -200), SHORTPOINT(1000, 800)}) {
    const int32_t x = view.ToViewX(corner.x), y = view.ToViewY(corner.y);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 400);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 300);
  }
  EXPECT_LT(scale.yScale, 0.0);  // view y grows downwards
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

// The first call exchanges outline and mask and sets maskFlag. The second, with flag 1, only
// clears maskFlag: the mask's single node remains the outline and the rectangle's 4 nodes remain
// in the mask.
TEST(GlyphSwapMask, FlagOneKeepsTheOutlineInPlace) {
  GLYPH g;
  AddRectangle(g, 0, 0, 10, 10);
  g.mask = new CONTOUR(1);
  AddNode(*g.mask, kNodeMove, 7, 7);
  g.SwapMask(0);
  ASSERT_EQ(g.maskFlag, 1u);
  g.SwapMask(1);
  EXPECT_EQ(g.maskFlag, 0u);
  EXPECT_EQ(g.nodeCount, 1);  // what was edited in place stays the outline
  EXPECT_EQ(g.mask->nodeCount, 4);
}

}  // namespace
}  // namespace fontlib
