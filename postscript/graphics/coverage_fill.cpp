#include "postscript/graphics/coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "postscript/graphics/canvas.h"
#include "postscript/graphics/coverage_raster.h"

namespace graphics {
namespace {

double AsDouble(Fixed v) {
  return v / 65536.0;
}

constexpr int64_t kMostCells = int64_t{1} << 22;

// The device pixels the path can touch (its points bound its curves), within the clip's
// rectangles and the surface.
struct Window {
  int left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

// The surface's pixel of user point (0, 0) (its device offset).
struct Origin {
  double x, y;
};

Window CoveredWindow(const GraphicsPath& path, const GraphicsClip* clip, int width, int height,
                     Origin o) {
  Fixed min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
  for (const PathElement& e : path.Elements()) {
    const int points = e.op == PathOp::kCurve ? 3 : e.op == PathOp::kClose ? 0 : 1;
    for (int i = 0; i < points; ++i) {
      min_x = std::min(min_x, e.p[i].x);
      max_x = std::max(max_x, e.p[i].x);
      min_y = std::min(min_y, e.p[i].y);
      max_y = std::max(max_y, e.p[i].y);
    }
  }
  if (min_x > max_x) return {0, 0, 0, 0};
  const auto floor_at = [](double v) { return int(std::clamp(std::floor(v), -1e9, 1e9)); };
  const auto ceil_at = [](double v) { return int(std::clamp(std::ceil(v), -1e9, 1e9)); };
  Window w{std::max(0, floor_at(AsDouble(min_x) + o.x)),
           std::max(0, floor_at(AsDouble(min_y) + o.y)),
           std::min(width, floor_at(AsDouble(max_x) + o.x) + 1),
           std::min(height, floor_at(AsDouble(max_y) + o.y) + 1)};
  if (clip == nullptr) return w;
  for (const ClipPart& part : clip->parts) {
    if (part.path) continue;
    w.left = std::max(w.left, floor_at(AsDouble(part.rect.left) + o.x));
    w.top = std::max(w.top, floor_at(AsDouble(part.rect.top) + o.y));
    w.right = std::min(w.right, ceil_at(AsDouble(part.rect.right) + o.x));
    w.bottom = std::min(w.bottom, ceil_at(AsDouble(part.rect.bottom) + o.y));
  }
  return w;
}

// Whether the clip cuts through pixels: a path, or a rectangle off the pixel grid (or an
// origin off it). Such a clip is applied by Cairo; one of whole pixels only narrows the window.
bool ClipCutsPixels(const GraphicsClip* clip, Origin o) {
  if (clip == nullptr || clip->parts.empty()) return false;
  if (o.x != std::floor(o.x) || o.y != std::floor(o.y)) return true;
  return std::any_of(clip->parts.begin(), clip->parts.end(), [](const ClipPart& p) {
    const Rect& r = p.rect;
    return p.path || ((r.left | r.top | r.right | r.bottom) & 0xFFFF) != 0;
  });
}

uint32_t Byte(double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

CoverageRaster& Raster() {
  thread_local CoverageRaster raster;
  return raster;
}

}  // namespace

bool FillPathCoverage(cairo_surface_t* surface, const GraphicsPath& path, const GraphicsClip* clip,
                      const CoverageColour& colour, bool evenOdd) {
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  // Drawn straight into the pixels, the path is taken to them by the surface's device offset;
  // a device scale is left to Cairo.
  double scale_x = 1, scale_y = 1;
  cairo_surface_get_device_scale(surface, &scale_x, &scale_y);
  if (scale_x != 1 || scale_y != 1) return false;
  Origin o{};
  cairo_surface_get_device_offset(surface, &o.x, &o.y);
  const Window w = CoveredWindow(path, clip, cairo_image_surface_get_width(surface),
                                 cairo_image_surface_get_height(surface), o);
  if (w.Empty()) return true;
  // The rasteriser keeps a cell per pixel of the window; Cairo, which works a row at a time,
  // fills what reaches over more than a few million pixels.
  if (int64_t{w.right - w.left} * (w.bottom - w.top) > kMostCells) return false;
  CoverageRaster& raster = Raster();
  raster.Begin(w.left, w.top, w.right - w.left, w.bottom - w.top);
  for (const PathElement& e : path.Elements()) {
    switch (e.op) {
      case PathOp::kMove:
        raster.MoveTo(AsDouble(e.p[0].x) + o.x, AsDouble(e.p[0].y) + o.y);
        break;
      case PathOp::kLine:
        raster.LineTo(AsDouble(e.p[0].x) + o.x, AsDouble(e.p[0].y) + o.y);
        break;
      case PathOp::kCurve:
        raster.CubicTo(AsDouble(e.p[0].x) + o.x, AsDouble(e.p[0].y) + o.y, AsDouble(e.p[1].x) + o.x,
                       AsDouble(e.p[1].y) + o.y, AsDouble(e.p[2].x) + o.x,
                       AsDouble(e.p[2].y) + o.y);
        break;
      case PathOp::kClose: raster.Close(); break;
    }
  }
  const CoverageRule rule = evenOdd ? CoverageRule::kEvenOdd : CoverageRule::kNonZero;
  const int width = w.right - w.left;
  if (ClipCutsPixels(clip, o)) {
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, width, w.bottom - w.top);
    if (cairo_image_surface_get_data(coverage) == nullptr) {  // no memory: Cairo fills instead
      cairo_surface_destroy(coverage);
      return false;
    }
    raster.Finish(rule, cairo_image_surface_get_data(coverage), cairo_image_surface_get_stride(coverage));
    cairo_surface_mark_dirty(coverage);
    cairo_t* cr = cairo_create(surface);
    ApplyClip(cr, clip);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_mask_surface(cr, coverage, w.left - o.x, w.top - o.y);
    cairo_destroy(cr);
    cairo_surface_destroy(coverage);
    return true;
  }
  cairo_surface_flush(surface);
  const uint32_t alpha = Byte(colour.alpha);
  const uint32_t solid = alpha << 24 | Byte(colour.red * colour.alpha) << 16 | Byte(colour.green * colour.alpha) << 8 |
                         Byte(colour.blue * colour.alpha);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* const corner = cairo_image_surface_get_data(surface) + ptrdiff_t{w.top} * stride + ptrdiff_t{w.left} * 4;
  raster.Paint(rule, solid, corner, stride);
  // In user space: Cairo adds the device offset itself.
  cairo_surface_mark_dirty_rectangle(surface, int(std::floor(w.left - o.x)), int(std::floor(w.top - o.y)), width + 1,
                                     w.bottom - w.top + 1);
  return true;
}

}  // namespace graphics
