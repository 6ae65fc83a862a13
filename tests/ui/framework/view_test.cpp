// Views: coordinate conversions, autosizing, visibility, hit tests, the focus stack, display
// and the canvas parameters a view sets up for drawing.
#include <gtest/gtest.h>

#include <vector>

#include "canvas_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window_tool_tip.h"
#include "winapi/controls/tooltip.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {


using Views = CanvasTest;

struct Drawn {
  ObjRef view;
  int16_t count;
};
std::vector<Drawn>& DrawLog() {
  static std::vector<Drawn> log;
  return log;
}

TEST_F(Views, BoundsAndPointConversionsFollowOriginAndScale) {
  const Rect superFrame{0, 0, F(400), F(400)};
  const ObjRef super = Own(NewView(kClassMView, &superFrame));
  const Rect frame{F(100), F(50), F(300), F(250)};
  const ObjRef view = NewView(kClassMView, &frame);
  ViewAddSubview(super, view);
  Release(view);
  ViewSetDrawScale(view, F(2), F(2));
  ViewSetDrawOrigin(view, F(10), F(10));
  EXPECT_EQ(ViewBounds(view), (Rect{F(10), F(10), F(110), F(110)}));
  EXPECT_EQ(ViewPointToView(view, super, {F(20), F(20)}), (FixedPoint{F(120), F(70)}));
  EXPECT_EQ(ViewPointFromView(view, super, {F(120), F(70)}), (FixedPoint{F(20), F(20)}));
  // To the window (null) and back from a sibling chain.
  EXPECT_EQ(ViewPointToView(view, kNullObject, {F(20), F(20)}), (FixedPoint{F(120), F(70)}));
  EXPECT_EQ(ViewRectFromView(view, kNullObject, {F(100), F(50), F(300), F(250)}),
            (Rect{F(10), F(10), F(110), F(110)}));
  // A coordinate beyond the range holds at its end; the other stays exact.
  ViewSetDrawScale(view, F(1000), F(1));
  EXPECT_EQ(ViewPointToView(view, kNullObject, {F(100), F(20)}), (FixedPoint{0x7FFF0000, F(60)}));
  EXPECT_EQ(ViewPointToView(view, kNullObject, {F(-100), F(20)}), (FixedPoint{Fixed(0x80010000), F(60)}));
  // Scrolling in screen orientation: a positive dy shows what lies further down.
  ViewSetDrawScale(view, F(2), F(2));
  Send(view, kMsgMViewTranslate, F(5), F(3));
  EXPECT_EQ(ViewDrawOrigin(view), (FixedPoint{F(15), F(7)}));
  ViewSetDrawOrigin(view, F(10), F(10));
  ViewSetDrawScale(view, F(1000), F(1));
  // Sizes scale only and say when they do not fit.
  FixedPoint size{};
  EXPECT_TRUE(ViewSizeToView(view, kNullObject, {F(2), F(3)}, size));
  EXPECT_EQ(size, (FixedPoint{F(2000), F(3)}));
  EXPECT_FALSE(ViewSizeToView(view, kNullObject, {F(40), F(3)}, size));
  EXPECT_TRUE(ViewSizeFromView(view, kNullObject, {F(2000), F(3)}, size));
  EXPECT_EQ(size, (FixedPoint{F(2), F(3)}));
}

// A tiny scale or a far origin carries the far edge of the bounds past the fixed range: it holds
// at that end of the range, beyond the origin, whichever way the range is left.
TEST_F(Views, BoundsPastTheFixedRangeHoldAtItsEnd) {
  const Rect frame{0, 0, F(300), F(200)};
  const ObjRef view = Own(NewView(kClassMView, &frame));
  struct Case {
    FixedPoint origin, scale;
    Rect bounds;
  };
  const Case cases[] = {
      // The extent alone leaves the range (300 / (1/65536)), either way.
      {{F(282), F(282)}, {1, 1}, {F(282), F(282), kFixedMax, kFixedMax}},
      {{F(-282), F(-282)}, {-1, -1}, {F(-282), F(-282), kFixedMin, kFixedMin}},
      // The extent fits but the origin carries it past.
      {{F(32700), F(-32700)}, {F(1), F(-1)}, {F(32700), F(-32700), kFixedMax, kFixedMin}},
  };
  for (const Case& c : cases) {
    ViewSetDrawOrigin(view, c.origin.x, c.origin.y);
    ViewSetDrawScale(view, c.scale.x, c.scale.y);
    EXPECT_EQ(ViewBounds(view), c.bounds) << c.scale.x << " " << c.scale.y;
  }
}

// A view sized below nothing (a window made smaller than its scroll bars) and zoomed far out:
// its bounds hold at the end of the range, as its point conversions do, instead of
// overflowing.
TEST_F(Views, BoundsOfAViewWithNoRoomAtASmallScaleHoldAtTheEndOfTheRange) {
  const Rect frame{0, 0, F(100), F(100)};
  const ObjRef view = Own(NewView(kClassMView, &frame));
  ViewSetDrawScale(view, 0x100, 0x100);  // 1/256
  ViewSetDrawOrigin(view, F(-1000), F(-500));
  ViewSizeTo(view, F(-200), F(-200));
  EXPECT_EQ(ViewBounds(view), (Rect{F(-1000), F(-500), kFixedMin, kFixedMin}));
  ViewSizeTo(view, F(100), F(100));
  EXPECT_EQ(ViewBounds(view), (Rect{F(-1000), F(-500), F(-1000 + 25600), F(-500 + 25600)}));
}

TEST_F(Views, AutosizingSharesTheSuperviewsGrowth) {
  struct Case {
    uint16_t bits;
    Rect expected;
  } cases[] = {
      {0, {F(10), F(10), F(50), F(50)}},
      {kSizeLeftMargin | kSizeWidth, {F(25), F(10), F(80), F(50)}},
      {kSizeLeftMargin | kSizeWidth | kSizeRightMargin, {F(20), F(10), F(70), F(50)}},
      {kSizeRightMargin, {F(10), F(10), F(50), F(50)}},
      {kSizeWidth | kSizeHeight, {F(10), F(10), F(80), F(110)}},
      {kSizeBottomMargin | kSizeTopMargin, {F(10), F(40), F(50), F(80)}},
  };
  for (const Case& k : cases) {
    const Rect superFrame{0, 0, F(100), F(100)};
    const ObjRef super = Own(NewView(kClassMView, &superFrame));
    Send(super, kMsgMViewSetAutosizeSubviews, 1);
    const Rect frame{F(10), F(10), F(50), F(50)};
    const ObjRef sub = NewView(kClassMView, &frame);
    SetViewAutosizing(sub, k.bits);
    ViewAddSubview(super, sub);
    Release(sub);
    ViewSizeTo(super, F(130), F(160));
    EXPECT_EQ(ViewFrame(sub), k.expected) << "bits " << k.bits;
  }
}

TEST_F(Views, SizingToTheSameSizeStillResizesSubviews) {
  static int resized;
  resized = 0;
  DefineMethod(kClassMView, kMsgMViewResizeSubviews, [](uint32_t, MessageArgs) -> intptr_t { return ++resized; });
  const Rect frame{0, 0, F(10), F(10)};
  const ObjRef v = Own(NewView(kClassMView, &frame));
  ViewSizeTo(v, F(10), F(10));
  EXPECT_EQ(resized, 0);
  Send(v, kMsgMViewSetAutosizeSubviews, 1);
  ViewSizeTo(v, F(10), F(10));
  EXPECT_EQ(resized, 1);
  RegisterFrameworkClasses();
}

TEST_F(Views, VisibilityHitTestsAndTheCanvasOfANestedView) {
  MakeWindow(300, 200);
  const ObjRef root = MakeRootView();
  const Rect frame{F(50), F(50), F(150), F(150)};
  const ObjRef child = NewView(kClassMView, &frame);
  ViewAddSubview(root, child);
  Release(child);
  const Rect innerFrame{F(10), F(10), F(20), F(20)};
  const ObjRef inner = NewView(kClassMView, &innerFrame);
  ViewAddSubview(child, inner);
  Release(inner);
  EXPECT_TRUE(ViewIsVisible(inner));

  // Edges count as inside; the topmost view answers.
  EXPECT_EQ(ViewHitTest(root, F(150), F(150)), child);
  EXPECT_EQ(ViewHitTest(root, F(150.5), F(150)), root);
  EXPECT_EQ(ViewHitTest(root, F(65), F(65)), inner);

  // Hiding a view hides its subtree; showing it shows the whole subtree again.
  ViewSetVisible(inner, false);
  ViewSetVisible(child, false);
  EXPECT_FALSE(ViewIsVisible(child));
  EXPECT_EQ(ViewHitTest(root, F(65), F(65)), root);
  ViewSetVisible(child, true);
  EXPECT_TRUE(ViewIsVisible(inner));

  // Zoomed and scrolled: user (0, 0)-(10, 10) at scale 2 covers window 50..70.
  ViewSetDrawScale(child, F(2), F(2));
  const auto c = CanvasOf(ViewCanvas(child));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->bounds, frame);
  EXPECT_EQ(c->scale, (FixedPoint{F(2), F(2)}));
  Rect visible{};
  EXPECT_TRUE(ViewGetVisibleRect(child, visible));
  EXPECT_EQ(visible, (Rect{0, 0, F(50), F(50)}));
  ViewFocus(child);
  graphics::GSetGray(0);
  const Rect square{0, 0, F(10), F(10)};
  graphics::GFillRect(square);
  const Rect beyond{F(45), F(45), F(80), F(80)};
  graphics::GFillRect(beyond);
  ViewUnfocus(child);
  EXPECT_EQ(Pixel(*c, 55, 200 - 55), 0u);
  EXPECT_EQ(Pixel(*c, 75, 200 - 55), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*c, 145, 200 - 145), 0u);      // the second square, inside the view
  EXPECT_EQ(Pixel(*c, 155, 200 - 155), 0xFFFFFFu);  // clipped at the view's edge

  // A subview scrolled partly out of its superview is cut to it.
  const Rect wide{F(40), F(-10), F(60), F(30)};
  const ObjRef cut = NewView(kClassMView, &wide);
  ViewAddSubview(child, cut);
  Release(cut);
  const auto cc = CanvasOf(ViewCanvas(cut));
  EXPECT_EQ(cc->bounds, (Rect{F(130), F(50), F(150), F(110)}));
  EXPECT_EQ(cc->origin, (FixedPoint{0, F(10)}));
}

TEST_F(Views, DisplayDrawsTheTreeAndPassesAtMostFifteenRectangles) {
  MakeWindow(200, 200);
  DrawLog().clear();
  DefineMethod(kClassMView, kMsgMViewDraw, [](uint32_t self, MessageArgs a) -> intptr_t {
    DrawLog().push_back({self, int16_t(a.Int(1))});
    EXPECT_EQ(ViewFocusDepth(), 1);
    return 0;
  });
  const ObjRef root = MakeRootView();
  const Rect frame{F(10), F(10), F(50), F(50)};
  const ObjRef sub = NewView(kClassMView, &frame);
  ViewAddSubview(root, sub);
  Release(sub);
  Rect rects[16];
  for (Rect& r : rects) r = Rect{0, 0, F(20), F(20)};
  for (int16_t count : {int16_t(3), int16_t(15), int16_t(16)}) {
    DrawLog().clear();
    ViewDisplay(root, rects, count);
    ASSERT_EQ(DrawLog().size(), 2u);
    EXPECT_EQ(DrawLog()[0].view, root);
    EXPECT_EQ(DrawLog()[1].view, sub);
    EXPECT_EQ(DrawLog()[1].count, count > 15 ? 1 : count);
  }
  EXPECT_EQ(ViewFocusDepth(), 0);
  RegisterFrameworkClasses();
}

TEST_F(Views, EveryLinkedViewIsAToolOfTheWindowsToolTip) {
  MakeWindow(200, 200);
  static HWND tip;
  tip = MakeWindowToolTip(hwnd);
  DefineMethod(kClassMWindow, kMsg_MWinGetToolTip,
               [](uint32_t, MessageArgs) -> intptr_t { return reinterpret_cast<intptr_t>(tip); });
  const ObjRef root = MakeRootView();
  const Rect frame{F(10), F(20), F(50), F(60)};
  const ObjRef sub = NewView(kClassMView, &frame);
  ViewAddSubview(root, sub);
  Release(sub);
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  DefineMethod(kClassMWindow, kMsg_MWinGetToolTip, nullptr);
  DestroyWindow(tip);
}

TEST_F(Views, FocusStackOverflowUnderflowAndMismatch) {
  MakeWindow(50, 50);
  const ObjRef a = MakeRootView();
  const ObjRef b = MakeRootView();
  const auto code = [](auto&& body) {
    int16_t c = 0;
    TryWithFrame(body, [&](int16_t f, int32_t) { c = f; });
    return c;
  };
  EXPECT_EQ(code([&] { ViewUnfocus(a); }), kErrFocusUnderflow);
  EXPECT_FALSE(ViewFocus(a));
  EXPECT_TRUE(ViewFocus(a));
  EXPECT_EQ(code([&] { ViewUnfocus(b); }), kErrFocusMismatch);
  ViewUnfocus(a);
  ViewUnfocus(a);
  for (int i = 0; i < kFocusStackDepth; ++i) ViewFocus(a);
  EXPECT_EQ(code([&] { ViewFocus(a); }), kErrFocusOverflow);
  while (ViewFocusDepth() > 0) ViewUnfocus(a);
}

}  // namespace
}  // namespace ui::framework::testing
