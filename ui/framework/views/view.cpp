/*
 * Implements the base view class as message handlers over raw instance fields, listed in one table
 * that is installed for the class. Many exported functions only send the matching message, so a
 * subclass that answers it differently is still reached. A change of frame, origin or scale marks
 * the canvas stale down the subtree, and the canvas parameters are worked out again only when a
 * canvas is next asked for. Linking a view to a window gives it a canvas, a next responder and a
 * tooltip, and then does the same for its subviews. Drawing runs between a focus and an unfocus,
 * which must pair up on one stack shared by all views.
 */
#include "ui/framework/views/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "winapi/controls/tooltip.h"
#include "winapi/user.h"

namespace ui::framework {

// view_conversions.cpp
void ComputeViewCanvasParms(ObjRef view, const Rect* superBounds, FixedPoint superScale, FixedPoint& origin,
                            FixedPoint& scale, Rect& visible);

namespace {

// --- fields ----------------------------------------------------------------------------------

ObjRef Obj(ObjRef v, int32_t offset) { return ObjRef(LoadInstanceI32(v, offset)); }
// Stores the bare reference without touching any count; callers that own what the slot holds pair
// this with Retain and Release themselves.
void SetObj(ObjRef v, int32_t offset, ObjRef o) { StoreInstanceI32(v, offset, int32_t(o)); }
Fixed Fx(ObjRef v, int32_t offset) { return LoadInstanceI32(v, offset); }
void SetFx(ObjRef v, int32_t offset, Fixed f) { StoreInstanceI32(v, offset, f); }
// Returns a copy rather than a pointer into the instance, so a caller can keep the old rectangle
// across messages that change the field.
Rect LoadRect(ObjRef v, int32_t offset) {
  Rect r;
  std::memcpy(&r, HandleData(v) + offset, sizeof r);
  return r;
}
void StoreRect(ObjRef v, int32_t offset, const Rect& r) { std::memcpy(HandleData(v) + offset, &r, sizeof r); }
FixedPoint LoadPoint(ObjRef v, int32_t offset) { return FixedPoint{Fx(v, offset), Fx(v, offset + 4)}; }
void StorePoint(ObjRef v, int32_t offset, FixedPoint p) {
  SetFx(v, offset, p.x);
  SetFx(v, offset + 4, p.y);
}
void SetFlags(ObjRef v, uint32_t flags) { StoreU32Field(v, kViewFlagsOffset, flags); }
void SetFlag(ObjRef v, uint32_t bit, bool on) {
  const uint32_t f = ViewFlags(v);
  SetFlags(v, on ? f | bit : f & ~bit);
}
// The slot holds a raw pointer to a heap string owned by the view: FreeViewMethod deletes it,
// SetViewHelpText replaces it, and CloneView clears it in the copy so that two views do not delete
// the same string.
std::u16string* HelpSlot(ObjRef v) { return LoadPointerField<std::u16string*>(v, kViewHelpTextOffset); }
void SetHelpSlot(ObjRef v, std::u16string* p) { StorePointerField(v, kViewHelpTextOffset, p); }

bool AnswersMessage(ObjRef obj, MessageId m) {
  return obj && RespondsTo(obj, m);
}

// Each subview, in drawing order; the list tolerates changes while it is walked.
template <class Fn>
void EachSubview(ObjRef view, Fn&& fn) {
  // The walk runs over a copy of the references: a subview added by fn is not visited, and one
  // removed by fn still is. The copy takes no counts, so fn must not free a subview whose turn is
  // still to come.
  const ObjRef list = ViewSubviews(view);
  if (!list) return;
  std::vector<ObjRef> items;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef s = MListAt(list, i)) items.push_back(s);
  }
  for (ObjRef s : items) fn(s);
}

// The bounds start at the drawing origin and span the frame's size divided by the scale. A frame
// 200 wide at scale 2 with origin 10 gives bounds from 10 to 110. Call this after any change to
// the frame's size, the origin or the scale.
void RecomputeBounds(ObjRef v) {
  const Rect f = ViewFrame(v);
  const FixedPoint o = ViewDrawOrigin(v), s = ViewDrawScale(v);
  // A tiny scale or a far origin holds the far edges at the end of the fixed range, as point
  // conversions hold.
  const Rect b{o.x, o.y, FixedFarEdge(o.x, f.right - f.left, s.x), FixedFarEdge(o.y, f.bottom - f.top, s.y)};
  StoreRect(v, kViewBoundsOffset, b);
}

// Only reversed edges count as empty; a rectangle of zero width or height does not.
bool RectIsEmpty(const Rect& r) { return r.right < r.left || r.bottom < r.top; }

// --- the focus stack -------------------------------------------------------------------------

std::vector<ObjRef>& FocusStack() {
  // Holds uncounted references, so a view being freed has to take its own entries out (see
  // FreeViewMethod).
  static std::vector<ObjRef> stack;
  return stack;
}

// --- tooltips --------------------------------------------------------------------------------

bool ToolRect(ObjRef view, ObjRef window, HWND& hwnd, RECT& rect) {
  hwnd = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle));
  if (!hwnd) return false;
  const Rect w = ViewRectToView(view, kNullObject, ViewBounds(view));
  RECT client{};
  GetClientRect(hwnd, &client);
  rect = RectFromFixedRect(w);
  const int h = client.bottom - client.top;
  // View coordinates grow upwards and client coordinates downwards, so both edges are measured
  // from the client height and trade places: in a client area 300 high, edges at 20 and 60 become
  // 280 and 240. Both results are worked out before either is stored, because each needs the
  // other's old value.
  const LONG top = h - rect.bottom, bottom = h - rect.top;
  rect.top = top;
  rect.bottom = bottom;
  return true;
}

// Shared by adding a tool and by moving its rectangle. Returns false without sending anything when
// the view has no window, the window has no tooltip control, or there is no window handle.
bool SendToolMessage(ObjRef view, UINT message) {
  const ObjRef window = ViewWindow(view);
  if (!window || !AnswersMessage(window, kMsg_MWinGetToolTip)) return false;
  HWND tip = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetToolTip));
  HWND hwnd = nullptr;
  RECT rect{};
  if (!tip || !ToolRect(view, window, hwnd, rect)) return false;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  // Makes the tooltip control pass mouse messages on to the window beneath it, so a visible tip
  // does not swallow clicks.
  info.uFlags = TTF_TRANSPARENT;
  info.hwnd = hwnd;
  // The window handle and this id together name the tool, so the view's reference must be the same
  // when the tool is added and when its rectangle is changed.
  info.uId = UINT_PTR(view);
  info.rect = rect;
  // The control asks the window for the text when it is about to show the tip, so no text is
  // stored with the tool.
  info.lpszText = LPSTR_TEXTCALLBACKW;
  return SendMessageW(tip, message, 0, LPARAM(&info)) != 0;
}

// --- messages --------------------------------------------------------------------------------

const Rect* RectArg(MessageArgs a, size_t i) { return a.Ptr<const Rect>(i); }

intptr_t NewMViewMethod(uint32_t cls, MessageArgs a) { return NewView(ClassId(cls), RectArg(a, 0)); }
intptr_t NewMethod(uint32_t cls, MessageArgs) { return NewView(ClassId(cls), nullptr); }

// Each slot is cleared before its object is released, so code that runs during the release finds
// null in the view and not a dying reference.
intptr_t FreeViewMethod(uint32_t self, MessageArgs) {
  delete HelpSlot(self);
  SetHelpSlot(self, nullptr);
  ObjRef canvas = Obj(self, kViewCanvasOffset);
  SetObj(self, kViewCanvasOffset, kNullObject);
  if (canvas) Release(canvas);
  ObjRef cursor = Obj(self, kViewCursorOffset);
  SetObj(self, kViewCursorOffset, kNullObject);
  if (cursor) Release(cursor);
  ObjRef list = Obj(self, kViewSubviewsOffset);
  SetObj(self, kViewSubviewsOffset, kNullObject);
  // The view owns its subviews, so they go together with the list.
  if (list) MListFreeWithElements(list);
  // Removes every entry, since one view can be focused more than once, and the mouse-over slot is
  // cleared too; both would otherwise go on naming a freed object.
  std::erase(FocusStack(), self);
  if (FrameworkGlobals().mouseOver == self) FrameworkGlobals().mouseOver = kNullObject;
  ObjectFree(self);
  return 0;
}

// The copy starts detached, with no superview, subviews, window, canvas or help text, because
// those references belong to the original and were copied without being counted. The cursor is
// shared instead, so it gets a count of its own.
intptr_t CloneView(uint32_t self, MessageArgs) {
  const ObjRef copy = ObjectClone(self);
  for (int32_t offset : {kViewSuperviewOffset, kViewSubviewsOffset, kViewWindowOffset, kViewCanvasOffset})
    SetObj(copy, offset, kNullObject);
  SetHelpSlot(copy, nullptr);
  if (const ObjRef cursor = Obj(copy, kViewCursorOffset)) Retain(cursor);
  return copy;
}

intptr_t Zero(uint32_t, MessageArgs) { return 0; }
intptr_t AddSubview(uint32_t self, MessageArgs a) {
  ViewAddSubview(self, a.Obj(0));
  return 0;
}
intptr_t AddSubviewBefore(uint32_t self, MessageArgs a) {
  ViewAddSubviewBefore(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t DisplayOpaque(uint32_t self, MessageArgs a) {
  ObjRef v = ObjRef(Send(self, kMsgMViewOpaqueAncestor));
  Send(v, kMsgMViewDisplay, RectArg(a, 0), int16_t(a.Int(1)));
  return 0;
}
intptr_t Focus(uint32_t self, MessageArgs) { return ViewFocus(self); }
intptr_t Unfocus(uint32_t self, MessageArgs) {
  ViewUnfocus(self);
  return 0;
}
intptr_t GetBounds(uint32_t self, MessageArgs a) {
  if (Rect* out = a.Ptr<Rect>(0)) *out = ViewBounds(self);
  return 0;
}
intptr_t GetFrame(uint32_t self, MessageArgs a) {
  if (Rect* out = a.Ptr<Rect>(0)) *out = ViewFrame(self);
  return 0;
}
intptr_t GetSubviews(uint32_t self, MessageArgs) { return ViewSubviews(self); }
intptr_t GetSuperview(uint32_t self, MessageArgs) { return ViewSuperview(self); }
// The output pointer may be null; the result still tells whether any part of the view shows.
intptr_t GetVisibleRect(uint32_t self, MessageArgs a) {
  Rect r{};
  const bool shown = ViewGetVisibleRect(self, r);
  if (Rect* out = a.Ptr<Rect>(0)) *out = r;
  return shown;
}
intptr_t GetWindow(uint32_t self, MessageArgs) { return ViewWindow(self); }
intptr_t HitTest(uint32_t self, MessageArgs a) {
  if (!ViewIsVisible(self)) return 0;
  const std::shared_ptr<Canvas> canvas = CanvasOf(ViewCanvas(self));
  // The point is in window coordinates, as the canvas bounds are, which is why it goes down to the
  // subviews unconverted. Points on any of the four edges count as inside.
  const Fixed x = a.Int(0), y = a.Int(1);
  if (!canvas || x < canvas->bounds.left || x > canvas->bounds.right || y < canvas->bounds.top ||
      y > canvas->bounds.bottom)
    return 0;
  // Later subviews are drawn over earlier ones, so the walk goes backwards and the topmost one to
  // claim the point wins. The view itself is the hit only when no subview answers.
  const ObjRef list = ViewSubviews(self);
  for (int32_t i = list ? MListSize(list) - 1 : -1; i >= 0; --i) {
    const ObjRef s = MListAt(list, i);
    if (s && AnswersMessage(s, kMsgMViewHitTest)) {
      if (const intptr_t hit = Send(s, kMsgMViewHitTest, x, y)) return hit;
    }
  }
  return self;
}
intptr_t Invalidate(uint32_t self, MessageArgs a) {
  if (!ViewIsVisible(self)) return 0;
  const ObjRef canvas = ViewCanvas(self);
  if (!canvas) return 0;
  // No rectangle means the whole bounds. The canvas takes window coordinates, so the area is
  // converted before it is sent.
  const Rect own = RectArg(a, 0) ? *RectArg(a, 0) : ViewBounds(self);
  Rect w = ViewRectToView(self, kNullObject, own);
  Send(canvas, kMsgMCanvasInvalRect, &w);
  return 0;
}
intptr_t IsOpaque(uint32_t self, MessageArgs) { return (ViewFlags(self) & kViewOpaque) != 0; }
intptr_t IsVisible(uint32_t self, MessageArgs) { return ViewIsVisible(self); }
intptr_t MoveBy(uint32_t self, MessageArgs a) {
  const Rect f = ViewFrame(self);
  ViewMoveTo(self, f.left + a.Int(0), f.top + a.Int(1));
  return 0;
}
intptr_t MoveToMethod(uint32_t self, MessageArgs a) {
  const Fixed x = a.Int(0), y = a.Int(1);
  Rect f = ViewFrame(self);
  // A move to the same place ends here, with no invalidation and no stale canvas.
  if (x == f.left && y == f.top) return 0;
  const bool autoInval = (ViewFlags(self) & kViewAutoInval) != 0;
  const Fixed dx = x - f.left, dy = y - f.top;
  f = Rect{x, y, f.right + dx, f.bottom + dy};
  // The bounds depend on size, origin and scale, so a move leaves them alone; only the canvas has
  // to follow the new place.
  StoreRect(self, kViewFrameOffset, f);
  ViewUpdateCanvas(self);
  if (autoInval) ViewInvalidate(self, nullptr);
  // Subview frames are in this view's coordinates and normally stay as they are during a move.
  // With this bit they are shifted by the same distance as well.
  if (ViewAutosizing(self) & kSizeMoveSubviews) {
    EachSubview(self, [&](ObjRef s) {
      const Rect sf = ViewFrame(s);
      ViewMoveTo(s, sf.left + dx, sf.top + dy);
    });
  }
  return 0;
}
// Starts with the view itself and stops at the first opaque one. When none is opaque the topmost
// view is returned, so the result is not null.
intptr_t OpaqueAncestor(uint32_t self, MessageArgs) {
  ObjRef v = self;
  while (!(ViewFlags(v) & kViewOpaque) && ViewSuperview(v)) v = ViewSuperview(v);
  return v;
}
intptr_t PointFromView(uint32_t self, MessageArgs a) {
  if (FixedPoint* out = a.Ptr<FixedPoint>(3)) *out = ViewPointFromView(self, a.Obj(0), {a.Int(1), a.Int(2)});
  return 0;
}
intptr_t PointToView(uint32_t self, MessageArgs a) {
  if (FixedPoint* out = a.Ptr<FixedPoint>(3)) *out = ViewPointToView(self, a.Obj(0), {a.Int(1), a.Int(2)});
  return 0;
}
// The source rectangle must be given, as it is read without a test; only the output pointer may be
// null. RectToView works the same way.
intptr_t RectFromView(uint32_t self, MessageArgs a) {
  if (Rect* out = a.Ptr<Rect>(2)) *out = ViewRectFromView(self, a.Obj(0), *RectArg(a, 1));
  return 0;
}
intptr_t RectToView(uint32_t self, MessageArgs a) {
  if (Rect* out = a.Ptr<Rect>(2)) *out = ViewRectToView(self, a.Obj(0), *RectArg(a, 1));
  return 0;
}
intptr_t RemoveFromSuperview(uint32_t self, MessageArgs) {
  ViewRemoveFromSuperview(self);
  return 0;
}
// Multiplies the present scale instead of replacing it: 1.5 on a scale of 2 gives 3. The result
// goes through the set message, which also brings the bounds and the canvas up to date.
intptr_t Scale(uint32_t self, MessageArgs a) {
  const FixedPoint s = ViewDrawScale(self);
  ViewSetDrawScale(self, FixedMultiply(a.Int(0), s.x), FixedMultiply(a.Int(1), s.y));
  return 0;
}
// Only the low byte of the argument is taken as the truth value, so 0x100 counts as false. The
// other flag setters read theirs the same way.
intptr_t SetAutoInval(uint32_t self, MessageArgs a) {
  SetFlag(self, kViewAutoInval, (a.Int(0) & 0xFF) != 0);
  return 0;
}
intptr_t SetAutosizeSubviews(uint32_t self, MessageArgs a) {
  SetFlag(self, kViewAutosizeSubviews, (a.Int(0) & 0xFF) != 0);
  return 0;
}
intptr_t SetAutosizing(uint32_t self, MessageArgs a) {
  SetViewAutosizing(self, uint16_t(a.Int(0)));
  return 0;
}
intptr_t SetCursor(uint32_t self, MessageArgs a) {
  const ObjRef cursor = a.Obj(0);
  // The new cursor is retained before the old one is released; setting the same cursor again would
  // otherwise risk dropping its last count.
  if (cursor) Retain(cursor);
  ObjRef old = Obj(self, kViewCursorOffset);
  SetObj(self, kViewCursorOffset, cursor);
  if (old) Release(old);
  if (const ObjRef app = FrameworkGlobals().app; app && AnswersMessage(app, kMsg_MAppCursorChanged))
    Send(app, kMsg_MAppCursorChanged);
  return 0;
}
intptr_t SetViewDrawOrigin(uint32_t self, MessageArgs a) {
  StorePoint(self, kViewOriginOffset, {a.Int(0), a.Int(1)});
  // The bounds are derived from the origin, so they are refreshed before the canvas is marked
  // stale; the canvas parameters are worked out later from the stored fields.
  RecomputeBounds(self);
  ViewUpdateCanvas(self);
  return 0;
}
intptr_t SetViewDrawScale(uint32_t self, MessageArgs a) {
  StorePoint(self, kViewScaleOffset, {a.Int(0), a.Int(1)});
  RecomputeBounds(self);
  ViewUpdateCanvas(self);
  return 0;
}
// A frame change is a move followed by a resize, so a subclass that handles those two messages
// sees this one as well. The rectangle must not be null.
intptr_t SetFrameMethod(uint32_t self, MessageArgs a) {
  const Rect r = *RectArg(a, 0);
  ViewMoveTo(self, r.left, r.top);
  ViewSizeTo(self, r.right - r.left, r.bottom - r.top);
  return 0;
}
intptr_t SetOpaque(uint32_t self, MessageArgs a) {
  SetFlag(self, kViewOpaque, (a.Int(0) & 0xFF) != 0);
  return 0;
}
// Looks upwards for the nearest superview that has a window handle of its own and points the
// canvas at it. A plain view answers zero and is passed over, and the search ends before the
// window's content view. When none is found the canvas stays as ViewLink made it.
intptr_t SetPort(uint32_t self, MessageArgs) {
  const ObjRef window = ViewWindow(self);
  const ObjRef content = window && AnswersMessage(window, kMsgMWinGetContentView)
                             ? ObjRef(Send(window, kMsgMWinGetContentView))
                             : kNullObject;
  for (ObjRef v = ViewSuperview(self); v && v != content; v = ViewSuperview(v)) {
    if (!AnswersMessage(v, kMsgMViewGetHandle)) continue;
    if (HWND h = reinterpret_cast<HWND>(Send(v, kMsgMViewGetHandle))) {
      CanvasSetWindowHandle(Obj(self, kViewCanvasOffset), h);
      return 0;
    }
  }
  return 0;
}
intptr_t SizeBy(uint32_t self, MessageArgs a) {
  const Rect f = ViewFrame(self);
  ViewSizeTo(self, f.right - f.left + a.Int(0), f.bottom - f.top + a.Int(1));
  return 0;
}
intptr_t SizeFromView(uint32_t self, MessageArgs a) {
  FixedPoint out{};
  const bool fits = ViewSizeFromView(self, a.Obj(0), {a.Int(1), a.Int(2)}, out);
  if (FixedPoint* p = a.Ptr<FixedPoint>(3)) *p = out;
  return fits;
}
intptr_t SizeToView(uint32_t self, MessageArgs a) {
  FixedPoint out{};
  const bool fits = ViewSizeToView(self, a.Obj(0), {a.Int(1), a.Int(2)}, out);
  if (FixedPoint* p = a.Ptr<FixedPoint>(3)) *p = out;
  return fits;
}
intptr_t ViewSizeToMethod(uint32_t self, MessageArgs a) {
  const Fixed w = a.Int(0), h = a.Int(1);
  const Rect f = ViewFrame(self);
  const Fixed oldW = f.right - f.left, oldH = f.bottom - f.top;
  if (w != oldW || h != oldH) {
    // A view without a superview has nothing behind it to invalidate, so it stands in as its own
    // target, and its own flag decides whether to invalidate.
    const ObjRef target = ViewSuperview(self) ? ViewSuperview(self) : self;
    const bool inval = (ViewFlags(target) & kViewAutoInval) != 0;
    // The strips a shrinking view leaves, in the target's coordinates (the frame's).
    const auto invalidate = [&](const Rect& r) {
      if (!inval) return;
      if (target == self) {
        // Here the strip is in window coordinates, while an invalidation takes the view's own, so
        // it is converted first.
        const Rect own = ViewRectFromView(self, ViewSuperview(self), r);
        ViewInvalidate(self, &own);
      } else {
        ViewInvalidate(target, &r);
      }
    };
    // Strips given up by shrinking are invalidated before the frame changes, while the old area
    // still belongs to the view; strips gained by growing come after it, once the canvas has been
    // marked for the new size. With left at 10, going from 100 to 60 wide invalidates 70 to 110
    // first, and going from 60 to 100 invalidates the same strip last.
    if (w < oldW) invalidate(Rect{f.left + w, f.top, f.right, f.bottom});
    if (h < oldH) invalidate(Rect{f.left, f.top + h, f.right, f.bottom});
    const Rect n{f.left, f.top, f.left + w, f.top + h};
    StoreRect(self, kViewFrameOffset, n);
    RecomputeBounds(self);
    ViewUpdateCanvas(self);
    if (w > oldW) invalidate(Rect{n.left + oldW, n.top, n.right, n.bottom});
    if (h > oldH) invalidate(Rect{n.left, n.top + oldH, n.right, n.bottom});
  }
  // Sent even when the size is unchanged. The old size goes along because the subviews work out
  // the growth from it and the view's present bounds.
  if (ViewFlags(self) & kViewAutosizeSubviews) Send(self, kMsgMViewResizeSubviews, oldW, oldH);
  return 0;
}
intptr_t TrackMouse(uint32_t self, MessageArgs a) {
  const std::shared_ptr<Canvas> canvas = CanvasOf(ViewCanvas(self));
  // Receives the position when the caller gives no pointer. A view without a canvas answers zero
  // and leaves the caller's point untouched.
  FixedPoint scratch{};
  FixedPoint* out = a.Ptr<FixedPoint>(0);
  return canvas ? canvas->Mouse(out ? *out : scratch) : 0;
}
intptr_t Translate(uint32_t self, MessageArgs a) {
  const FixedPoint o = ViewDrawOrigin(self);
  ViewSetDrawOrigin(self, o.x + a.Int(0), o.y - a.Int(1));
  return 0;
}
template <int32_t kOffset>
intptr_t GetField(uint32_t self, MessageArgs) {
  return Fx(self, kOffset);
}
template <int32_t kOffset>
intptr_t SetField(uint32_t self, MessageArgs a) {
  // The previous value is the result, so a caller can put it back later.
  const Fixed old = Fx(self, kOffset);
  SetFx(self, kOffset, a.Int(0));
  return old;
}
intptr_t CanResignKey(uint32_t self, MessageArgs) {
  // Once one subview refuses, the rest are not asked. A subview that does not know the message
  // counts as willing, and a view without subviews always agrees.
  bool all = true;
  EachSubview(self, [&](ObjRef s) {
    all = all && (!AnswersMessage(s, kMsgMViewCanResignKey) || Send(s, kMsgMViewCanResignKey));
  });
  return all;
}
intptr_t GetCursor(uint32_t self, MessageArgs) { return Obj(self, kViewCursorOffset); }
intptr_t Link(uint32_t self, MessageArgs a) {
  ViewLink(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t AddToolTip(uint32_t self, MessageArgs) { return SendToolMessage(self, TTM_ADDTOOLW); }
intptr_t AdjustToolTipRect(uint32_t self, MessageArgs) {
  SendToolMessage(self, TTM_NEWTOOLRECTW);
  return 0;
}
intptr_t Display(uint32_t self, MessageArgs a) {
  ViewDisplay(self, RectArg(a, 0), int16_t(a.Int(1)));
  return 0;
}
intptr_t SetVisibleMethod(uint32_t self, MessageArgs a) {
  const bool visible = (a.Int(0) & 0xFF) != 0;
  if (visible == ((ViewFlags(self) & kViewVisible) != 0)) return 0;
  const bool inval = (ViewFlags(self) & kViewAutoInval) != 0;
  // Invalidating does nothing for a view that is not visible, so it is done on both sides of the
  // change: the first call works when the view is being hidden, the second when it is being shown.
  if (inval) ViewInvalidate(self, nullptr);
  SetFlag(self, kViewVisible, visible);
  if (inval) ViewInvalidate(self, nullptr);
  EachSubview(self, [&](ObjRef s) {
    const bool shown = ViewIsVisible(self);
    // The shown flag must be set before the message is sent, because the subview's own
    // invalidation needs both flags when it appears. The message carries the change into the
    // subview's own visible flag and on to its subviews.
    SetFlag(s, kViewShown, shown);
    ViewSetVisible(s, shown);
  });
  return 0;
}
intptr_t ResizeSubviews(uint32_t self, MessageArgs a) {
  // The view's own rectangle has just changed, so its tooltip area follows before the old size is
  // passed on to the subviews.
  Send(self, kMsg_MViewAdjustToolTipRect);
  EachSubview(self, [&](ObjRef s) { Send(s, kMsgMViewSuperviewResized, a.Int(0), a.Int(1)); });
  return 0;
}
intptr_t SuperviewResized(uint32_t self, MessageArgs a) {
  const ObjRef super = ViewSuperview(self);
  if (!super) return 0;
  const Rect sb = ViewBounds(super);
  // The arguments are the superview's old size, so these differences are its growth, negative when
  // it shrank. The superview's bounds must already hold the new size.
  const Fixed dw = (sb.right - sb.left) - a.Int(0), dh = (sb.bottom - sb.top) - a.Int(1);
  const uint16_t bits = ViewAutosizing(self);
  Rect f = ViewFrame(self);
  Fixed x0 = f.left, y0 = f.top, w = f.right - f.left, h = f.bottom - f.top;
  // Splits the growth evenly among those of the two margins and the size that may stretch. With a
  // growth of 30, left margin and width both set get 15 each, so the view moves by 15 and widens
  // by 15; with all three set each gets 10. With none set the result is zero and the view stays
  // put.
  const auto share = [](uint16_t bits, uint16_t a, uint16_t b, uint16_t c, Fixed delta) {
    const int n = ((bits & a) != 0) + ((bits & b) != 0) + ((bits & c) != 0);
    return n > 0 ? delta / n : 0;
  };
  const Fixed sx = share(bits, kSizeLeftMargin, kSizeWidth, kSizeRightMargin, dw);
  const Fixed sy = share(bits, kSizeBottomMargin, kSizeHeight, kSizeTopMargin, dh);
  // The right and top margins need no line of their own: their share is the space left over once
  // the others have taken theirs.
  if (bits & kSizeLeftMargin) x0 += sx;
  if (bits & kSizeWidth) w += sx;
  if (bits & kSizeBottomMargin) y0 += sy;
  if (bits & kSizeHeight) h += sy;
  // Both messages go out even if nothing changed: the move then returns at once, while the resize
  // still reaches subviews when autosizing is on.
  ViewMoveTo(self, x0, y0);
  ViewSizeTo(self, w, h);
  return 0;
}
intptr_t GetCanvasMethod(uint32_t self, MessageArgs) {
  const ObjRef canvas = Obj(self, kViewCanvasOffset);
  // A canvas that is not stale is returned as it stands, which keeps repeated requests cheap.
  if (!canvas || !(ViewFlags(self) & kViewCanvasStale)) return canvas;
  // Cleared before the work starts, so a request for this same canvas made meanwhile returns at
  // once and does not begin again.
  SetFlag(self, kViewCanvasStale, false);
  const ObjRef super = ViewSuperview(self);
  // Asking the superview for its canvas refreshes that one first if it is stale, so a stale chain
  // is brought up to date from the top down.
  std::shared_ptr<Canvas> superCanvas = super ? CanvasOf(ViewCanvas(super)) : nullptr;
  FixedPoint origin{}, scale{};
  Rect visible{};
  // Without a superview canvas there are no outer bounds to pass on, and the outer scale is one.
  const Rect* superBounds = superCanvas ? &superCanvas->bounds : nullptr;
  ComputeViewCanvasParms(self, superBounds, superCanvas ? superCanvas->scale : FixedPoint{kFixedOne, kFixedOne}, origin,
                         scale, visible);
  Send(canvas, kMsgMCanvasSetParms, origin.x, origin.y, scale.x, scale.y, &visible, &visible);
  return canvas;
}
intptr_t UpdateCanvasMethod(uint32_t self, MessageArgs) {
  // Only marks the canvas, so several changes in a row cost one computation. The mark has to reach
  // the whole subtree, because each subview's parameters build on its superview's.
  SetFlag(self, kViewCanvasStale, true);
  EachSubview(self, [](ObjRef s) { ViewUpdateCanvas(s); });
  return self;
}

struct ViewMethodRow {
  MessageId message;
  Method method;
};
// Rows with Zero are messages a plain view answers with nothing, such as drawing or giving a
// window handle; subclasses put their own methods in their place.
constexpr ViewMethodRow kViewMethods[] = {
    {kMsgNew, NewMethod},
    {kMsgFree, FreeViewMethod},
    {kMsgClone, CloneView},
    {kMsgMRespAcceptsFirstResponder, Zero},
    {kMsgNewMView, NewMViewMethod},
    {kMsgMViewAddSubview, AddSubview},
    {kMsgMViewAddSubviewBefore, AddSubviewBefore},
    {kMsgMViewDisplayOpaque, DisplayOpaque},
    {kMsgMViewFocus, Focus},
    {kMsgMViewGetBounds, GetBounds},
    {kMsgMViewGetFrame, GetFrame},
    {kMsgMViewGetHandle, Zero},
    {kMsgMViewGetSubviews, GetSubviews},
    {kMsgMViewGetSuperview, GetSuperview},
    {kMsgMViewGetVisibleRect, GetVisibleRect},
    {kMsgMViewGetWindow, GetWindow},
    {kMsgMViewHitTest, HitTest},
    {kMsgMViewInvalidate, Invalidate},
    {kMsgMViewIsOpaque, IsOpaque},
    {kMsgMViewIsVisible, IsVisible},
    {kMsgMViewMoveBy, MoveBy},
    {kMsgMViewMoveTo, MoveToMethod},
    {kMsgMViewOpaqueAncestor, OpaqueAncestor},
    {kMsgMViewPointFromView, PointFromView},
    {kMsgMViewPointToView, PointToView},
    {kMsgMViewRectFromView, RectFromView},
    {kMsgMViewRectToView, RectToView},
    {kMsgMViewRemoveFromSuperview, RemoveFromSuperview},
    {kMsgMViewScale, Scale},
    {kMsgMViewSetAutoInval, SetAutoInval},
    {kMsgMViewSetAutosizeSubviews, SetAutosizeSubviews},
    {kMsgMViewSetAutosizing, SetAutosizing},
    {kMsgMViewSetCursor, SetCursor},
    {kMsgMViewSetDrawOrigin, SetViewDrawOrigin},
    {kMsgMViewSetDrawScale, SetViewDrawScale},
    {kMsgMViewSetFrame, SetFrameMethod},
    {kMsgMViewSetOpaque, SetOpaque},
    {kMsgMViewSetPort, SetPort},
    {kMsgMViewSizeBy, SizeBy},
    {kMsgMViewSizeFromView, SizeFromView},
    {kMsgMViewSizeTo, ViewSizeToMethod},
    {kMsgMViewSizeToView, SizeToView},
    {kMsgMViewTrackMouse, TrackMouse},
    {kMsgMViewTranslate, Translate},
    {kMsgMViewUnfocus, Unfocus},
    {kMsgMViewGetPriority, GetField<kViewPriorityOffset>},
    {kMsgMViewSetPriority, SetField<kViewPriorityOffset>},
    {kMsgMViewGetMinWidth, GetField<kViewMinWidthOffset>},
    {kMsgMViewSetMinWidth, SetField<kViewMinWidthOffset>},
    {kMsgMViewGetMaxWidth, GetField<kViewMaxWidthOffset>},
    {kMsgMViewSetMaxWidth, SetField<kViewMaxWidthOffset>},
    {kMsgMViewCanResignKey, CanResignKey},
    {kMsg_MViewGetCursor, GetCursor},
    {kMsg_MViewLink, Link},
    {kMsg_MViewAddToolTip, AddToolTip},
    {kMsg_MViewAdjustToolTipRect, AdjustToolTipRect},
    {kMsgMViewDisplay, Display},
    {kMsgMViewSetVisible, SetVisibleMethod},
    {kMsgMViewDraw, Zero},
    {kMsgMViewAcceptsFirstMouse, Zero},
    {kMsgMViewInvalidateBuffer, Zero},
    {kMsgMViewResizeSubviews, ResizeSubviews},
    {kMsgMViewSuperviewResized, SuperviewResized},
    {kMsg_MViewGetCanvas, GetCanvasMethod},
    {kMsg_MViewUpdateCanvas, UpdateCanvasMethod},
};

}  // namespace

// Returns a view with a count already taken for the caller. A null frame leaves the frame and the
// width limits unset.
ObjRef NewView(ClassId cls, const Rect* frame) {
  const ObjRef v = Retain(NewFrameworkObject(cls));
  // The scale has to be in place before the frame is set, since the bounds are computed by
  // dividing by it.
  StorePoint(v, kViewScaleOffset, {kFixedOne, kFixedOne});
  // The shown flag is left out: ViewLink sets it, so a new view is not visible until it is linked,
  // and setting its frame here invalidates nothing.
  SetFlags(v, kViewVisible | kViewAutoInval);
  if (frame) {
    // Both width limits start at the frame's width, so the view is fixed in width until they are
    // changed.
    SetFx(v, kViewMinWidthOffset, frame->right - frame->left);
    SetFx(v, kViewMaxWidthOffset, frame->right - frame->left);
    Rect r = *frame;
    Send(v, kMsgMViewSetFrame, &r);
  }
  return v;
}

Rect ViewFrame(ObjRef v) { return LoadRect(v, kViewFrameOffset); }
Rect ViewBounds(ObjRef v) { return LoadRect(v, kViewBoundsOffset); }
FixedPoint ViewDrawOrigin(ObjRef v) { return LoadPoint(v, kViewOriginOffset); }
FixedPoint ViewDrawScale(ObjRef v) { return LoadPoint(v, kViewScaleOffset); }
ObjRef ViewSuperview(ObjRef v) { return Obj(v, kViewSuperviewOffset); }
ObjRef ViewSubviews(ObjRef v) { return Obj(v, kViewSubviewsOffset); }
ObjRef ViewWindow(ObjRef v) { return Obj(v, kViewWindowOffset); }
uint32_t ViewFlags(ObjRef v) { return LoadU32Field(v, kViewFlagsOffset); }
uint16_t ViewAutosizing(ObjRef v) { return LoadU16Field(v, kViewAutosizingOffset); }
void SetViewAutosizing(ObjRef v, uint16_t bits) { StoreU16Field(v, kViewAutosizingOffset, bits); }
// Goes through the message and not the field, because the method behind it refreshes a stale
// canvas first.
ObjRef ViewCanvas(ObjRef v) { return ObjRef(Send(v, kMsg_MViewGetCanvas)); }

void ViewAddSubview(ObjRef view, ObjRef sub) { ViewAddSubviewBefore(view, sub, kNullObject); }

void ViewAddSubviewBefore(ObjRef view, ObjRef sub, ObjRef sibling) {
  // The list is made when the first subview arrives; until then ViewSubviews gives null, which
  // callers have to expect.
  if (!ViewSubviews(view)) SetObj(view, kViewSubviewsOffset, Retain(NewMList(kClassMList, kClassMView)));
  // Linked before it enters the list, so its window and canvas are set by the time a walk over the
  // subviews can reach it.
  Send(sub, kMsg_MViewLink, ViewWindow(view), view);
  const ObjRef list = ViewSubviews(view);
  // With no sibling, or one that is not found, the subview goes to the end of the list and is
  // drawn on top.
  const int32_t at = sibling ? MListIndex(list, sibling) : -1;
  if (at >= 0) MListInsItem(list, at, sub);
  else MListInsLast(list, sub);
  if (ViewFlags(sub) & kViewAutoInval) ViewInvalidate(sub, nullptr);
}

void ViewRemoveFromSuperview(ObjRef view) {
  const ObjRef super = ViewSuperview(view);
  if (!super) return;
  // Has to come before the unlinking, which takes the canvas away; after that an invalidation
  // would do nothing. The superview was read beforehand for the same reason, as unlinking clears
  // that field.
  if (ViewFlags(view) & kViewAutoInval) ViewInvalidate(view, nullptr);
  Send(view, kMsg_MViewLink, kNullObject, kNullObject);
  MListDelItem(ViewSubviews(super), view);
}

// Attaches the view and its subtree to a window, or detaches them when the window is null. In a
// detached subtree the canvases are dropped, but the subviews keep their superview.
void ViewLink(ObjRef view, ObjRef window, ObjRef superview) {
  ObjRef canvas = kNullObject;
  if (window && AnswersMessage(window, kMsgMWinGetCanvas)) {
    const ObjRef windowCanvas = ObjRef(Send(window, kMsgMWinGetCanvas));
    // Each view needs a canvas of its own, as the origin, scale and visible area set on it differ
    // from view to view.
    if (windowCanvas) canvas = ObjRef(Send(windowCanvas, kMsgClone));
  }
  ObjRef old = Obj(view, kViewCanvasOffset);
  SetObj(view, kViewCanvasOffset, canvas);
  if (old) Release(old);
  SetObj(view, kViewWindowOffset, window);
  SetObj(view, kViewSuperviewOffset, superview);
  SetFlag(view, kViewCanvasStale, true);
  // A subview is shown when its superview is visible; a view without a superview is shown as soon
  // as it has a window.
  SetFlag(view, kViewShown, superview ? ViewIsVisible(superview) : window != kNullObject);
  RespondSetNext(view, superview ? superview : window);
  if (window) Send(view, kMsg_MViewAddToolTip, window);
  // The subviews come after this view's canvas, window and shown flag are stored, because their
  // own linking reads its visibility.
  EachSubview(view, [&](ObjRef s) { Send(s, kMsg_MViewLink, window, view); });
  // Needs the new canvas and the superview chain, so it follows both.
  Send(view, kMsgMViewSetPort);
}

void ViewSetFrame(ObjRef view, const Rect& frame) {
  Rect r = frame;
  Send(view, kMsgMViewSetFrame, &r);
}
void ViewMoveTo(ObjRef view, Fixed x, Fixed y) { Send(view, kMsgMViewMoveTo, x, y); }
void ViewSizeTo(ObjRef view, Fixed w, Fixed h) { Send(view, kMsgMViewSizeTo, w, h); }
void ViewSetDrawOrigin(ObjRef view, Fixed x, Fixed y) { Send(view, kMsgMViewSetDrawOrigin, x, y); }
void ViewSetDrawScale(ObjRef view, Fixed sx, Fixed sy) { Send(view, kMsgMViewSetDrawScale, sx, sy); }
void ViewSetVisible(ObjRef view, bool visible) { Send(view, kMsgMViewSetVisible, int32_t(visible)); }
void ViewInvalidate(ObjRef view, const Rect* rect) { Send(view, kMsgMViewInvalidate, rect); }
void ViewSuperviewResized(ObjRef view, Fixed w, Fixed h) { Send(view, kMsgMViewSuperviewResized, w, h); }
void ViewUpdateCanvas(ObjRef view) { Send(view, kMsg_MViewUpdateCanvas); }

// Three things must hold: the view's own flag, the shown flag passed down from above, and a
// canvas. The canvas is asked for last, so a hidden view does not cause a stale one to be
// computed.
bool ViewIsVisible(ObjRef view) {
  const uint32_t f = ViewFlags(view);
  return (f & kViewVisible) && (f & kViewShown) && ViewCanvas(view) != kNullObject;
}

bool ViewGetVisibleRect(ObjRef view, Rect& out) {
  if (!ViewIsVisible(view)) {
    out = kEmptyRect;
    return false;
  }
  const std::shared_ptr<Canvas> canvas = CanvasOf(ViewCanvas(view));
  // The canvas bounds are the visible part in window coordinates; a null view in the conversion
  // stands for the window.
  out = ViewRectFromView(view, kNullObject, canvas->bounds);
  if (RectIsEmpty(out)) {
    out = kEmptyRect;
    return false;
  }
  return true;
}

ObjRef ViewHitTest(ObjRef view, Fixed x, Fixed y) { return ObjRef(Send(view, kMsgMViewHitTest, x, y)); }

bool ViewFocus(ObjRef view) {
  std::vector<ObjRef>& stack = FocusStack();
  // Checked before the push, so the stack never grows past its limit.
  if (int(stack.size()) >= kFocusStackDepth) Failure(kErrFocusOverflow, 0);
  // Tells the caller whether the view was already on top. It is pushed again even so, and each
  // focus needs its own unfocus.
  const bool already = !stack.empty() && stack.back() == view;
  stack.push_back(view);
  // The state is saved before the canvas is switched, so that the restore in ViewUnfocus brings
  // back the previous canvas.
  graphics::GSave();
  if (const std::shared_ptr<Canvas> canvas = CanvasOf(ViewCanvas(view))) graphics::GSetCanvas(canvas);
  return already;
}

void ViewUnfocus(ObjRef view) {
  std::vector<ObjRef>& stack = FocusStack();
  // Failure returns when no frame is pushed: the stack is left alone then.
  if (stack.empty()) return Failure(kErrFocusUnderflow, 0);
  // Only the view on top can be unfocused, so nested focuses must end in reverse order. On a
  // mismatch neither the stack nor the graphics state is touched.
  if (stack.back() != view) return Failure(kErrFocusMismatch, 0);
  stack.pop_back();
  graphics::GRestore();
}

int ViewFocusDepth() { return int(FocusStack().size()); }
// Empties the stack only; the graphics states saved by ViewFocus are not restored here.
void ResetViewFocusStack() { FocusStack().clear(); }

void ViewDisplay(ObjRef view, const Rect* rects, int16_t count) {
  if (!ViewIsVisible(view)) return;
  Send(view, kMsgMViewFocus);
  // If drawing fails the cleanup unfocuses the view, otherwise the line below does, so the stack
  // stays balanced either way.
  WithCleanupOnFailure([&] { Send(view, kMsgMViewDraw, rects, count); }, [&] { Send(view, kMsgMViewUnfocus); });
  Send(view, kMsgMViewUnfocus);
  // Subviews are displayed after the view has drawn and given up its focus, so they appear on top
  // and each takes its own focus.
  EachSubview(view, [&](ObjRef s) {
    if (!rects || count <= 0) {
      Send(s, kMsgMViewDisplay, static_cast<const Rect*>(nullptr), int16_t(0));
      return;
    }
    // Beyond the limit of the fixed array only the first rectangle is passed on, so it must cover
    // the others if the subviews are to draw the whole area.
    const int n = count > kMaxDisplayRects ? 1 : count;
    Rect converted[kMaxDisplayRects];
    for (int i = 0; i < n; ++i) converted[i] = ViewRectFromView(s, view, rects[i]);
    Send(s, kMsgMViewDisplay, static_cast<const Rect*>(converted), int16_t(n));
  });
}

void WithViewFocus(ObjRef view, const std::function<void()>& body) {
  Send(view, kMsgMViewFocus);
  WithCleanupOnFailure(body, [&] { Send(view, kMsgMViewUnfocus); });
  Send(view, kMsgMViewUnfocus);
}

FixedPoint ViewMouseLocation(ObjRef view, Fixed ax, Fixed ay, Fixed c, Fixed d) {
  POINT cursor{};
  GetCursorPos(&cursor);
  const ObjRef window = ViewWindow(view);
  HWND hwnd = window && AnswersMessage(window, kMsg_MWinGetWindowHandle)
                  ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle))
                  : nullptr;
  FixedPoint m{};
  if (hwnd) {
    ScreenToClient(hwnd, &cursor);
    RECT client{};
    GetClientRect(hwnd, &client);
    // Turns pixels into 16.16 fixed point and flips y to grow upwards: in a client area 300 high,
    // a cursor at y 100 becomes 200. Without a window handle the point stays at zero.
    m = FixedPoint{(cursor.x - client.left) << 16, (client.bottom - cursor.y) << 16};
  }
  m = ViewPointFromView(view, kNullObject, m);
  // The result lies on the line from the anchor to the mouse, at c/d of the distance: with an
  // anchor of 10, a mouse at 30 and a ratio of 1/2 it is 20. A d of zero gives no usable ratio.
  const double ratio = FixedToDouble(c) / FixedToDouble(d);
  const auto pull = [&](Fixed anchor, Fixed mouse) {
    if (mouse == anchor) return anchor;
    return DoubleToFixed(FixedToDouble(anchor) + (FixedToDouble(mouse) - FixedToDouble(anchor)) * ratio);
  };
  return FixedPoint{pull(ax, m.x), pull(ay, m.y)};
}

// The pointer stays valid until the text is next set or the view is freed; it is null when no text
// was set.
const std::u16string* ViewHelpText(ObjRef view) { return HelpSlot(view); }
// The text comes in by value, so a caller may pass the view's present help text: it is copied
// before the old string is deleted.
void SetViewHelpText(ObjRef view, std::u16string text) {
  delete HelpSlot(view);
  SetHelpSlot(view, new std::u16string(std::move(text)));
}

void InstallViewMethods() {
  SetFrameworkInstanceSize(kClassMView, kViewSize);
  for (const ViewMethodRow& r : kViewMethods) DefineMethod(kClassMView, r.message, r.method);
}

}  // namespace ui::framework
