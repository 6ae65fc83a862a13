#include "winapi/detail/figures.h"

#include <algorithm>
#include <cmath>

namespace winapi::detail {

void AppendToCairo(cairo_t* cr, const Figures& f, double dx, double dy) {
  const auto& p = f.points;
  for (std::size_t i = 0; i < p.size();) {
    const BYTE kind = p[i].type & ~PT_CLOSEFIGURE;
    if (kind == PT_BEZIERTO && i + 2 < p.size()) {
      cairo_curve_to(cr, p[i].x + dx, p[i].y + dy, p[i + 1].x + dx, p[i + 1].y + dy, p[i + 2].x + dx, p[i + 2].y + dy);
      i += 2;
    } else if (kind == PT_MOVETO) {
      cairo_move_to(cr, p[i].x + dx, p[i].y + dy);
    } else {
      cairo_line_to(cr, p[i].x + dx, p[i].y + dy);
    }
    if (p[i].type & PT_CLOSEFIGURE) cairo_close_path(cr);
    ++i;
  }
}

std::vector<LineStrip> Flatten(const Figures& f, double dx, double dy) {
  // Curves become chords: more of them the longer the control polygon, enough that a chord
  // stays within a tenth of a pixel of the curve at sizes drawn on screen.
  std::vector<LineStrip> out;
  const auto& p = f.points;
  auto add = [&](double x, double y) {
    if (out.empty()) out.emplace_back();
    out.back().xy.insert(out.back().xy.end(), {x + dx, y + dy});
  };
  double cx = 0, cy = 0, sx = 0, sy = 0;  // current point, figure start
  for (std::size_t i = 0; i < p.size(); ++i) {
    const BYTE kind = p[i].type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      out.emplace_back();
      add(p[i].x, p[i].y);
      sx = cx = p[i].x, sy = cy = p[i].y;
    } else if (kind == PT_BEZIERTO && i + 2 < p.size()) {
      const double x1 = p[i].x, y1 = p[i].y, x2 = p[i + 1].x, y2 = p[i + 1].y, x3 = p[i + 2].x, y3 = p[i + 2].y;
      const double length = std::hypot(x1 - cx, y1 - cy) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
      const int n = static_cast<int>(std::clamp(std::ceil(std::sqrt(std::min(length, 1e12)) * 1.5), 1.0, 1000.0));
      for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n, u = 1 - t;
        add(u * u * u * cx + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
            u * u * u * cy + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
      }
      cx = x3, cy = y3;
      i += 2;
    } else {
      add(p[i].x, p[i].y);
      cx = p[i].x, cy = p[i].y;
    }
    if (p[i].type & PT_CLOSEFIGURE) {
      if (!out.empty()) out.back().closed = true;
      // What follows without a move starts again at the figure's start.
      out.emplace_back();
      add(sx, sy);
      cx = sx, cy = sy;
    }
  }
  std::vector<LineStrip> kept;
  for (auto& l : out) {
    if (l.xy.size() >= 4) kept.push_back(std::move(l));
  }
  return kept;
}

void FillFigures(DeviceContext& dc, const Figures& f, HBRUSH brush) {
  const cairo_fill_rule_t rule =
      dc.settings.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  const double ox = dc.origin.x, oy = dc.origin.y;
  const std::vector<LineStrip> flat = Flatten(f, ox, oy);
  if (IsFar(flat)) {
    // Far figures are clipped to the safe box before Cairo sees them.
    const std::vector<LineStrip> clipped = ClipFar(flat, true);
    FillShape(
        dc,
        [&](cairo_t* cr) {
          for (const LineStrip& l : clipped) {
            for (std::size_t i = 0; i + 1 < l.xy.size(); i += 2) {
              if (i == 0) cairo_move_to(cr, l.xy[i], l.xy[i + 1]);
              else cairo_line_to(cr, l.xy[i], l.xy[i + 1]);
            }
            cairo_close_path(cr);
          }
        },
        rule, BrushPaint(dc, brush), dc.settings.rop2);
    return;
  }
  FillShape(dc, [&](cairo_t* cr) { AppendToCairo(cr, f, ox, oy); }, rule, BrushPaint(dc, brush), dc.settings.rop2);
}

void StrokeFigures(DeviceContext& dc, const Figures& f) {
  const StrokeStyle style = PenStyle(dc);
  if (style.none) return;
  StrokePolylines(dc, Flatten(f, dc.origin.x + 0.5, dc.origin.y + 0.5), style, dc.settings.rop2);
}

void ToDeviceInto(const DeviceContext& dc, const POINT* points, std::size_t count, POINT* out) {
  // Within 2^29 of the origin, differences of two coordinates still fit an int.
  constexpr double kLimit = 1 << 29;
  const DcSettings& s = dc.settings;
  if (s.mapMode == MM_TEXT && s.graphicsMode != GM_ADVANCED) {
    // The usual mapping, a shift by whole pixels from the window origin to the viewport's:
    // added in integers, without the matrix, to the same limited sums.
    constexpr long long kWhole = 1 << 29;
    const long long dx = static_cast<long long>(s.viewportOrg.x) - s.windowOrg.x;
    const long long dy = static_cast<long long>(s.viewportOrg.y) - s.windowOrg.y;
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = POINT{static_cast<LONG>(std::clamp(points[i].x + dx, -kWhole, kWhole)),
                     static_cast<LONG>(std::clamp(points[i].y + dy, -kWhole, kWhole))};
    }
    return;
  }
  const cairo_matrix_t m = LogicalToDevice(s);
  if (m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::trunc(m.x0) && m.y0 == std::trunc(m.y0) &&
      std::abs(m.x0) <= kLimit && std::abs(m.y0) <= kLimit) {
    // A shift by whole pixels (the usual mapping): whole numbers stay whole, so the sum,
    // limited, is what transforming and rounding give.
    const auto shift = [](LONG v, double by) {
      const double limit = kLimit;
      return static_cast<LONG>(std::clamp(static_cast<double>(v) + by, -limit, limit));
    };
    for (std::size_t i = 0; i < count; ++i) out[i] = POINT{shift(points[i].x, m.x0), shift(points[i].y, m.y0)};
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    out[i] = POINT{static_cast<LONG>(std::lround(std::clamp(x, -kLimit, kLimit))),
                   static_cast<LONG>(std::lround(std::clamp(y, -kLimit, kLimit)))};
  }
}

std::vector<POINT> ToDevice(const DeviceContext& dc, const POINT* points, std::size_t count) {
  std::vector<POINT> out(count);
  ToDeviceInto(dc, points, count, out.data());
  return out;
}

DibSync::DibSync(DeviceContext& dc) : bitmap_(SelectedBitmap(dc)) {
  if (bitmap_) LoadDibBits(*bitmap_);
}

DibSync::~DibSync() {
  if (bitmap_) StoreDibBits(*bitmap_);
}

}  // namespace winapi::detail
