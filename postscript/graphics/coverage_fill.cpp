#include "postscript/graphics/coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "postscript/graphics/canvas.h"
#include "postscript/graphics/coverage_raster.h"

namespace graphics {
namespace {

double D(Fixed v) { return v / 65536.0; }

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

Window Reach(const GraphicsPath& path, const GraphicsClip* clip, int width, int height, Origin o) {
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
  Window w{std::max(0, floor_at(D(min_x) + o.x)), std::max(0, floor_at(D(min_y) + o.y)),
           std::min(width, floor_at(D(max_x) + o.x) + 1), std::min(height, floor_at(D(max_y) + o.y) + 1)};
  if (clip == nullptr) return w;
  for (const ClipPart& part : clip->parts) {
    if (part.path) continue;
    w.left = std::max(w.left, floor_at(D(part.rect.left) + o.x));
    w.top = std::max(w.top, floor_at(D(part.rect.top) + o.y));
    w.right = std::min(w.right, ceil_at(D(part.rect.right) + o.x));
    w.bottom = std::min(w.bottom, ceil_at(D(part.rect.bottom) + o.y));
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

// Each 8-bit channel of x times a / 255, rounded, as the compositor multiplies: the four
// channels spread into 16-bit lanes of one word (bytes 0 and 2 low, 1 and 3 high), where a
// lane's t = x × a + 128 stays below 65,536 and (t + t / 256) / 256 is x × a / 255 rounded.
uint32_t TimesFour(uint32_t x, uint32_t a) {
  constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kHalf = 0x0080008000800080ull;
  const uint64_t spread = (x & 0x00FF00FFu) | (uint64_t{x & 0xFF00FF00u} << 24);
  const uint64_t t = spread * a + kHalf;
  const uint64_t q = ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
  return static_cast<uint32_t>(q | (q >> 24));
}

// Stores `word` in the n words from `at`: a run of 4 to 15 in 16-byte stores that may overlap
// (no loop to leave at a length the processor cannot foresee), a long one through the library,
// which stores many at a time (as wide characters), a shorter one word by word.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));
void FillWords(uint32_t* at, int n, uint32_t word) {
#if defined(__SSE2__)
  if (n >= 4 && n < 16) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(word));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + n - 4), four);
    if (n > 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), four);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + n - 8), four);
    }
    return;
  }
#endif
  if (n < 16) {
    for (int i = 0; i < n; ++i) at[i] = word;
    return;
  }
  std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(word), static_cast<size_t>(n));
}

uint32_t Byte(double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Over: each pixel gets the colour's share of its coverage and keeps the rest of itself
// (the colour premultiplied by its alpha, so no channel passes 255).
class Compositor final : public CoverageSpans {
 public:
  Compositor(cairo_surface_t* surface, const Window& w, const CoverageColour& c)
      : data_(cairo_image_surface_get_data(surface)),
        stride_(cairo_image_surface_get_stride(surface)),
        left_(w.left),
        top_(w.top),
        alpha_(Byte(c.alpha)),
        solid_(alpha_ << 24 | Byte(c.red * c.alpha) << 16 | Byte(c.green * c.alpha) << 8 | Byte(c.blue * c.alpha)) {
    if (shares_.solid != solid_) {
      shares_.solid = solid_;
      std::fill(std::begin(shares_.known), std::end(shares_.known), uint64_t{0});
    }
  }

  void Row(int y, const CoverageRun* runs, int count) override {
    uint32_t* const row = reinterpret_cast<uint32_t*>(data_ + ptrdiff_t{top_ + y} * stride_) + left_;
    const uint32_t solid = solid_;
    const bool opaque = alpha_ == 255;
    for (const CoverageRun* run = runs; run != runs + count; ++run) {
      uint32_t* const at = row + run->x;
      if (run->cover == 255 && opaque) {
        FillWords(at, run->length, solid);
        continue;
      }
      // Most partly covered runs are one edge pixel.
      const Share share = ShareOf(run->cover);
      int i = 0;
      do {
        at[i] = share.add + TimesFour(at[i], share.keep);
      } while (++i < run->length);
    }
  }

 private:
  // What a pixel of a coverage gains of the colour, and the share of itself it keeps.
  struct Share {
    uint32_t add, keep;
  };
  // The shares of the colour last filled with, worked out for each coverage when first met:
  // most fills of a thread use the same colour, and a glyph meets each coverage many times.
  struct Shares {
    uint32_t solid = 0;
    uint64_t known[4] = {};
    Share of[256];
  };

  static Shares& ThreadShares() {
    thread_local Shares shares;
    return shares;
  }

  Share ShareOf(uint8_t cover) {
    const uint64_t bit = uint64_t{1} << (cover & 63);
    uint64_t& known = shares_.known[cover >> 6];
    if ((known & bit) == 0) {
      const uint32_t t = alpha_ * cover + 0x80;
      shares_.of[cover] = {TimesFour(solid_, cover), 255 - ((t + (t >> 8)) >> 8)};
      known |= bit;
    }
    return shares_.of[cover];
  }

  unsigned char* data_;
  int stride_, left_, top_;
  uint32_t alpha_, solid_;
  Shares& shares_ = ThreadShares();
};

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
  const Window w = Reach(path, clip, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), o);
  if (w.Empty()) return true;
  // The rasteriser keeps a cell per pixel of the window; Cairo, which works a row at a time,
  // fills what reaches over more than a few million pixels.
  if (int64_t{w.right - w.left} * (w.bottom - w.top) > kMostCells) return false;
  CoverageRaster& raster = Raster();
  raster.Begin(w.left, w.top, w.right - w.left, w.bottom - w.top);
  for (const PathElement& e : path.Elements()) {
    switch (e.op) {
      case PathOp::kMove: raster.MoveTo(D(e.p[0].x) + o.x, D(e.p[0].y) + o.y); break;
      case PathOp::kLine: raster.LineTo(D(e.p[0].x) + o.x, D(e.p[0].y) + o.y); break;
      case PathOp::kCurve:
        raster.CubicTo(D(e.p[0].x) + o.x, D(e.p[0].y) + o.y, D(e.p[1].x) + o.x, D(e.p[1].y) + o.y,
                       D(e.p[2].x) + o.x, D(e.p[2].y) + o.y);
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
  Compositor compositor(surface, w, colour);
  raster.Sweep(rule, compositor);
  // In user space: Cairo adds the device offset itself.
  cairo_surface_mark_dirty_rectangle(surface, int(std::floor(w.left - o.x)), int(std::floor(w.top - o.y)), width + 1,
                                     w.bottom - w.top + 1);
  return true;
}

}  // namespace graphics
