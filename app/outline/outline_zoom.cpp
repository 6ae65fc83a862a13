/*
 * Turns menu items, wheel notches and glyph areas into drawing scales and centres, without
 * touching a view. A wheel zoom takes two calls in order: WheelZoomScale gives the new limited
 * scale, and WheelZoomCentre then needs both the old and the new one. A fit goes from FitArea,
 * which gathers the boxes, to FitAreaInView, whose scale is not limited here.
 */
#include "app/outline/outline_zoom.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// The fixed scales of the magnification menu, 1/16 to 16.
constexpr Fixed kSteps[9] = {kFixedOne / 16, kFixedOne / 8, kFixedOne / 4, kFixedOne / 2, kFixedOne,
                             2 << 16,        4 << 16,       8 << 16,       16 << 16};

bool IsEmptyZoomRect(const Rect& r) {
  return r.right < r.left || r.bottom < r.top;
}

void Include(Rect& area, const Rect& r) {
  // An inverted box would distort the union, so it adds nothing.
  if (IsEmptyZoomRect(r)) return;
  Rect a = area, b = r;
  RectUnion(a, b, area);
}

}  // namespace

Fixed MagnifyScale(int item, Fixed current) {
  if (item >= 0 && item <= 8) return FontToInternalUnits(kSteps[item]);
  const Fixed s = InternalToFontUnits(current);
  if (item == kMagnifyZoomIn) {
    for (int i = 0; i < 8; ++i) {
      // The lower end belongs to the interval, so both 1 and 1.5 step up to 2.
      if (kSteps[i] <= s && s < kSteps[i + 1]) return FontToInternalUnits(kSteps[i + 1]);
    }
    return FontToInternalUnits(kSteps[8]);
  }
  if (item == kMagnifyZoomOut) {
    for (int i = 0; i < 8; ++i) {
      // Here the upper end belongs to the interval, so both 2 and 1.5 step down to 1.
      if (kSteps[i] < s && s <= kSteps[i + 1]) return FontToInternalUnits(kSteps[i]);
    }
    return FontToInternalUnits(kSteps[0]);
  }
  return 0;
}

uint16_t MagnifyIndex(Fixed scale) {
  const Fixed s = InternalToFontUnits(scale);
  for (int i = 0; i < 9; ++i) {
    if (s == kSteps[i]) return static_cast<uint16_t>(i);
  }
  if (s == (32 << 16)) return 9;
  if (s == (64 << 16)) return 10;
  return kNoMagnifyItem;
}

Fixed ClampScale(Fixed scale, const ZoomLimits& limits) { return std::clamp(scale, limits.minimum, limits.maximum); }

std::optional<Fixed> WheelZoomScale(Fixed current, int notches, const ZoomLimits& limits) {
  if (notches == 0) return std::nullopt;
  // One or two notches give a factor of 1, five give 2 and ten or more give 4, so five notches in
  // take scale 1 to 2.5.
  const double f = std::max(1.0, std::min(std::abs(notches), 10) / 2.5);
  const double s = FixedToDouble(InternalToFontUnits(current));
  const double scaled = notches > 0 ? s * 1.25 * f : s / (1.25 * f);
  const Fixed next = ClampScale(FontToInternalUnits(DoubleToFixed(scaled)), limits);
  if (next == current) return std::nullopt;
  return next;
}

FixedPoint WheelZoomCentre(FixedPoint c, FixedPoint m, Fixed old_scale, Fixed new_scale) {
  const double k = FixedToDouble(new_scale) / FixedToDouble(old_scale);
  auto axis = [&](Fixed ci, Fixed mi) {
    // With the centre at 100, the mouse at 20 and k = 2, the new centre is 20 + 80 / 2 = 60.
    return DoubleToFixed(FixedToDouble(mi) + (FixedToDouble(ci) - FixedToDouble(mi)) / k);
  };
  return {axis(c.x, m.x), axis(c.y, m.y)};
}

Rect FitArea(const FitInput& in) {
  Rect area = kEmptyRect;
  Include(area, in.outline_box);
  Include(area, in.template_box);
  Include(area, in.guides_box);
  Include(area, in.extra_box);
  if (in.guides_shown) {
    RectExtendByPoint(area, 0, 0);
    RectExtendByPoint(area, in.width, in.ascent);
  }
  if (!IsEmptyZoomRect(area)) {
    const Fixed mx = (area.right - area.left) / 10, my = (area.bottom - area.top) / 10;
    return {area.left - mx, area.top - my, area.right + mx, area.bottom + my};
  }
  // Reached when the guides are off and the boxes are all empty. With width 500, ascent 800 and
  // descent 200 the area is -50..550 by -300..900.
  const Fixed tenth = (in.ascent + in.descent) / 10;
  return {-in.width / 10, -in.descent - tenth, in.width + in.width / 10, in.ascent + tenth};
}

Fit FitAreaInView(const Rect& area, Fixed view_width, Fixed view_height) {
  // At least one raw 16.16 unit, so that a flat or single-point area does not divide by zero.
  const Fixed w = std::max(area.right - area.left, 1);
  const Fixed h = std::max(area.bottom - area.top, 1);
  // The smaller ratio lets both axes fit: an area of 1000 by 500 in a 500 by 500 view gets 0.5.
  const Fixed scale = std::min(FixedDivide(view_width, w), FixedDivide(view_height, h));
  FixedPoint centre{};
  RectCenter(area, centre);
  return {scale, centre};
}
