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
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  cairo_set_tolerance(cr, 0.1);
  AppendToCairo(cr, f, dx, dy);
  cairo_path_t* path = cairo_copy_path_flat(cr);
  std::vector<LineStrip> out;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& d = path->data[i];
    switch (d.header.type) {
      case CAIRO_PATH_MOVE_TO:
        out.emplace_back();
        out.back().xy = {path->data[i + 1].point.x, path->data[i + 1].point.y};
        break;
      case CAIRO_PATH_LINE_TO:
        if (out.empty()) out.emplace_back();
        out.back().xy.push_back(path->data[i + 1].point.x);
        out.back().xy.push_back(path->data[i + 1].point.y);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (!out.empty()) out.back().closed = true;
        break;
      default: break;
    }
  }
  cairo_path_destroy(path);
  cairo_destroy(cr);
  // A closed figure starts a new polyline at its first point when more follows.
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
  FillShape(dc, [&](cairo_t* cr) { AppendToCairo(cr, f, ox, oy); }, rule, BrushPaint(dc, brush), dc.settings.rop2);
}

void StrokeFigures(DeviceContext& dc, const Figures& f) {
  const StrokeStyle style = PenStyle(dc);
  if (style.none) return;
  StrokePolylines(dc, Flatten(f, dc.origin.x + 0.5, dc.origin.y + 0.5), style, dc.settings.rop2);
}

std::vector<POINT> ToDevice(const DeviceContext& dc, const POINT* points, std::size_t count) {
  const cairo_matrix_t m = LogicalToDevice(dc.settings);
  std::vector<POINT> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    out[i] = POINT{static_cast<LONG>(std::lround(std::clamp(x, -1e9, 1e9))),
                   static_cast<LONG>(std::lround(std::clamp(y, -1e9, 1e9)))};
  }
  return out;
}

DibSync::DibSync(DeviceContext& dc) : bitmap_(SelectedBitmap(dc)) {
  if (bitmap_) LoadDibBits(*bitmap_);
}

DibSync::~DibSync() {
  if (bitmap_) StoreDibBits(*bitmap_);
}

}  // namespace winapi::detail
