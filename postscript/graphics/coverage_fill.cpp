#include "postscript/graphics/coverage_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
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

// x × a / 255 rounded, for 8-bit x and a, as TimesFour works out each channel.
uint32_t Times(uint32_t x, uint32_t a) {
  const uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

// Over: each pixel gets the colour's share of its coverage and keeps the rest of itself
// (the colour premultiplied by its alpha, so no channel passes 255). A pixel of coverage c
// gains the colour times c / 255 and keeps itself times 255 - alpha × c / 255, each rounded
// as TimesFour rounds; that leaves a pixel of no coverage as it was, and one of full coverage
// the colour when the colour is opaque.
class Compositor final : public CoverageRows {
 public:
  Compositor(cairo_surface_t* surface, const Window& w, const CoverageColour& c)
      : data_(cairo_image_surface_get_data(surface)),
        stride_(cairo_image_surface_get_stride(surface)),
        left_(w.left),
        top_(w.top),
        width_(w.right - w.left),
        alpha_(Byte(c.alpha)),
        solid_(alpha_ << 24 | Byte(c.red * c.alpha) << 16 | Byte(c.green * c.alpha) << 8 | Byte(c.blue * c.alpha)) {}

  void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) override {
    uint32_t* const row = reinterpret_cast<uint32_t*>(data_ + ptrdiff_t{top_ + y} * stride_) + left_;
    uint32_t* const at = row + x;
    int k = 0;
#if defined(__SSE2__)
    // Four pixels at a time (the last four taking in pixels of the rest after the touched ones,
    // while they are inside the window): none covered are left alone, all covered by an opaque
    // colour stored whole, others blended together.
    for (const int groups = std::min((count + 3) & ~3, (width_ - x) & ~3); k < groups; k += 4) {
      uint32_t four;
      std::memcpy(&four, covers + k, sizeof four);
      if (four == 0) continue;
      if (four == 0xFFFFFFFFu && alpha_ == 255) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), _mm_set1_epi32(static_cast<int>(solid_)));
        continue;
      }
      BlendFour(at + k, four);
    }
#endif
    for (; k < count; ++k) {
      if (covers[k] != 0) at[k] = Blend(at[k], covers[k]);
    }
    // The pixels of the rest not yet taken, to the window's edge.
    const int from = x + k;
    if (rest == 255 && alpha_ == 255) {
      FillWords(row + from, width_ - from, solid_);
    } else if (rest != 0) {
      for (int i = from; i < width_; ++i) row[i] = Blend(row[i], rest);
    }
  }

 private:
  uint32_t Blend(uint32_t pixel, uint32_t cover) const {
    return TimesFour(solid_, cover) + TimesFour(pixel, 255 - Times(alpha_, cover));
  }

#if defined(__SSE2__)
  // Blend for four pixels of their own coverages, each channel in a 16-bit lane, where
  // x × a + 128 + (x × a + 128) / 256 stays below 65,536 as in TimesFour's lanes; the gained
  // and kept parts are each brought to bytes before they are added as words, as Blend adds
  // them. An opaque colour's alpha × c / 255 is c itself.
  void BlendFour(uint32_t* at, uint32_t four) const {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const auto times = [](__m128i x, __m128i a) {
      const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
      return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    // The four pixels' values in lanes 0 to 3, spread to a pixel's four lanes: the first two
    // pixels' in one vector, the last two's in another.
    const auto spread = [](__m128i v, __m128i& low, __m128i& high) {
      v = _mm_unpacklo_epi16(v, v);
      low = _mm_unpacklo_epi32(v, v);
      high = _mm_unpackhi_epi32(v, v);
    };
    const __m128i covers = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
    const __m128i keeps = _mm_sub_epi16(
        full, alpha_ == 255 ? covers : times(_mm_set1_epi16(static_cast<short>(alpha_)), covers));
    __m128i c01, c23, keep01, keep23;
    spread(covers, c01, c23);
    spread(keeps, keep01, keep23);
    const __m128i solid = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid_)), zero);
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i kept = _mm_packus_epi16(times(_mm_unpacklo_epi8(pixels, zero), keep01),
                                          times(_mm_unpackhi_epi8(pixels, zero), keep23));
    const __m128i gained = _mm_packus_epi16(times(solid, c01), times(solid, c23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(gained, kept));
  }
#endif

  unsigned char* data_;
  int stride_, left_, top_, width_;
  uint32_t alpha_, solid_;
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
