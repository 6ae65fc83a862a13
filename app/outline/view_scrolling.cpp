#include "app/outline/view_scrolling.h"

#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "winapi/user.h"

namespace {

// The zoom step of the magnifiers.
constexpr Fixed kZoomStep = 2 * kFixedOne;

void Redraw(OutlineWindow& w) {
  w.View().SetStateBits(kViewRedraw);
  InvalidateRect(w.Handle(), nullptr, FALSE);
}

intptr_t GetScale(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  const OutlineView& view = w->View();
  if (auto* minimum = a.Ptr<FixedPoint>(0)) *minimum = {view.Limits().minimum, view.Limits().minimum};
  if (auto* current = a.Ptr<FixedPoint>(1)) *current = {view.Scale(), view.Scale()};
  if (auto* maximum = a.Ptr<FixedPoint>(2)) *maximum = {view.Limits().maximum, view.Limits().maximum};
  if (auto* step = a.Ptr<Fixed>(3)) *step = kZoomStep;
  return 0;
}

intptr_t Zoom(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  w->View().Zoom(a.Int(0), {a.Int(1), a.Int(2)});
  ShowMagnification(w->View());
  Redraw(*w);
  return 0;
}

// dx > 0 shows what lies further right, dy > 0 what lies further down; the view keeps its
// centre within its frame.
intptr_t LimitingScroll(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr || (a.Int(0) == 0 && a.Int(1) == 0)) return 0;
  const FixedPoint c = w->View().Centre();
  w->View().ScrollTo({c.x + a.Int(0), c.y - a.Int(1)});
  Redraw(*w);
  return 0;
}

intptr_t GetVisibleRect(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  if (Rect* out = a.Ptr<Rect>(0)) *out = w->View().VisibleRect();
  return 1;
}

// The button is held and the pointer rests: outside the visible area the drag goes on, so
// that the tool's autoscroll keeps scrolling.
// The idle report then goes on as the view's base class handles it.
intptr_t MouseIdle(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w != nullptr && (w->View().State() & kViewTracking)) {
    const FixedPoint p = w->WindowToGlyph({a.Int(0), a.Int(1)});
    const Rect v = w->View().VisibleRect();
    if (p.x < v.left || p.x > v.right || p.y < v.top || p.y > v.bottom) {
      Send(self, kMsgMRespMouseMoved, int16_t(1), a.Int(0), a.Int(1));
    }
  }
  return LookupMethod(ParentClass(kClassOutlineView), kMsgMRespMouseIdle)(self, a);
}

}  // namespace

void InstallOutlineViewScrollMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static const Row kMethods[] = {
      {kMsgZeruViewGetScale, GetScale},       {kMsgZeruViewZoom, Zoom},   {kMsgZeruViewLimitingScroll, LimitingScroll},
      {kMsgMViewGetVisibleRect, GetVisibleRect}, {kMsgMRespMouseIdle, MouseIdle},
  };
  for (const Row& row : kMethods) DefineMethod(kClassOutlineView, row.message, row.method);
}
