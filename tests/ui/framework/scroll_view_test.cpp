// Zoomable, scroll and clip views: zoom centring, origin clamping and the grey margins, the
// bars kept in step, scroll-bar input, limited scrolling, pixel shifts with the stale strips
// redrawn, and the layout after a resize.
#include <gtest/gtest.h>

#include <vector>

#include "canvas_test_env.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/views/zoomable_view.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

// What the document views were told and asked.
struct DocLog {
  std::vector<FixedPoint> origins, scales, sizes;
  std::vector<std::vector<Rect>> draws;  // the rectangles of each MViewDraw of a document
  bool updatesItself = false;
  int scrollUpdates = 0;
};
DocLog& Log() {
  static DocLog log;
  return log;
}

// The document class: a zoomable view that answers the document messages, paints a black
// square at (100, 950)-(110, 960) when drawn whole and records the strips it is asked to redraw.
constexpr ClassId kDocClass = kClassFontView;
const Rect kSquare{F(100), F(950), F(110), F(960)};
const Rect kTopSquare{F(150), F(992), F(160), F(998)};  // in the clip view's top rows

intptr_t CoordsChanged(uint32_t, MessageArgs a) {
  if (auto* o = a.Ptr<FixedPoint>(0)) Log().origins.push_back(*o);
  if (auto* s = a.Ptr<FixedPoint>(1)) Log().scales.push_back(*s);
  if (auto* z = a.Ptr<FixedPoint>(2)) Log().sizes.push_back(*z);
  return 0;
}
intptr_t ScrollUpdate(uint32_t, MessageArgs) {
  ++Log().scrollUpdates;
  return Log().updatesItself;
}
intptr_t DrawDocument(uint32_t, MessageArgs a) {
  const Rect* rects = a.Ptr<const Rect>(0);
  const int n = a.Int(1);
  Log().draws.emplace_back(rects ? rects : nullptr, rects ? rects + n : nullptr);
  if (!rects) {
    graphics::GSetGray(0);
    graphics::GFillRect(kSquare);
    graphics::GFillRect(kTopSquare);
  }
  return 0;
}

class ScrollViews : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Log() = DocLog();
    DefineMethod(kDocClass, kMsgAVCoordsChanged, CoordsChanged);
    DefineMethod(kDocClass, kMsgAVScrollUpdate, ScrollUpdate);
    DefineMethod(kDocClass, kMsgMViewDraw, DrawDocument);
    MakeWindow(216, 116);
    root = MakeRootView();
  }
  void TearDown() override {
    CanvasTest::TearDown();
    for (MessageId m : {kMsgAVCoordsChanged, kMsgAVScrollUpdate, kMsgMViewDraw}) DefineMethod(kDocClass, m, nullptr);
  }

  // A scroll view filling the window: bars along the bottom and the right (16 pixels), the
  // clip view 200 × 100 above the horizontal bar, a document of w × h.
  void Make(double w, double h) {
    const Rect docFrame{0, 0, F(w), F(h)};
    doc = NewView(kDocClass, &docFrame);
    ScrollViewSpec spec;
    spec.frame = Rect{0, 0, F(216), F(116)};
    spec.hBarRect = &hBarRect;
    spec.vBarRect = &vBarRect;
    spec.documentView = doc;
    spec.window = window;
    scroll = NewScrollView(spec);
    ViewAddSubview(root, scroll);
    Release(scroll);
    Release(doc);
    clip = ScrollViewClipView(scroll);
  }
  HWND HBar() const { return ScrollViewBar(scroll, false); }
  HWND VBar() const { return ScrollViewBar(scroll, true); }
  static int Max(HWND bar) {
    int low = 0, high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    return high;
  }
  static RECT Placed(HWND bar) {
    RECT r{};
    GetWindowRect(bar, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(GetParent(bar), &p[0]);
    ScreenToClient(GetParent(bar), &p[1]);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  }
  // Puts the clip view's top-left corner at document (x, top).
  void ShowFrom(double x, double top) {
    const Rect b = ViewBounds(clip);
    ViewSetDrawOrigin(clip, F(x), F(top) - (b.bottom - b.top));
    ScrollViewSetupScrollBars(scroll);
  }
  uint32_t At(int x, int y) { return Pixel(*CanvasOf(canvas), x, y); }

  const Rect hBarRect{0, F(100), F(200), F(116)};
  const Rect vBarRect{F(200), 0, F(216), F(100)};
  ObjRef root = kNullObject, scroll = kNullObject, clip = kNullObject, doc = kNullObject;
};

TEST_F(ScrollViews, ZoomCentresThePointWithTheVerticalOriginOnAWholeUnit) {
  Make(2000, 2000);
  struct Case {
    Fixed scale;
    FixedPoint origin;
  } cases[] = {
      // 100 × 50 units visible around (100, 51).
      {F(2), {F(50), F(26)}},
      // 66.67 × 33.33: the horizontal origin keeps its fraction, the vertical one is rounded.
      {F(3), {F(100) - FixedDivide(F(200), F(3)) / 2, F(34)}},
  };
  for (const Case& c : cases) {
    Log() = DocLog();
    ZeruViewZoom(doc, c.scale, F(100.4), F(50.6));
    EXPECT_EQ(ViewDrawScale(clip), (FixedPoint{c.scale, c.scale}));
    EXPECT_EQ(ViewDrawOrigin(clip), c.origin);
    EXPECT_EQ(ViewDrawScale(doc), (FixedPoint{kFixedOne, kFixedOne})) << "the document itself is not scaled";
    // The document heard of the new scale and origin, and the bars follow.
    ASSERT_EQ(Log().scales.size(), 1u);
    EXPECT_EQ(Log().scales[0], (FixedPoint{c.scale, c.scale}));
    ASSERT_EQ(Log().origins.size(), 1u);
    EXPECT_EQ(Log().origins[0], c.origin);
    EXPECT_EQ(GetScrollPos(HBar(), SB_CTL), FixedTrunc(c.origin.x));
  }
}

TEST_F(ScrollViews, ScaleLimitsAndClamping) {
  Make(500, 500);
  FixedPoint minimum{}, current{}, maximum{};
  Fixed step = 0;
  ViewSetDrawScale(clip, F(4), F(4));
  ZeruViewGetScale(clip, &minimum, &current, &maximum, &step);
  EXPECT_EQ(minimum, (FixedPoint{F(0.5), F(0.5)}));
  EXPECT_EQ(current, (FixedPoint{F(4), F(4)}));
  const Fixed top = FontToInternalUnits(F(16));  // 16 font units
  EXPECT_EQ(maximum, (FixedPoint{top, top}));
  EXPECT_EQ(step, F(2));
  struct Case {
    Fixed proposed, clamped;
    bool changes;
  } cases[] = {{top + F(1), top, true}, {F(0.1), F(0.5), true}, {F(4), F(4), false}, {F(8), F(8), true}};
  for (const Case& c : cases) {
    Fixed s = c.proposed;
    EXPECT_EQ(ClampViewScale(clip, s), c.changes) << FixedToDouble(c.proposed);
    EXPECT_EQ(s, c.clamped);
  }
}

TEST_F(ScrollViews, SmallDocumentIsCentredWithGreyMarginsAllRound) {
  Make(50, 40);
  ViewSetDrawOrigin(clip, 0, 0);
  EXPECT_EQ(ViewDrawOrigin(clip), (FixedPoint{F(25 - 100), F(20 - 50)}));
  ViewDisplay(clip, nullptr, 0);
  // The clip view covers window pixels x 0..200, y 0..100 (top down); the document 75..125
  // across and 30..70 down.
  const uint32_t grey = At(10, 50);
  EXPECT_NE(grey, 0xFFFFFFu);
  EXPECT_EQ(GetRValue(grey), GetBValue(grey));
  for (POINT margin : {POINT{190, 50}, POINT{100, 10}, POINT{100, 95}}) EXPECT_EQ(At(margin.x, margin.y), grey);
  EXPECT_EQ(At(100, 50), 0xFFFFFFu) << "the document itself is not painted over";
}

TEST_F(ScrollViews, OriginIsKeptInsideALargerDocument) {
  Make(1000, 500);
  struct Case {
    FixedPoint asked, kept;
  } cases[] = {
      {{F(-40), F(-5)}, {0, 0}},
      {{F(900), F(450)}, {F(800), F(400)}},
      {{F(123.5), F(7)}, {F(123.5), F(7)}},
  };
  for (const Case& c : cases) {
    ViewSetDrawOrigin(clip, c.asked.x, c.asked.y);
    EXPECT_EQ(ViewDrawOrigin(clip), c.kept);
  }
}

TEST_F(ScrollViews, BarsFollowTheClipAndAFittingVerticalBarIsDisabled) {
  struct Case {
    double w, h;
    int hMax, vMax, hPos, vPos;
    bool vEnabled;
  } cases[] = {
      {1000, 500, 800, 400, 0, 400, true},
      {1000, 80, 800, 0, 0, 0, false},  // centred vertically: no range, disabled
      {150, 500, 0, 400, 0, 400, true},  // no horizontal range, but the bar stays enabled
  };
  for (const Case& c : cases) {
    Make(c.w, c.h);
    ViewSetDrawOrigin(clip, 0, 0);
    ScrollViewSetupScrollBars(scroll);
    EXPECT_EQ(Max(HBar()), c.hMax) << c.w << "x" << c.h;
    EXPECT_EQ(Max(VBar()), c.vMax);
    EXPECT_EQ(GetScrollPos(HBar(), SB_CTL), c.hPos);
    EXPECT_EQ(GetScrollPos(VBar(), SB_CTL), c.vPos);
    EXPECT_EQ(IsWindowEnabled(VBar()) != 0, c.vEnabled);
    EXPECT_TRUE(IsWindowEnabled(HBar()));
    // Leaving key state disables both; coming back enables those with a range.
    Send(scroll, kMsgMViewResignKey);
    EXPECT_FALSE(IsWindowEnabled(HBar()));
    EXPECT_FALSE(IsWindowEnabled(VBar()));
    Send(scroll, kMsgMViewBecomeKey);
    EXPECT_EQ(IsWindowEnabled(HBar()) != 0, c.hMax > 0);
    EXPECT_EQ(IsWindowEnabled(VBar()) != 0, c.vMax > 0);
    ViewRemoveFromSuperview(scroll);
  }
}

// A scroll view smaller than its bars squeezes its clip view to nothing: the clip view has no
// extent, so the bars range over the whole document.
TEST_F(ScrollViews, AClipViewSqueezedToNothingLetsTheBarsRangeOverTheWholeDocument) {
  Make(1000, 500);
  ViewSizeTo(scroll, F(10), F(12));
  ViewSetDrawOrigin(clip, 0, F(40));
  ASSERT_LT(ViewBounds(clip).right, ViewBounds(clip).left);
  ScrollViewSetupScrollBars(scroll);
  EXPECT_EQ(Max(HBar()), 1000);
  EXPECT_EQ(Max(VBar()), 500);
  EXPECT_TRUE(IsWindowEnabled(VBar()));
}

// Keeping the top edge while the scroll view grows moves the clip view's origin by the growth
// in its own units: zoomed out to 1/64, 700 pixels are more than the coordinates reach, and the
// origin holds at their end before the clip view, now taller than the document, is kept around
// it.
TEST_F(ScrollViews, GrowingFarZoomedOutKeepsTheClipViewOverTheDocument) {
  Make(30000, 30000);
  ViewSetDrawScale(clip, kFixedOne / 64, kFixedOne / 64);
  ViewSetDrawOrigin(clip, 0, F(20));
  ASSERT_EQ(ViewDrawOrigin(clip).y, F(20));
  ViewSizeTo(scroll, F(216), F(816));
  const Rect b = ViewBounds(clip);
  EXPECT_LE(b.top, 0);
  EXPECT_GE(b.bottom, F(30000));
}

TEST_F(ScrollViews, ScrollBarInputStepsByLinesPagesCellsAndThumb) {
  struct Case {
    const char* what;
    bool vertical;
    Fixed scale;
    bool cells;
    int code, start, thumb, expected;
  } cases[] = {
      {"a line of a 4-unit page is 1, not 0.5", true, F(25), false, SB_LINEDOWN, 10, 0, 11},
      {"a line is an eighth of the page", true, F(1), false, SB_LINEDOWN, 10, 0, 22},
      {"a page is seven eighths, truncated", true, F(1), false, SB_PAGEDOWN, 10, 0, 97},
      {"a page up, truncated toward zero", true, F(1), false, SB_PAGEUP, 500, 0, 412},
      {"cell lines", true, F(1), true, SB_LINEUP, 100, 0, 86},
      {"cell pages are whole pages", true, F(1), true, SB_PAGEDOWN, 100, 0, 200},
      {"a drag of 20 moves one 14-unit cell", true, F(1), true, SB_THUMBTRACK, 100, 120, 114},
      {"a thumb position without cells", true, F(1), false, SB_THUMBPOSITION, 100, 120, 120},
      {"to the top", true, F(1), false, SB_TOP, 300, 0, 0},
      {"the bar keeps the position in range", true, F(1), false, SB_LINEUP, 0, 0, 0},
      {"end of scroll is ignored", true, F(1), false, SB_ENDSCROLL, 50, 0, 50},
      {"horizontal line right", false, F(1), false, SB_LINERIGHT, 40, 0, 65},
  };
  for (const Case& c : cases) {
    Make(1000, 1000);
    ViewSetDrawScale(clip, c.scale, c.scale);
    Send(scroll, kMsgScrollViewSetCellSize, int32_t(c.cells), F(14), F(14));
    const Rect b = ViewBounds(clip);
    const Fixed height = b.bottom - b.top;
    if (c.vertical) ShowFrom(0, 1000 - c.start);
    else ShowFrom(c.start, 1000);
    HWND bar = c.vertical ? VBar() : HBar();
    ASSERT_EQ(GetScrollPos(bar, SB_CTL), c.start) << c.what;
    Send(scroll, kMsgScrollViewHit, int32_t(c.vertical), c.code, c.thumb);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.expected) << c.what;
    const FixedPoint o = ViewDrawOrigin(clip);
    if (c.vertical) EXPECT_EQ(o.y, F(1000 - c.expected) - height) << c.what;
    else EXPECT_EQ(o.x, F(c.expected)) << c.what;
    ViewRemoveFromSuperview(scroll);
  }
}

TEST_F(ScrollViews, LimitingScrollStopsShortOfTheEndsAndRoundsToCells) {
  struct Case {
    const char* what;
    int start;
    bool cells;
    Fixed dx;
    int expected;
  } cases[] = {
      {"inside the range", 0, false, F(100), 100},
      {"reaching the end exactly does not move", 700, false, F(100), 700},
      {"before the start does not move", 5, false, F(-5), 5},
      {"a fraction without cells", 10, false, F(2.5), 12},
      {"20 becomes one cell", 100, true, F(20), 114},
      {"5 becomes at least one cell", 100, true, F(5), 114},
      {"-30 becomes two cells back", 100, true, F(-30), 72},
  };
  for (const Case& c : cases) {
    Make(1000, 1000);
    Send(scroll, kMsgScrollViewSetCellSize, int32_t(c.cells), F(14), F(14));
    ShowFrom(c.start, 1000);
    ZeruViewLimitingScroll(doc, c.dx, 0);
    EXPECT_EQ(GetScrollPos(HBar(), SB_CTL), c.expected) << c.what;
    ViewRemoveFromSuperview(scroll);
  }
  // Outside a scroll view the deltas pass unchanged.
  const Rect frame{0, 0, F(50), F(50)};
  const ObjRef plain = Own(NewView(kClassZeruView, &frame));
  ZeruViewLimitingScroll(plain, F(700), F(3));
  EXPECT_EQ(ViewDrawOrigin(plain), (FixedPoint{F(700), F(-3)}));
}

TEST_F(ScrollViews, AutoscrollMovesAnEighthTowardThePoint) {
  Make(1000, 1000);
  ShowFrom(400, 500);
  const Rect v = ViewBounds(clip);  // 400..600 across, 400..500 up
  ZeruViewAutoscroll(doc, v.left + F(50), v.top + F(50), F(10), F(10));
  EXPECT_EQ(ViewDrawOrigin(clip), (FixedPoint{v.left, v.top})) << "a point inside the margins does nothing";
  // Left of the shrunk rectangle (180 wide) and below it (80 high).
  ZeruViewAutoscroll(doc, v.left + F(5), v.top + F(5), F(10), F(10));
  EXPECT_EQ(ViewDrawOrigin(clip), (FixedPoint{v.left - F(22.5), v.top - F(10)}));
}

TEST_F(ScrollViews, ScrollShiftsThePictureWithTheContentAndRedrawsOnlyTheStaleStrips) {
  Make(1000, 1000);
  ShowFrom(0, 1000);
  ViewDisplay(clip, nullptr, 0);
  // The square sits at window pixels x 100..110, y 40..50 (top down).
  ASSERT_EQ(At(105, 45), 0u);
  Log().draws.clear();
  ZeruViewScroll(doc, F(20), 0);
  EXPECT_EQ(At(85, 45), 0u) << "the picture moved left with the content";
  EXPECT_EQ(At(105, 45), 0xFFFFFFu);
  EXPECT_EQ(At(135, 5), 0u) << "the top rows moved too";
  EXPECT_EQ(At(155, 5), 0xFFFFFFu);
  ASSERT_EQ(Log().draws.size(), 1u);
  EXPECT_EQ(Log().draws[0], (std::vector<Rect>{{F(200), F(900), F(220), F(1000)}}));

  Log().draws.clear();
  ZeruViewScroll(doc, 0, F(10));
  EXPECT_EQ(At(85, 35), 0u) << "the picture moved up";
  EXPECT_EQ(At(85, 45), 0xFFFFFFu);
  ASSERT_EQ(Log().draws.size(), 1u);
  EXPECT_EQ(Log().draws[0], (std::vector<Rect>{{F(20), F(890), F(220), F(900)}}));

  // Both axes: the union first, then the two strips.
  Log().draws.clear();
  ZeruViewScroll(doc, F(-5), F(-10));
  ASSERT_EQ(Log().draws.size(), 1u);
  const Rect vertical{F(15), F(900), F(20), F(1000)}, horizontal{F(15), F(990), F(215), F(1000)};
  EXPECT_EQ(Log().draws[0], (std::vector<Rect>{{F(15), F(900), F(215), F(1000)}, vertical, horizontal}));

  // A document that redraws itself is not shifted or redrawn by the scroll.
  Log().updatesItself = true;
  Log().draws.clear();
  const int asked = Log().scrollUpdates;
  ZeruViewScroll(doc, F(30), 0);
  EXPECT_EQ(Log().scrollUpdates, asked + 1);
  EXPECT_TRUE(Log().draws.empty());
  EXPECT_EQ(ViewDrawOrigin(clip).x, F(45));
}

TEST_F(ScrollViews, ResizeLaysOutBarsGripAndClipKeepingTheTopEdge) {
  Make(1000, 1000);
  ShowFrom(0, 1000);
  SetWindowPos(hwnd, nullptr, 0, 0, 316, 166, SWP_NOMOVE | SWP_NOZORDER);
  Log().sizes.clear();
  ViewSizeTo(scroll, F(316), F(166));
  // The document heard of its clip view's new size.
  ASSERT_FALSE(Log().sizes.empty());
  EXPECT_EQ(Log().sizes.back(), (FixedPoint{F(300), F(150)}));
  const RECT h = Placed(HBar()), v = Placed(VBar()), g = Placed(ScrollViewGrip(scroll));
  EXPECT_EQ(h.left, 0);
  EXPECT_EQ(h.top, 150);
  EXPECT_EQ(h.right, 300);
  EXPECT_EQ(h.bottom, 166);
  EXPECT_EQ(v.left, 301);
  EXPECT_EQ(v.top, 0);
  EXPECT_EQ(v.bottom, 150);
  EXPECT_EQ(g.left, 300);
  EXPECT_EQ(g.top, 150);
  EXPECT_EQ(g.right - g.left, 16);
  EXPECT_EQ(ViewFrame(clip), (Rect{0, F(16), F(300), F(166)}));
  const Rect b = ViewBounds(clip);
  EXPECT_EQ(b.bottom, F(1000)) << "the document's top stays at the top";
  EXPECT_EQ(GetScrollPos(VBar(), SB_CTL), 0);
  EXPECT_EQ(Max(HBar()), 700);
}

// A window made smaller than its bars (a tiled or dragged-small document window) leaves the
// clip view no room at all: the bars then offer the whole document, never a range worked out
// from an inverted rectangle.
TEST_F(ScrollViews, AScrollViewSmallerThanItsBarsOffersTheWholeDocument) {
  Make(1000, 1000);
  ShowFrom(0, 1000);
  for (const int side : {8, 16, 2}) {
    ViewSizeTo(scroll, F(side), F(side));
    ScrollViewSetupScrollBars(scroll);
    EXPECT_EQ(Max(HBar()), 1000) << side;
    EXPECT_EQ(Max(VBar()), 1000) << side;
  }
  // Room again: the ranges follow the clip view.
  ViewSizeTo(scroll, F(216), F(116));
  EXPECT_EQ(Max(HBar()), 800);
  EXPECT_EQ(Max(VBar()), 900);
}

// The same far zoomed out, the layout leaving the clip far below nothing: its bounds reach the
// end of the range, and placing its origin and following the size change keep to the range
// instead of overflowing; with its room back the bars are as before.
TEST_F(ScrollViews, AScrollViewFarBelowNothingFarZoomedOutKeepsToTheRange) {
  Make(1000, 1000);
  ViewSetDrawScale(clip, 0x400, 0x400);  // 1/64
  ViewSizeTo(scroll, F(216), F(116));
  const int hMax = Max(HBar()), vMax = Max(VBar());
  for (const int side : {-600, -2000, 8}) {
    ViewSizeTo(scroll, F(side), F(side));
    ViewSetDrawOrigin(clip, F(1000), F(1000));
    ScrollViewSetupScrollBars(scroll);
  }
  ViewSizeTo(scroll, F(-2000), F(-2000));
  ViewSetDrawOrigin(clip, F(-1000), F(-1000));
  ScrollViewSetupScrollBars(scroll);
  ViewSizeTo(scroll, F(216), F(116));
  EXPECT_EQ(ViewDrawScale(clip), (FixedPoint{0x400, 0x400}));
  EXPECT_EQ(Max(HBar()), hMax);
  EXPECT_EQ(Max(VBar()), vMax);
}

TEST_F(ScrollViews, ShrinkingDocumentBringsItsTopToTheClipsTop) {
  Make(1000, 1000);
  ShowFrom(0, 1000);
  ViewSizeTo(doc, F(1000), F(600));
  const Rect b = ViewBounds(clip);
  EXPECT_EQ(b.bottom, F(600));
  EXPECT_EQ(GetScrollPos(VBar(), SB_CTL), 0);
  EXPECT_EQ(Max(VBar()), 500);
}

TEST_F(ScrollViews, FreeDestroysTheBarsAndAClonesShareTheClipView) {
  Make(300, 300);
  HWND h = HBar(), v = VBar(), g = ScrollViewGrip(scroll);
  const ObjRef copy = ObjRef(Send(scroll, kMsgClone));
  EXPECT_EQ(ScrollViewClipView(copy), clip);
  EXPECT_EQ(ScrollViewBar(copy, false), nullptr);
  SendFree(copy);
  EXPECT_TRUE(IsLiveHandle(clip));
  EXPECT_TRUE(IsWindow(h));
  ViewRemoveFromSuperview(scroll);  // the root's count goes: the scroll view is freed
  for (HWND w : {h, v, g}) EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsLiveHandle(clip));
}

}  // namespace
}  // namespace ui::framework::testing
