/*
 * Scrolls a document view inside a clip view, driven by native scroll bars or by controls that
 * send scroll actions. HitMethod and ScrollActionMethod turn a bar code into an amount and shift
 * the clip view, then SetupScrollBarsMethod recomputes the bars from the bounds of clip and
 * document. The clip view's bounds thus hold the real scroll position and the native bars mirror
 * it. Resizing follows the same order: the clip gets its new size first, the bars are reckoned
 * afterwards. The scroll view owns its bar windows and one reference to the clip view.
 */
#include "ui/framework/views/scroll_view.h"

#include <algorithm>
#include <cstring>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/scroll_bar_control.h"
#include "ui/framework/views/view.h"
#include "ui/framework/views/zoomable_view.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// --- fields ----------------------------------------------------------------------------------

FixedPoint CellSize(ObjRef v) {
  return {LoadInstanceI32(v, kScrollViewCellOffset), LoadInstanceI32(v, kScrollViewCellOffset + 4)};
}
bool CellScrolling(ObjRef v) { return (LoadU32Field(v, kScrollViewFlagsOffset) & kScrollViewCellScrolling) != 0; }
HWND Bar(ObjRef v, bool vertical) { return LoadPointerField<HWND>(v, vertical ? kScrollViewVBarOffset : kScrollViewHBarOffset); }

Fixed Width(const Rect& r) { return r.right - r.left; }
Fixed Height(const Rect& r) { return r.bottom - r.top; }
// From one edge to a later one; none when they lie the other way round (an empty rectangle).
int64_t Extent(int64_t from, int64_t to) { return to > from ? to - from : 0; }
// The whole units (arithmetic shift by 16) by which `to` lies beyond `from`; none when it does
// not.
int WholeUnits(int64_t from, int64_t to) { return to > from ? int((to - from) >> 16) : 0; }

// The document is the clip view's first subview; later ones take no part in scrolling. Null when
// the clip view has none, which callers check for.
ObjRef DocumentView(ObjRef clip) {
  const ObjRef list = ViewSubviews(clip);
  return list && MListSize(list) > 0 ? MListAt(list, 0) : kNullObject;
}

HWND ParentWindow(ObjRef window) {
  return window && RespondsTo(window, kMsg_MWinGetWindowHandle)
             ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle))
             : nullptr;
}

// Zero without a parent, as the rectangle starts out empty.
int ClientHeight(HWND parent) {
  RECT client{};
  if (parent) GetClientRect(parent, &client);
  return client.bottom - client.top;
}

// A rectangle in the view's Y-up coordinates as client pixels, y downward.
RECT ToPixels(const Rect& r, int clientHeight) {
  // In Y-up coordinates `bottom` is the larger y, so it becomes the upper pixel edge: with a
  // client height of 300, top 20 and bottom 120 give pixels 180 to 280.
  return RECT{FixedRound(r.left), clientHeight - FixedRound(r.bottom), FixedRound(r.right),
              clientHeight - FixedRound(r.top)};
}
// These rectangles already are client pixels with y downward, so they are rounded and not flipped.
RECT GivenPixels(const Rect& r) { return RECT{FixedRound(r.left), FixedRound(r.top), FixedRound(r.right), FixedRound(r.bottom)}; }

HWND MakeBar(HWND parent, DWORD style, int id, const RECT& r) {
  // For a child window the menu argument carries the control's identifier.
  HWND bar = CreateWindowExW(0, u"scrollbar", nullptr, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  if (!bar) Failure(kErrNotEnoughMemory, 0);
  return bar;
}

// Works on a partly built set too, as the cleanup in NewScrollView needs. Clearing each handle
// keeps a second call from destroying a window twice.
void DestroyBars(ObjRef v) {
  for (int32_t offset : {kScrollViewHBarOffset, kScrollViewVBarOffset, kScrollViewGripOffset}) {
    if (HWND h = LoadPointerField<HWND>(v, offset)) DestroyWindow(h);
    StorePointerField<HWND>(v, offset, nullptr);
  }
}

// The scroll amount of one step of a bar (codes of SB_LINE*, SB_PAGE*) along an axis whose
// page is `page` and cell `cell`; a line is at least one unit.
Fixed LineAmount(Fixed page, Fixed cell, bool cells) {
  // Without cells a line is an eighth of the page: 50 units for a page of 400. A page of 4 would
  // give half a unit and is raised to one, since the bars count whole units and would not move
  // otherwise.
  const Fixed line = cells ? cell : page / 8;
  return std::max(line < 0 ? -line : line, kFixedOne);
}
// 0xE000 is 0.875 in 16.16: a page of 400 moves 350, so an eighth of the old content stays in
// sight. Cell scrolling moves the full page.
Fixed PageAmount(Fixed page, bool cells) { return cells ? page : FixedMultiply(page, 0xE000); }

// Moves the clip view by `amount` along one axis.
void ScrollClip(ObjRef self, bool vertical, Fixed amount) {
  const ObjRef clip = ScrollViewClipView(self);
  if (vertical) ZeruViewScroll(clip, 0, amount);
  else ZeruViewScroll(clip, amount, 0);
}

// The page is the extent of the clip view's bounds, in the coordinates the document is scrolled
// in. It is measured in 64 bits and then brought back to a fixed value, because bounds near the
// ends of the range lie further apart than one can hold.
Fixed PageOf(ObjRef self, bool vertical) {
  const Rect c = ViewBounds(ScrollViewClipView(self));
  const int64_t page = vertical ? Extent(c.top, c.bottom) : Extent(c.left, c.right);
  return FixedHeld(page);
}
Fixed CellOf(ObjRef self, bool vertical) { return vertical ? CellSize(self).y : CellSize(self).x; }

// --- scroll view messages ----------------------------------------------------------------------

intptr_t NewScrollViewMethod(uint32_t cls, MessageArgs a) {
  // Unpacks the arguments by position. The frame is dereferenced and must be given; the clip and
  // bar rectangles may be null, in which case NewScrollView derives them from the frame. The two
  // switches count by their low byte alone.
  ScrollViewSpec spec;
  spec.cls = ClassId(cls);
  spec.clipClass = ClassId(a.Int(0));
  spec.frame = *a.Ptr<const Rect>(1);
  spec.clipRect = a.Ptr<const Rect>(2);
  spec.hBarRect = a.Ptr<const Rect>(3);
  spec.vBarRect = a.Ptr<const Rect>(4);
  spec.withHorizontalBar = (a.Int(5) & 0xFF) != 0;
  spec.withVerticalBar = (a.Int(6) & 0xFF) != 0;
  spec.documentView = a.Obj(7);
  spec.window = a.Obj(8);
  return NewScrollView(spec);
}

intptr_t GetLimitsMethod(uint32_t self, MessageArgs a) {
  // Order of the entries: minimum, position, maximum, step. The horizontal bar fills x and the
  // vertical one y; an axis without a bar keeps its zeros.
  FixedPoint limits[4]{};
  for (bool vertical : {false, true}) {
    HWND bar = Bar(self, vertical);
    if (!bar) continue;
    int low = 0, high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    // Bars count whole units, so a position of 12 is returned as 12.0 in 16.16. The step is the
    // cell size, or −1.0 while cell scrolling is off.
    const Fixed values[4] = {low << 16, GetScrollPos(bar, SB_CTL) << 16, high << 16,
                             CellScrolling(self) ? CellOf(self, vertical) : -kFixedOne};
    for (int i = 0; i < 4; ++i) (vertical ? limits[i].y : limits[i].x) = values[i];
  }
  for (int i = 0; i < 4; ++i) {
    if (FixedPoint* out = a.Ptr<FixedPoint>(size_t(i))) *out = limits[i];
  }
  return 0;
}

intptr_t HitMethod(uint32_t self, MessageArgs a) {
  const bool vertical = (a.Int(0) & 0xFF) != 0;
  const int code = a.Int(1), position = a.Int(2);
  HWND bar = Bar(self, vertical);
  if (!bar) return 0;
  // Thumb codes scroll by the distance from this position to the reported one. The bar itself is
  // not moved here; ScrollViewSetupScrollBars does that from the clip view's new bounds.
  const int current = GetScrollPos(bar, SB_CTL);
  const bool cells = CellScrolling(self);
  const Fixed cell = CellOf(self, vertical);
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    Fixed d = (position - current) << 16;
    if (d == 0) return 0;
    // Snaps the drag to whole cells: with cells of 10 units, a drag of 17 is 1.7 cells, rounds to
    // 2 and scrolls 20. A drag of 4 rounds to none, which the next test catches. The check for a
    // positive cell also keeps the division from a zero divisor.
    if (cells && cell > 0) d = FixedRoundFixed(FixedDivide(d, cell)) / kFixedOne * cell;
    if (d == 0) return 0;
    ScrollClip(self, vertical, d);
    ScrollViewSetupScrollBars(self);
    return 0;
  }
  const Fixed page = PageOf(self, vertical);
  Fixed amount = 0;
  switch (code) {
    case SB_LINEUP: amount = -LineAmount(page, cell, cells); break;
    case SB_LINEDOWN: amount = LineAmount(page, cell, cells); break;
    case SB_PAGEUP: amount = -PageAmount(page, cells); break;
    case SB_PAGEDOWN: amount = PageAmount(page, cells); break;
    // Goes back by the whole current position, to zero. Codes without a case, such as
    // SB_ENDSCROLL, scroll nothing.
    case SB_TOP: amount = -(current << 16); break;
    default: return 0;
  }
  if (amount == 0) return 0;
  // Lets the bar hold the new position to its range, then reads back what it took. At 95 of 100, a
  // step of 12.5 asks for 107, the bar stops at 100 and the clip view moves 5. Not redrawn here,
  // because the set-up below does it.
  SetScrollPos(bar, SB_CTL, int((int64_t(current) * kFixedOne + amount) / kFixedOne), FALSE);
  const int now = GetScrollPos(bar, SB_CTL);
  if (now != current) {
    ScrollClip(self, vertical, (now - current) << 16);
    ScrollViewSetupScrollBars(self);
  }
  return 0;
}

intptr_t SetCellSizeMethod(uint32_t self, MessageArgs a) {
  uint32_t flags = LoadU32Field(self, kScrollViewFlagsOffset);
  // Switching off clears the flag and leaves the stored size, so the flag has to be tested before
  // the size is used as a step.
  if ((a.Int(0) & 0xFF) != 0) {
    StoreInstanceI32(self, kScrollViewCellOffset, a.Int(1));
    StoreInstanceI32(self, kScrollViewCellOffset + 4, a.Int(2));
    flags |= kScrollViewCellScrolling;
  } else {
    flags &= ~kScrollViewCellScrolling;
  }
  StoreU32Field(self, kScrollViewFlagsOffset, flags);
  return 0;
}

intptr_t SetupScrollBarsMethod(uint32_t self, MessageArgs) {
  const ObjRef clip = ScrollViewClipView(self);
  const ObjRef document = clip ? DocumentView(clip) : kNullObject;
  // Without a document there is nothing to measure, and the bars keep their last range and
  // position.
  if (!document) return 0;
  // The union sets an empty rectangle to the canonical empty one: the clip view's own bounds
  // are kept for the bars. A clip view squeezed to nothing (its window smaller than its bar)
  // has no extent, and bounds held at the ends of the coordinate range are further apart than
  // a fixed value holds: the bars are reckoned in 64 bits.
  const Rect c = ViewBounds(clip);
  Rect cu = c, d = ViewBounds(document), u{};
  // The union covers the clip view as well as the document, so a clip view moved beyond the
  // document still gets a position within the range.
  RectUnion(cu, d, u);
  if (HWND h = Bar(self, false)) {
    // The range is how far the union exceeds the clip view. A surplus below one whole unit counts
    // as none.
    SetScrollRange(h, SB_CTL, 0, WholeUnits(Extent(c.left, c.right), Extent(u.left, u.right)), FALSE);
    SetScrollPos(h, SB_CTL, WholeUnits(u.left, c.left), TRUE);
  }
  if (HWND v = Bar(self, true)) {
    const int maximum = WholeUnits(Extent(c.top, c.bottom), Extent(u.top, u.bottom));
    SetScrollRange(v, SB_CTL, 0, maximum, FALSE);
    // Counted from the upper edge, which is the larger y. With a clip view from 100 to 300 and a
    // document from 0 to 500, the maximum is 500 − 200 = 300 and the position 500 − 300 = 200.
    SetScrollPos(v, SB_CTL, WholeUnits(c.bottom, u.bottom), maximum != 0);
    // A document that fits in height leaves nothing to scroll, so the bar is disabled; it comes
    // back once the maximum grows.
    EnableWindow(v, maximum != 0);
  }
  return 0;
}

// Serves scroll controls, which hold their own value, unlike HitMethod with its native bars. The
// control's vertical flag selects the axis.
intptr_t ScrollActionMethod(uint32_t self, MessageArgs a) {
  const ObjRef control = a.Obj(0);
  const int code = a.Int(1);
  if (!control) return 0;
  const bool vertical = Send(control, kMsgMCtrlTestFlag, int32_t(kControlVertical)) != 0;
  const bool cells = CellScrolling(self);
  const Fixed page = PageOf(self, vertical), cell = CellOf(self, vertical);
  Fixed amount = 0;
  switch (code) {
    case 0: amount = LineAmount(page, cell, cells); break;
    // The floor of one unit matters when the clip view has no extent: the page is then 0 and the
    // action would do nothing.
    case 1: amount = std::max(PageAmount(page, cells), kFixedOne); break;
    case 2: amount = -LineAmount(page, cell, cells); break;
    case 3: amount = -std::max(PageAmount(page, cells), kFixedOne); break;
    default: return 0;
  }
  const Fixed old = Fixed(Send(control, kMsgMCtrlGetValue));
  Send(control, kMsgMCtrlSetValue, old + amount);
  // The value is read back so that the clip view moves by what the control really took on, not by
  // what was asked.
  const Fixed now = Fixed(Send(control, kMsgMCtrlGetValue));
  if (now != old) {
    // The sign is reversed: a growing control value moves the clip view by a negative amount.
    ScrollClip(self, vertical, old - now);
    ScrollViewSetupScrollBars(self);
  }
  return 0;
}

bool RangeEmpty(HWND bar) {
  int low = 0, high = 0;
  GetScrollRange(bar, SB_CTL, &low, &high);
  return high <= low;
}

// Counterpart of ResignKeyMethod, which disables both bars. A bar whose range is empty stays
// disabled, as there is nothing to scroll.
intptr_t BecomeKeyMethod(uint32_t self, MessageArgs) {
  for (bool vertical : {false, true}) {
    if (HWND bar = Bar(self, vertical); bar && !RangeEmpty(bar)) EnableWindow(bar, TRUE);
  }
  return 0;
}

intptr_t ResignKeyMethod(uint32_t self, MessageArgs) {
  for (bool vertical : {false, true}) {
    if (HWND bar = Bar(self, vertical)) EnableWindow(bar, FALSE);
  }
  return 0;
}

intptr_t InvalidateBarsMethod(uint32_t self, MessageArgs) {
  for (bool vertical : {false, true}) {
    if (HWND bar = Bar(self, vertical)) {
      InvalidateRect(bar, nullptr, FALSE);
      // Makes the bar paint at once instead of waiting for the message loop to get to its paint
      // message.
      UpdateWindow(bar);
    }
  }
  return 0;
}

intptr_t DrawBarsMethod(uint32_t self, MessageArgs) {
  graphics::GForceSync();
  for (bool vertical : {false, true}) {
    if (HWND bar = Bar(self, vertical)) {
      ShowWindow(bar, SW_SHOW);
      InvalidateRect(bar, nullptr, TRUE);
      UpdateWindow(bar);
      // Drops whatever update region is left after the painting, so that the bar is not painted a
      // second time.
      ValidateRect(bar, nullptr);
    }
  }
  return 0;
}

// GetWindowRect answers in screen coordinates, while SetWindowPos places a child window in its
// parent's client coordinates; the corners are converted to match.
RECT WindowRectIn(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(parent, &corners[0]);
  ScreenToClient(parent, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The vertical bar hangs one pixel past the client's right edge, so that a column of the
// scroll view between the clip view and the bar belongs to no view: nothing draws it, and a
// narrower window would keep there what an earlier, wider layout drew (a grid line). The column
// is painted white, the window canvas's own background, and shown.
void ClearStripBesideBar(ObjRef self, HWND parent, HWND vBar) {
  const ObjRef clip = ScrollViewClipView(self);
  if (!parent || !vBar || !clip || !ViewIsVisible(self)) return;
  const Rect clipInWindow = ViewRectToView(self, kNullObject, ViewFrame(clip));
  const Fixed barLeft = Fixed(WindowRectIn(vBar, parent).left) * kFixedOne;
  // A bar that starts at or before the clip view's right edge leaves no gap to paint.
  if (barLeft <= clipInWindow.right) return;
  Rect strip{clipInWindow.right, clipInWindow.top, barLeft, clipInWindow.bottom};
  WithViewFocus(self, [&] {
    graphics::GSetGray(kFixedOne);
    // The strip was built in window coordinates, but the focus is on this view, so it is converted
    // back for drawing.
    graphics::GFillRect(ViewRectFromView(self, kNullObject, strip));
  });
  // The canvas is told about the strip in window coordinates, hence the unconverted rectangle.
  Send(ViewCanvas(self), kMsgMCanvasInvalRect, &strip);
}

// Receives the old width and height; the view's frame already has the new ones. Places the native
// bars, fits the clip view, runs the inherited resize and then reckons the bars.
intptr_t ResizeSubviewsMethod(uint32_t self, MessageArgs a) {
  const Fixed oldWidth = a.Int(0), oldHeight = a.Int(1);
  HWND hBar = Bar(self, false), vBar = Bar(self, true), grip = ScrollViewGrip(self);
  // The parent window is known through the bars alone; a view without bars skips their placement.
  HWND parent = hBar ? GetParent(hBar) : vBar ? GetParent(vBar) : nullptr;
  if (parent) {
    RECT client{};
    GetClientRect(parent, &client);
    const int vw = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
    const Rect f = ViewFrame(self);
    const int width = FixedRound(Width(f)), height = FixedRound(Height(f));
    const int oldW = FixedRound(oldWidth), oldH = FixedRound(oldHeight);
    const int cw = client.right - client.left;
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOREDRAW;
    if (hBar) {
      // Keeps the bar's left margin when the scroll view fills the client area.
      const RECT old = WindowRectIn(hBar, parent);
      // Say view and client grow from 400 to 500, the bar spans 0 to 383 and the vertical bar
      // takes 17: left is 400 − 383 + 0 − 17 = 0 and right is 500 − 17 = 483, so the margin
      // survives and the bar fills the new width.
      const int left = oldW - (old.right - old.left) + (width - cw) - (vBar ? vw : 0);
      const int right = client.right - (vBar ? vw : 0);
      SetWindowPos(hBar, nullptr, left, client.bottom - hh, right - left, hh, kPlace);
    }
    if (vBar) {
      // Keeps the bar's top margin.
      const RECT old = WindowRectIn(vBar, parent);
      const int top = (oldH > 0 ? oldH - (old.bottom - old.top) : 0) + client.bottom - height - (hBar ? hh : 0);
      // In a window shorter than the margins the lower end would lie above the top; the bar then
      // gets height 0 instead of a negative one.
      const int bottom = std::max(top, int(client.bottom) - (hBar ? hh : 0));
      SetWindowPos(vBar, nullptr, client.right + 1 - vw, top, vw, bottom - top, kPlace);
    }
    if (grip) {
      // A maximized window cannot be resized by dragging, so its grip is disabled.
      EnableWindow(grip, !IsZoomed(parent));
      SetWindowPos(grip, nullptr, client.right - vw, client.bottom - hh, vw, hh, kPlace);
    }
  }
  if (const ObjRef clip = ScrollViewClipView(self)) {
    const Rect b = ViewBounds(self), cf = ViewFrame(clip);
    const Fixed dw = Width(ViewFrame(self)) - oldWidth, dh = Height(ViewFrame(self)) - oldHeight;
    const Fixed clipW = Width(cf) + dw, clipH = Height(cf) + dh;
    // The clip view hangs from the upper edge and leaves the room below to the horizontal bar:
    // with a view 350 high and a clip view of 333, its origin is at 17.
    ViewMoveTo(clip, b.left, b.bottom - clipH);
    ViewSizeTo(clip, clipW, clipH);
    const FixedPoint o = ViewDrawOrigin(clip), s = ViewDrawScale(clip);
    // Far zoomed out the growth reaches past the coordinates: the shift holds at their end.
    if (dh != 0 && s.y != 0) ViewSetDrawOrigin(clip, o.x, FixedFarEdge(o.y, -dh, s.y));
  }
  // Calls the inherited method directly; sending the message would arrive here again.
  LookupMethod(kClassMView, kMsgMViewResizeSubviews)(self, a);
  if (const ObjRef clip = ScrollViewClipView(self)) ZeruViewScroll(clip, 0, 0);
  // Reads the clip view's bounds, so it has to follow every change of size and origin above.
  ScrollViewSetupScrollBars(self);
  // Comes last because it measures the gap between the final places of bar and clip view.
  ClearStripBesideBar(self, parent, vBar);
  return 0;
}

intptr_t FreeMethod(uint32_t self, MessageArgs a) {
  DestroyBars(self);
  const ObjRef clip = ScrollViewClipView(self);
  // The field is cleared before its reference is given up, so nothing that runs during the release
  // can reach the clip view through it.
  StoreInstanceI32(self, kScrollViewClipOffset, 0);
  if (clip) Release(clip);
  return LookupMethod(kClassZeruView, kMsgFree)(self, a);
}

intptr_t CloneMethod(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(LookupMethod(kClassZeruView, kMsgClone)(self, a));
  // The inherited clone may carry over the handles. Two scroll views with the same windows would
  // both destroy them, so the copy starts without bars or grip.
  for (int32_t offset : {kScrollViewHBarOffset, kScrollViewVBarOffset, kScrollViewGripOffset})
    StorePointerField<HWND>(copy, offset, nullptr);
  // Gives the copy's field a reference of its own, to balance the release in FreeMethod.
  if (const ObjRef clip = ScrollViewClipView(copy)) Retain(clip);
  return copy;
}

// --- clip view messages --------------------------------------------------------------------------

intptr_t NewClipViewMethod(uint32_t cls, MessageArgs a) {
  return NewClipView(ClassId(cls), *a.Ptr<const Rect>(0), a.Obj(1));
}

// Fills in grey the bands of the visible rectangle that the document does not cover.
intptr_t ClipDrawMethod(uint32_t self, MessageArgs) {
  const ObjRef document = DocumentView(self);
  Rect v{};
  if (!document || !Send(self, kMsgMViewGetVisibleRect, &v)) return 0;
  const Rect d = ViewBounds(document);
  // The usual early end: a document that covers the visible rectangle leaves no band to fill.
  if (RectContainsRect(d, v)) return 0;
  WithViewFocus(self, [&] {
    // 0xC000 is 0.75 in 16.16, a light grey.
    graphics::GSetGray(0xC000);
    // The bands may overlap in the corners, which does no harm as they share one grey. If 0 to 200
    // is visible and the document ends at 150, the last band covers 150 to 200.
    if (d.bottom < v.bottom) graphics::GFillRect(Rect{v.left, d.bottom, v.right, v.bottom});
    if (d.top > v.top) graphics::GFillRect(Rect{v.left, v.top, v.right, d.top});
    if (d.left > v.left) graphics::GFillRect(Rect{v.left, v.top, d.left, v.bottom});
    if (d.right < v.right) graphics::GFillRect(Rect{d.right, v.top, v.right, v.bottom});
  });
  return 0;
}

struct Row {
  ClassId cls;
  MessageId message;
  Method method;
};
// Binds class and message to a function. A message not listed for a class falls to what the class
// inherits, so the clip view replaces nothing but its drawing.
constexpr Row kMethods[] = {
    {kClassScrollView, kMsgNewScrollView, NewScrollViewMethod},
    {kClassScrollView, kMsgScrollViewGetLimits, GetLimitsMethod},
    {kClassScrollView, kMsgScrollViewHit, HitMethod},
    {kClassScrollView, kMsgScrollViewSetCellSize, SetCellSizeMethod},
    {kClassScrollView, kMsgScrollViewSetupScrollBars, SetupScrollBarsMethod},
    {kClassScrollView, kMsgScrollAction, ScrollActionMethod},
    {kClassScrollView, kMsgMViewBecomeKey, BecomeKeyMethod},
    {kClassScrollView, kMsgMViewResignKey, ResignKeyMethod},
    {kClassScrollView, kMsgMViewInvalidate, InvalidateBarsMethod},
    {kClassScrollView, kMsgMViewDraw, DrawBarsMethod},
    {kClassScrollView, kMsgMViewResizeSubviews, ResizeSubviewsMethod},
    {kClassScrollView, kMsgFree, FreeMethod},
    {kClassScrollView, kMsgClone, CloneMethod},
    {kClassClipView, kMsgNewClipView, NewClipViewMethod},
    {kClassClipView, kMsgMViewDraw, ClipDrawMethod},
};

}  // namespace

ObjRef NewClipView(ClassId cls, const Rect& frame, ObjRef documentView) {
  const ObjRef clip = NewView(cls, &frame);
  // Autosizing is off so that a resized clip view shows more or less of the document instead of
  // stretching it.
  Send(clip, kMsgMViewSetAutosizeSubviews, int32_t(0));
  if (documentView) ViewAddSubview(clip, documentView);
  return clip;
}

// Builds the bars, the grip and the clip view in one guarded step, since each of them can fail.
// The result belongs to the caller.
ObjRef NewScrollView(const ScrollViewSpec& spec) {
  const ObjRef self = NewView(spec.cls, &spec.frame);
  SetViewAutosizing(self, kSizeWidth | kSizeHeight);
  Send(self, kMsgMViewSetAutosizeSubviews, int32_t(1));
  const Fixed h = HScrollBarHeight(), v = VScrollBarWidth();
  const Rect& f = spec.frame;
  // Declared outside the guarded step so that the cleanup can see whether the clip view was made.
  ObjRef clip = kNullObject;
  WithCleanupOnFailure(
      [&] {
        HWND parent = ParentWindow(spec.window);
        const int ch = ClientHeight(parent);
        RECT hRect{}, vRect{};
        if (spec.withHorizontalBar) {
          hRect = spec.hBarRect ? GivenPixels(*spec.hBarRect)
                                : ToPixels(Rect{f.left - kFixedOne, f.top - kFixedOne, f.right + 2 * kFixedOne - h,
                                                f.top - kFixedOne + v},
                                           ch);
          HWND bar = MakeBar(parent, SBS_HORZ, kHorizontalBarId, hRect);
          // Stored right after creation: if a later step fails, DestroyBars finds the window
          // through this field.
          StorePointerField<HWND>(self, kScrollViewHBarOffset, bar);
          // A provisional range with the thumb in the middle, replaced when the bars are first set
          // up from clip view and document.
          SetScrollRange(bar, SB_CTL, 0, 8192, FALSE);
          SetScrollPos(bar, SB_CTL, 4096, FALSE);
        }
        if (spec.withVerticalBar) {
          vRect = spec.vBarRect ? GivenPixels(*spec.vBarRect)
                                : ToPixels(Rect{f.right + kFixedOne - h, f.top + v, f.right + kFixedOne,
                                                f.bottom + kFixedOne},
                                           ch);
          HWND bar = MakeBar(parent, SBS_VERT, kVerticalBarId, vRect);
          StorePointerField<HWND>(self, kScrollViewVBarOffset, bar);
          SetScrollRange(bar, SB_CTL, 0, 8192, FALSE);
          SetScrollPos(bar, SB_CTL, 4096, FALSE);
        }
        if (spec.withHorizontalBar && spec.withVerticalBar) {
          // A square of the bar thickness right after the end of a given bar, else in the
          // frame's bottom-right corner.
          const int sw = FixedRound(v), sh = FixedRound(h);
          RECT g = ToPixels(Rect{f.right + kFixedOne - h, f.top - kFixedOne, f.right + kFixedOne, f.top - kFixedOne + v}, ch);
          if (spec.hBarRect) g = RECT{hRect.right, hRect.top, hRect.right + sw, hRect.top + sh};
          else if (spec.vBarRect) g = RECT{vRect.left, vRect.bottom, vRect.left + sw, vRect.bottom + sh};
          StorePointerField<HWND>(self, kScrollViewGripOffset, MakeBar(parent, SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 0, g));
        }
        const Fixed w = Width(f), ht = Height(f);
        // The default leaves room for the bars that were asked for: with a 400 × 300 frame and
        // both bars 17 thick it is 17 to 300 in height and 0 to 383 in width.
        const Rect clipRect = spec.clipRect ? *spec.clipRect
                                            : Rect{0, spec.withHorizontalBar ? h : 0, w - (spec.withVerticalBar ? v : 0), ht};
        clip = NewClipView(spec.clipClass, clipRect, spec.documentView);
      },
      [&] {
        DestroyBars(self);
        if (clip) Release(clip);
        Release(self);
      });
  ViewAddSubview(self, clip);
  // The reference from NewClipView stays with this field until FreeMethod releases it.
  StoreInstanceI32(self, kScrollViewClipOffset, int32_t(clip));
  return self;
}

// Hands out the field without adding a reference; a caller that keeps the clip view has to retain
// it.
ObjRef ScrollViewClipView(ObjRef v) { return ObjRef(LoadInstanceI32(v, kScrollViewClipOffset)); }
HWND ScrollViewBar(ObjRef v, bool vertical) { return Bar(v, vertical); }
HWND ScrollViewGrip(ObjRef v) { return LoadPointerField<HWND>(v, kScrollViewGripOffset); }
void ScrollViewSetupScrollBars(ObjRef v) { Send(v, kMsgScrollViewSetupScrollBars); }
// Each pointer may be null when that limit is not wanted.
void ScrollViewGetLimits(ObjRef v, FixedPoint* minimum, FixedPoint* position, FixedPoint* maximum, FixedPoint* step) {
  Send(v, kMsgScrollViewGetLimits, minimum, position, maximum, step);
}

// Has to run before the first scroll view is made: creation relies on the instance size, and the
// calls above go through the methods registered here. The clip view adds no fields, so it has the
// size of a plain view.
void InstallScrollViewMethods() {
  SetFrameworkInstanceSize(kClassScrollView, kScrollViewSize);
  SetFrameworkInstanceSize(kClassClipView, kViewSize);
  for (const Row& r : kMethods) DefineMethod(r.cls, r.message, r.method);
}

}  // namespace ui::framework
