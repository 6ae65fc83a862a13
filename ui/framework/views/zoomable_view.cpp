#include "ui/framework/views/zoomable_view.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"

namespace ui::framework {
namespace {

bool Answers(ObjRef obj, MessageId m) { return obj && RespondsTo(obj, m); }
bool IsClip(ObjRef v) { return v && IsKindOf(v, kClassClipView); }
bool IsScroll(ObjRef v) { return v && IsKindOf(v, kClassScrollView); }

// Sends AVCoordsChanged(origin, scale, size) to each subview that answers it.
void NotifyCoordsChanged(ObjRef self, const FixedPoint* origin, const FixedPoint* scale, const FixedPoint* size) {
  const ObjRef list = ViewSubviews(self);
  if (!list) return;
  std::vector<ObjRef> subviews;
  for (int32_t i = 0; i < MListSize(list); ++i) subviews.push_back(MListAt(list, i));
  for (ObjRef s : subviews) {
    if (Answers(s, kMsgAVCoordsChanged)) Send(s, kMsgAVCoordsChanged, origin, scale, size);
  }
}

// The visible rectangle, or the bounds of a view that is not on screen.
Rect VisibleOrBounds(ObjRef view) {
  Rect v{};
  if (!Send(view, kMsgMViewGetVisibleRect, &v)) v = ViewBounds(view);
  return v;
}

// Every subview redraws itself after the scroll (an empty list counts as yes); false when
// there is no subview list at all.
bool SubviewsUpdateThemselves(ObjRef target, Fixed dx, Fixed dy) {
  const ObjRef list = ViewSubviews(target);
  if (!list) return false;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef s = MListAt(list, i);
    if (!Answers(s, kMsgAVScrollUpdate) || !Send(s, kMsgAVScrollUpdate, dx, dy)) return false;
  }
  return true;
}

// The strips of the visible rectangle that a pixel shift by (dx, dy) left stale: the union
// first, then one strip per axis that moved. Answers the count to display (1 or 3).
int StaleStrips(const Rect& v, Fixed dx, Fixed dy, Rect out[3]) {
  Rect strips[2];
  int n = 0;
  if (dx != 0) {
    const Fixed w = std::min<int64_t>(std::abs(int64_t(dx)), int64_t(v.right) - v.left);
    strips[n++] = dx > 0 ? Rect{v.right - w, v.top, v.right, v.bottom} : Rect{v.left, v.top, v.left + w, v.bottom};
  }
  if (dy != 0) {
    const Fixed h = std::min<int64_t>(std::abs(int64_t(dy)), int64_t(v.bottom) - v.top);
    strips[n++] = dy > 0 ? Rect{v.left, v.top, v.right, v.top + h} : Rect{v.left, v.bottom - h, v.right, v.bottom};
  }
  if (n == 1) {
    out[0] = strips[0];
    return 1;
  }
  out[1] = strips[0];
  out[2] = strips[1];
  RectUnion(strips[0], strips[1], out[0]);
  return 3;
}

// One axis of a limiting scroll against the bar's limits.
Fixed LimitDelta(Fixed delta, Fixed minimum, Fixed position, Fixed maximum, Fixed step) {
  if (step == 0 || delta == 0) return 0;
  const int64_t target = int64_t(position) + delta;
  if (target <= minimum || target >= maximum) return 0;
  if (step < 0) return delta;
  int16_t n = int16_t(delta / step);
  if (n == 0) n = delta > 0 ? 1 : -1;
  return Fixed(n * int64_t(step));
}

// --- messages ---------------------------------------------------------------------------------

intptr_t DrawNothing(uint32_t, MessageArgs) { return 0; }
intptr_t MouseMoving(uint32_t, MessageArgs) { return 0; }

intptr_t GetScaleMethod(uint32_t self, MessageArgs a) {
  if (FixedPoint* minimum = a.Ptr<FixedPoint>(0)) *minimum = {kMinimumZoom, kMinimumZoom};
  if (FixedPoint* current = a.Ptr<FixedPoint>(1)) {
    FixedPoint scale{kFixedOne, kFixedOne};
    if (const ObjRef canvas = ViewCanvas(self)) Send(canvas, kMsgMCanvasGetParms, nullptr, &scale, nullptr, nullptr);
    *current = scale;
  }
  if (FixedPoint* maximum = a.Ptr<FixedPoint>(2)) {
    const Fixed m = FontToInternalUnits(16 * kFixedOne);
    *maximum = {m, m};
  }
  if (Fixed* step = a.Ptr<Fixed>(3)) *step = kZoomStep;
  return 0;
}

intptr_t ZoomMethod(uint32_t self, MessageArgs a) {
  const Fixed scale = a.Int(0);
  const Fixed cx = FixedRoundFixed(a.Int(1)), cy = FixedRoundFixed(a.Int(2));
  const ObjRef target = ZoomTarget(self);
  ViewSetDrawScale(target, scale, scale);
  const Rect v = VisibleOrBounds(target);
  const Fixed x = cx - (v.right - v.left) / 2;
  const Fixed y = FixedRoundFixed(cy - (v.bottom - v.top) / 2);
  ViewSetDrawOrigin(target, x, y);
  if (const ObjRef super = ViewSuperview(target); IsScroll(super)) Send(super, kMsgScrollViewSetupScrollBars);
  ViewInvalidate(target, nullptr);
  if (IsClip(target) && ViewIsVisible(target)) {
    WithViewFocus(target, [&] { Send(target, kMsgMViewDraw, static_cast<const Rect*>(nullptr), int16_t(0)); });
  }
  return 0;
}

intptr_t ScrollMethod(uint32_t self, MessageArgs a) {
  const Fixed dx = a.Int(0), dy = a.Int(1);
  const ObjRef target = ZoomTarget(self);
  Send(target, kMsgMViewFocus);
  Send(target, kMsgMViewUnfocus);
  Send(target, kMsgMViewTranslate, dx, dy);
  if (SubviewsUpdateThemselves(target, dx, dy)) {
    if (ViewIsVisible(target)) {
      WithViewFocus(target, [&] { Send(target, kMsgMViewDraw, static_cast<const Rect*>(nullptr), int16_t(0)); });
    }
    return 0;
  }
  if (dx == 0 && dy == 0) {
    ViewDisplay(target, nullptr, 0);
    return 0;
  }
  const ObjRef canvas = ViewCanvas(target);
  if (!canvas || !ViewIsVisible(target)) return 0;
  // The canvas shifts by user distances with Y up: the old picture moves left for a positive
  // dx and up for a positive dy, as the content does.
  WithViewFocus(target, [&] { Send(canvas, kMsgMCanvasShiftBits, -dx, dy, int32_t(1)); });
  Rect strips[3];
  const int n = StaleStrips(VisibleOrBounds(target), dx, dy, strips);
  ViewDisplay(target, strips, int16_t(n));
  return 0;
}

intptr_t LimitingScrollMethod(uint32_t self, MessageArgs a) {
  Fixed dx = a.Int(0), dy = a.Int(1);
  const ObjRef clip = ViewSuperview(self);
  const ObjRef scroll = IsClip(clip) ? ViewSuperview(clip) : kNullObject;
  if (!IsScroll(scroll)) {
    ZeruViewScroll(self, dx, dy);
    return 0;
  }
  FixedPoint minimum{}, position{}, maximum{}, step{};
  Send(scroll, kMsgScrollViewGetLimits, &minimum, &position, &maximum, &step);
  dx = LimitDelta(dx, minimum.x, position.x, maximum.x, step.x);
  dy = LimitDelta(dy, minimum.y, position.y, maximum.y, step.y);
  if (dx == 0 && dy == 0) return 0;
  ZeruViewScroll(self, dx, dy);
  Send(scroll, kMsgScrollViewSetupScrollBars);
  return 0;
}

intptr_t AutoscrollMethod(uint32_t self, MessageArgs a) {
  const Fixed x = a.Int(0), y = a.Int(1), mx = a.Int(2), my = a.Int(3);
  Rect v = VisibleOrBounds(self);
  v = Rect{v.left + mx, v.top + my, v.right - mx, v.bottom - my};
  const bool insideX = x >= v.left && x <= v.right, insideY = y >= v.top && y <= v.bottom;
  if (insideX && insideY) return 0;
  const Fixed w8 = (v.right - v.left) >> 3, h8 = (v.bottom - v.top) >> 3;
  const Fixed dx = x < v.left ? -w8 : x > v.right ? w8 : 0;
  const Fixed dy = y < v.top ? h8 : y > v.bottom ? -h8 : 0;
  ZeruViewLimitingScroll(self, dx, dy);
  return 0;
}

intptr_t SizeToMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassMView, kMsgMViewSizeTo)(self, a);
  const FixedPoint size{a.Int(0), a.Int(1)};
  NotifyCoordsChanged(self, nullptr, nullptr, &size);
  const ObjRef clip = ViewSuperview(self);
  if (!IsClip(clip)) return 0;
  const Rect c = ViewBounds(clip), f = ViewFrame(self);
  // A document that shrank below the clip's top edge: bring its top to the top of the clip.
  if (f.bottom < c.bottom) ViewSetDrawOrigin(clip, c.left, c.top - (c.bottom - f.bottom));
  ViewInvalidate(clip, nullptr);
  if (const ObjRef scroll = ViewSuperview(clip); IsScroll(scroll)) Send(scroll, kMsgScrollViewSetupScrollBars);
  return 0;
}

intptr_t SetDrawScaleMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassMView, kMsgMViewSetDrawScale)(self, a);
  const FixedPoint scale{a.Int(0), a.Int(1)};
  NotifyCoordsChanged(self, nullptr, &scale, nullptr);
  return 0;
}

// One axis of a clip view's origin against its document's extent [lo, hi]: limited to
// [lo, hi − e] when the document is larger than the clip's extent e, else centred. The
// extent is negative for a clip the layout left no room, and near the end of the range when
// it is also zoomed far out: the sums are worked wide and the origin held in the range.
Fixed ClampOrigin(Fixed origin, int64_t e, Fixed lo, Fixed hi) {
  if (e < int64_t(hi) - lo) return Fixed(std::max<int64_t>(std::min<int64_t>(origin, hi - e), lo));
  return FixedHeld(((int64_t(lo) + hi) >> 1) - (e >> 1));
}

intptr_t SetDrawOriginMethod(uint32_t self, MessageArgs a) {
  FixedPoint origin{a.Int(0), a.Int(1)};
  const ObjRef list = ViewSubviews(self);
  if (IsClip(self) && list && MListSize(list) > 0) {
    const Rect c = ViewBounds(self), d = ViewBounds(MListAt(list, 0));
    origin.x = ClampOrigin(origin.x, int64_t{c.right} - c.left, d.left, d.right);
    origin.y = ClampOrigin(origin.y, int64_t{c.bottom} - c.top, d.top, d.bottom);
  }
  const MessageArg args[2] = {MessageArg(origin.x), MessageArg(origin.y)};
  LookupMethod(kClassMView, kMsgMViewSetDrawOrigin)(self, MessageArgs(args, 2));
  NotifyCoordsChanged(self, &origin, nullptr, nullptr);
  return 0;
}

struct ZoomableViewMethod {
  MessageId message;
  Method method;
};
constexpr ZoomableViewMethod kZeruViewMethods[] = {
    {kMsgZeruViewAutoscroll, AutoscrollMethod},
    {kMsgZeruViewGetScale, GetScaleMethod},
    {kMsgZeruViewLimitingScroll, LimitingScrollMethod},
    {kMsgZeruViewScroll, ScrollMethod},
    {kMsgZeruViewZoom, ZoomMethod},
    {kMsgZeruViewMouseMoving, MouseMoving},
    {kMsgMViewDraw, DrawNothing},
    {kMsgMViewSizeTo, SizeToMethod},
    {kMsgMViewSetDrawScale, SetDrawScaleMethod},
    {kMsgMViewSetDrawOrigin, SetDrawOriginMethod},
};

}  // namespace

ObjRef ZoomTarget(ObjRef view) {
  const ObjRef super = ViewSuperview(view);
  return IsClip(super) ? super : view;
}

void ZeruViewZoom(ObjRef view, Fixed scale, Fixed cx, Fixed cy) { Send(view, kMsgZeruViewZoom, scale, cx, cy); }
void ZeruViewScroll(ObjRef view, Fixed dx, Fixed dy) { Send(view, kMsgZeruViewScroll, dx, dy); }
void ZeruViewLimitingScroll(ObjRef view, Fixed dx, Fixed dy) { Send(view, kMsgZeruViewLimitingScroll, dx, dy); }
void ZeruViewAutoscroll(ObjRef view, Fixed x, Fixed y, Fixed mx, Fixed my) {
  Send(view, kMsgZeruViewAutoscroll, x, y, mx, my);
}
void ZeruViewGetScale(ObjRef view, FixedPoint* minimum, FixedPoint* current, FixedPoint* maximum, Fixed* step) {
  Send(view, kMsgZeruViewGetScale, minimum, current, maximum, step);
}

bool ClampViewScale(ObjRef view, Fixed& scale) {
  FixedPoint minimum{}, current{}, maximum{};
  ZeruViewGetScale(view, &minimum, &current, &maximum, nullptr);
  scale = std::clamp(scale, minimum.x, std::max(minimum.x, maximum.x));
  return scale != current.x;
}

void InstallZeruViewMethods() {
  SetFrameworkInstanceSize(kClassZeruView, kViewSize);
  for (const ZoomableViewMethod& r : kZeruViewMethods)
    DefineMethod(kClassZeruView, r.message, r.method);
}

}  // namespace ui::framework
