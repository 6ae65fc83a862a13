#include "app/bitmaps/glyph_preview_raster.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "app/bitmaps/glyph_preview_drawing.h"
#include "postscript/graphics/coverage_raster.h"

namespace bitmaps {
namespace {

double Units(Fixed v) { return v / 65536.0; }

// a × b / 255, rounded, as an 8-bit compositor multiplies.
uint32_t Times(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// The gray laid over white with each run's coverage, into the block's rows (bottom first).
class Painter final : public graphics::CoverageSpans {
 public:
  Painter(uint32_t* pixels, uint32_t gray) : pixels_(pixels), gray_(gray) {}
  void Row(int y, const graphics::CoverageRun* runs, int count) override {
    uint32_t* row = pixels_ + size_t(kPreviewHeight - 1 - y) * kPreviewWidth;
    for (int i = 0; i < count; ++i) {
      const uint32_t v = Times(gray_, runs[i].cover) + (255 - runs[i].cover);
      std::fill_n(row + runs[i].x, runs[i].length, v << 16 | v << 8 | v);
    }
  }

 private:
  uint32_t* pixels_;
  uint32_t gray_;
};

void Trace(graphics::CoverageRaster& raster, const PreviewGlyph& glyph, const Placement& place) {
  auto x = [&](Fixed v) { return place.x + place.scale * Units(v); };
  auto y = [&](Fixed v) { return place.y - place.scale * Units(v); };
  for (const ScanContour& c : glyph.contours) {
    if (c.segments.empty()) continue;
    raster.MoveTo(x(c.start.x), y(c.start.y));
    for (const ScanSegment& seg : c.segments) {
      if (seg.curve) {
        raster.CubicTo(x(seg.c1.x), y(seg.c1.y), x(seg.c2.x), y(seg.c2.y), x(seg.to.x), y(seg.to.y));
      } else {
        raster.LineTo(x(seg.to.x), y(seg.to.y));
      }
    }
    raster.Close();
  }
}

}  // namespace

bool RasterDrawsStyle(const PreviewStyle& style) { return !style.stroke; }

std::vector<uint32_t> RasterPreviewBlock(const PreviewGlyph& glyph, const PreviewStyle& style) {
  constexpr size_t kPixels = size_t{kPreviewWidth} * kPreviewHeight;
  std::vector<uint32_t> block(3 + kPixels);
  // White throughout: the words stored as wide characters, which the library fills many at a
  // time where a plain loop stores one by one.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(block.data() + 3), static_cast<wchar_t>(0x00FFFFFF), kPixels);
  block[0] = 0;
  block[1] = kPreviewWidth;
  block[2] = kPreviewHeight;
  const int margin = static_cast<int>(std::floor(kPreviewHeight * 0.15 + 0.5));
  DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
  rect.fit_horizontally = true;
  const Placement place = PlaceInRect(glyph, rect);
  if (style.fill_mode == 2 || place.scale <= 0) return block;
  thread_local graphics::CoverageRaster raster;
  raster.Begin(0, 0, kPreviewWidth, kPreviewHeight);
  Trace(raster, glyph, place);
  Painter painter(block.data() + 3, static_cast<uint32_t>(std::lround(std::clamp(style.fill_gray, 0.0, 1.0) * 255.0)));
  raster.Sweep(style.fill_mode == 1 ? graphics::CoverageRule::kEvenOdd : graphics::CoverageRule::kNonZero, painter);
  return block;
}

}  // namespace bitmaps
