#include "app/tools/view_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/tool_framework.h"
#include "model/paths/fixed_geometry.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace app::tools {
namespace {

// The ruler's anchor, after the ControlTool's 48 bytes.
constexpr int32_t kAnchorOffset = 48;
constexpr int32_t kRulerRecordSize = kAnchorOffset + 8;
// The label: its text size, its distance beyond the pointer and the sideways step of its
// flip, in device pixels.
constexpr double kLabelTextSize = 13.0;
constexpr Fixed kLabelOffsetPixels = 30 << 16;
constexpr Fixed kLabelSidewaysPixels = 15 << 16;
constexpr int kEndMarker = 7;

ObjRef KeyView() { return app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView)); }

bool EndOfTrack(ObjRef key) {
  using app::facts::Fact;
  using app::facts::FactName;
  return key != kNullObject && (key == FactName(Fact::kTrackUp) || key == FactName(Fact::kTrackEnd));
}

intptr_t FalseMethod(uint32_t, MessageArgs) { return 0; }

ViewScaleLimits LimitsOf(ObjRef view) {
  ViewScaleLimits l;
  Send(view, kMsgZeruViewGetScale, &l.minimum, &l.current, &l.maximum, &l.step);
  return l;
}

bool ZoomIn(ObjRef tool) { return (ToolGetFlags(tool) & kToolZoomIn) != 0; }

// Hand: the view scrolls with the pointer; the tool's points move with the view, so that they
// keep their place on the screen and the next move measures only the pointer.
intptr_t HandMovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  const ObjRef view = KeyView();
  if (view == kNullObject) return 0;
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint d{p.current.x - p.previous.x, p.current.y - p.previous.y};
  Rect before{}, after{};
  Send(view, kMsgMViewGetVisibleRect, &before);
  Send(view, kMsgZeruViewLimitingScroll, -d.x, d.y);
  Send(view, kMsgMViewGetVisibleRect, &after);
  const FixedPoint moved{after.left - before.left, after.top - before.top};
  const auto shift = [&](FixedPoint q) { return FixedPoint{q.x + moved.x, q.y + moved.y}; };
  SetToolPoints(self, shift(p.start), shift(p.current), shift(p.current));
  return 0;
}

intptr_t HandInfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0), key = a.Obj(1);
  if (key != kNullObject && key == app::facts::FactName(app::facts::Fact::kTrackUp)) {
    const FixedPoint c = GetToolPoints(self).current;
    Send(info, kMsgTIShowPosition, c.x, c.y);
  } else {
    Send(info, kMsgTIShowNothing);
  }
  return 0;
}

intptr_t MagnifyCursorMethod(uint32_t self, MessageArgs a) {
  const ObjRef view = KeyView();
  if (view == kNullObject) return kNullObject;
  if (MagnifyCanZoom(LimitsOf(view), ZoomIn(self))) return LookupMethod(kClassTool, kMsgToolCursor)(self, a);
  return MagnifyEmptyCursor();
}

intptr_t MagnifyFeedbackMethod(uint32_t self, MessageArgs a) {
  const ToolPoints p = GetToolPoints(self);
  Rect r = kEmptyRect;
  if (p.start.x != p.current.x || p.start.y != p.current.y) {
    r = OrderedRect(p.start, p.current);
    StrokeGreyRect(r);
  }
  if (Rect* out = a.Ptr<Rect>(2)) *out = r;
  return 0;
}

intptr_t MagnifyEndMethod(uint32_t self, MessageArgs) {
  const ObjRef view = KeyView();
  if (view == kNullObject) return 0;
  const ToolPoints p = GetToolPoints(self);
  MagnifyRequest r;
  r.start = p.start;
  r.current = p.current;
  r.hit = ToolHitTolerancePoint();
  r.limits = LimitsOf(view);
  Send(view, kMsgMViewGetVisibleRect, &r.visible);
  r.zoom_in = ZoomIn(self);
  r.to_limit = (p.modifiers & kToolControl) != 0;
  if (const auto zoom = MagnifyTarget(r)) Send(view, kMsgZeruViewZoom, zoom->scale, zoom->centre.x, zoom->centre.y);
  return 0;
}

intptr_t RulerBeginMethod(uint32_t self, MessageArgs a) {
  EnsureToolRecordSize(self, kRulerRecordSize);
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  StoreInstance(self, kAnchorOffset, FixedPoint{a.Int(0), a.Int(1)});
  return 0;
}

intptr_t RulerMovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  const ToolPoints p = GetToolPoints(self);
  FixedPoint start{}, end{};
  RulerEnds(LoadInstance<FixedPoint>(self, kAnchorOffset), p.current, p.modifiers, start, end);
  SetToolPoints(self, start, p.previous, end);
  return 0;
}

intptr_t RulerInfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0), key = a.Obj(1);
  const ToolPoints p = GetToolPoints(self);
  if (EndOfTrack(key)) {
    Send(info, kMsgTIShowPosition, p.current.x, p.current.y);
  } else {
    Send(info, kMsgTIShowPositionDistAngle, p.current.x, p.current.y, p.start.x, p.start.y);
  }
  return 0;
}

// The ruler line with a mark at each end and its length in a label beside the pointer; the
// rectangle passed in holds the visible area the label must stay inside.
intptr_t RulerFeedbackMethod(uint32_t self, MessageArgs a) {
  const bool border = a.Int(1) != 0;
  Rect* out = a.Ptr<Rect>(2);
  const Rect visible = out != nullptr ? *out : kEmptyRect;
  const ToolPoints p = GetToolPoints(self);
  const FixedPoint s = p.start, c = p.current;
  const std::string text = RulerLabelText(FixedLength(c.x - s.x, c.y - s.y));
  const auto pixels = [](Fixed v) { return PixelsToUser(v).x; };
  RulerLabelSizes sizes;
  sizes.half_width = pixels(DoubleToFixed(LabelTextWidth(text, kLabelTextSize) / 2));
  sizes.half_height = pixels(DoubleToFixed(kLabelTextSize / 2));
  sizes.offset = pixels(kLabelOffsetPixels);
  sizes.sideways = pixels(kLabelSidewaysPixels);
  sizes.pixel = pixels(kFixedOne);
  const FixedPoint centre = RulerLabelCentre(s, c, visible, sizes);
  DrawDragFrame(s, c, border);
  DrawPointMarker(kEndMarker, s.x, s.y, border);
  DrawPointMarker(kEndMarker, c.x, c.y, border);
  Rect box = DrawBoxedLabel(text, centre, kLabelTextSize);
  Rect r = OrderedRect(s, c);
  Rect both{};
  RectUnion(r, box, both);
  const Fixed grow = sizes.pixel;
  both = {both.left - grow, both.top - grow, both.right + grow, both.bottom + grow};
  if (out != nullptr) *out = both;
  return 0;
}

}  // namespace

bool MagnifyCanZoom(const ViewScaleLimits& l, bool zoom_in) {
  if (zoom_in) return l.current.x < l.maximum.x && l.current.y < l.maximum.y;
  return l.minimum.x < l.current.x && l.minimum.y < l.current.y;
}

std::optional<MagnifyZoom> MagnifyTarget(const MagnifyRequest& r) {
  const ViewScaleLimits& l = r.limits;
  const Fixed c = l.current.x;
  MagnifyZoom z;
  if (r.to_limit) {
    z.scale = r.zoom_in ? std::max(l.maximum.x, l.maximum.y) : std::min(l.minimum.x, l.minimum.y);
    z.centre = r.current;
  } else if (std::abs(r.start.x - r.current.x) > r.hit.x || std::abs(r.start.y - r.current.y) > r.hit.y) {
    const Rect rect = OrderedRect(r.start, r.current);
    const Rect& v = r.visible;
    const Fixed rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    const Fixed vw = v.right - v.left, vh = v.bottom - v.top;
    if (r.zoom_in) {
      z.scale = std::min(FixedMultiply(c, FixedDivide(vw, rw)), FixedMultiply(l.current.y, FixedDivide(vh, rh)));
      z.centre = {rect.left + rw / 2, rect.top + rh / 2};
    } else {
      z.scale = std::min(FixedMultiply(c, FixedDivide(rw, vw)), FixedMultiply(l.current.y, FixedDivide(rh, vh)));
      z.scale = std::clamp(z.scale, l.minimum.x, l.maximum.x);
      // The visible area grown away from the rectangle by k times the gaps.
      const Fixed k = FixedDivide(c, z.scale);
      const Fixed left = v.left - FixedMultiply(k, rect.left - v.left);
      const Fixed top = v.top - FixedMultiply(k, rect.top - v.top);
      const Fixed right = v.right + FixedMultiply(k, v.right - rect.right);
      const Fixed bottom = v.bottom + FixedMultiply(k, v.bottom - rect.bottom);
      z.centre = {left / 2 + right / 2, top / 2 + bottom / 2};
    }
  } else {
    z.scale = r.zoom_in ? FixedMultiply(c, l.step) : FixedDivide(c, l.step);
    z.centre = r.current;
  }
  z.scale = std::clamp(z.scale, l.minimum.x, l.maximum.x);
  if (z.scale == l.current.x && z.scale == l.current.y) return std::nullopt;
  return z;
}

void RulerEnds(FixedPoint anchor, FixedPoint pointer, uint32_t modifiers, FixedPoint& start, FixedPoint& end) {
  ConstrainDrag(anchor.x, anchor.y, pointer.x, pointer.y, false, (modifiers & kToolShift) != 0,
                (modifiers & kToolAlt) != 0, false, start, end);
}

std::string RulerLabelText(Fixed length) {
  char text[32];
  std::snprintf(text, sizeof text, "%1.3f", FixedToDouble(FontToInternalUnits(length)));
  return text;
}

FixedPoint RulerLabelCentre(FixedPoint s, FixedPoint c, const Rect& visible, const RulerLabelSizes& z) {
  FixedPoint d{c.x - s.x, c.y - s.y};
  if (d.x == 0 && d.y == 0) d = {kFixedOne, kFixedOne};
  const double angle = std::atan2(FixedToDouble(d.y), FixedToDouble(d.x));
  const Fixed sideways = DoubleToFixed(FixedToDouble(z.sideways) * std::cos(angle));
  FixedPoint p{};
  PointAtDistance(d.x, d.y, z.offset, c.x, c.y, p);
  if (sideways <= 0) {
    if (p.x - z.half_width - 2 * z.pixel <= visible.left) p.x = 2 * c.x - p.x + sideways;
  } else if (p.x + z.half_width + sideways + z.pixel < visible.right) {
    p.x += sideways;
  } else {
    p.x = 2 * c.x - p.x;
  }
  // Y up: the visible rectangle's top holds its smaller y.
  if (p.y + z.half_height + z.pixel >= visible.bottom || p.y - z.half_height - 2 * z.pixel <= visible.top) {
    p.y = 2 * c.y - p.y;
  }
  return p;
}

void InstallViewToolMethods() {
  DefineMethod(kClassHandTool, kMsgToolMoved, HandMovedMethod);
  DefineMethod(kClassHandTool, kMsgToolInfoFeedback, HandInfoFeedbackMethod);
  DefineMethod(kClassHandTool, kMsgToolWantsAutoscroll, FalseMethod);
  DefineMethod(kClassHandTool, kMsgToolDrawsHandles, FalseMethod);
  DefineMethod(kClassMagnifyTool, kMsgToolCursor, MagnifyCursorMethod);
  DefineMethod(kClassMagnifyTool, kMsgToolGrafFeedback, MagnifyFeedbackMethod);
  DefineMethod(kClassMagnifyTool, kMsgToolEnd, MagnifyEndMethod);
  DefineMethod(kClassMagnifyTool, kMsgToolDrawsHandles, FalseMethod);
  DefineMethod(kClassRulerTool, kMsgToolBegin, RulerBeginMethod);
  DefineMethod(kClassRulerTool, kMsgToolMoved, RulerMovedMethod);
  DefineMethod(kClassRulerTool, kMsgToolInfoFeedback, RulerInfoFeedbackMethod);
  DefineMethod(kClassRulerTool, kMsgToolGrafFeedback, RulerFeedbackMethod);
  DefineMethod(kClassRulerTool, kMsgToolDrawsHandles, FalseMethod);
}

}  // namespace app::tools
