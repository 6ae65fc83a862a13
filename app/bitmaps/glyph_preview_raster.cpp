#include "app/bitmaps/glyph_preview_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The level of each coverage for a gray laid over white, made again only when the gray
// changes (glyphs are mostly of one gray).
const uint8_t* LevelsOver(uint32_t gray) {
  thread_local uint32_t made_for = 256;  // no gray yet
  thread_local uint8_t levels[256];
  if (made_for != gray) {
    for (uint32_t cover = 0; cover < 256; ++cover) levels[cover] = static_cast<uint8_t>(Times(gray, cover) + (255 - cover));
    made_for = gray;
  }
  return levels;
}

// The gray laid over white with each pixel's coverage: each covered pixel's level handed to
// `put` with its row (0 at the top) and column. A pixel of no coverage stays white and is not
// handed over.
template <class Put>
class Painter final : public graphics::CoverageRows {
 public:
  Painter(uint32_t gray, int width, Put put) : levels_(LevelsOver(gray)), width_(width), put_(put) {}
  void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) override {
    for (int i = 0; i < count; ++i) put_(y, x + i, levels_[covers[i]]);
    if (rest == 0) return;
    for (int i = x + count; i < width_; ++i) put_(y, i, levels_[rest]);
  }

 private:
  const uint8_t* levels_;
  int width_;
  Put put_;
};

using Bytes = uint8_t __attribute__((vector_size(16)));

// Black laid over white: each level is 255 less the coverage, sixteen at a time.
void BlackOverWhite(const uint8_t* covers, int count, uint8_t* to) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    Bytes levels;
    std::memcpy(&levels, covers + i, sizeof levels);
    levels = ~levels;
    std::memcpy(to + i, &levels, sizeof levels);
  }
  for (; i < count; ++i) to[i] = static_cast<uint8_t>(~covers[i]);
}

// The same levels as Painter's written straight into rows of `kPreviewWidth` bytes (top row
// first): a row's run at once, and black, the usual fill, without the table.
class GrayPainter final : public graphics::CoverageRows {
 public:
  GrayPainter(uint32_t gray, uint8_t* rows)
      : levels_(LevelsOver(gray)), black_(gray == 0), rows_(rows) {}
  void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) override {
    uint8_t* to = rows_ + size_t(y) * kPreviewWidth + size_t(x);
    if (black_) {
      BlackOverWhite(covers, count, to);
    } else {
      for (int i = 0; i < count; ++i) to[i] = levels_[covers[i]];
    }
    if (rest != 0 && x + count < kPreviewWidth) {
      std::memset(to + count, levels_[rest], size_t(kPreviewWidth - x - count));
    }
  }

 private:
  const uint8_t* levels_;
  bool black_;
  uint8_t* rows_;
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

namespace {

// Sweeps the glyph's fill onto an image already white through the rows `paint_with` makes for
// the fill's gray.
template <class MakeRows>
void SweepPreview(const PreviewGlyph& glyph, const PreviewStyle& style, MakeRows paint_with) {
  const int margin = static_cast<int>(std::floor(kPreviewHeight * 0.15 + 0.5));
  DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
  rect.fit_horizontally = true;
  const Placement place = PlaceInRect(glyph, rect);
  if (style.fill_mode == 2 || place.scale <= 0) return;
  thread_local graphics::CoverageRaster raster;
  raster.Begin(0, 0, kPreviewWidth, kPreviewHeight);
  Trace(raster, glyph, place);
  const double gray = std::clamp(style.fill_gray, 0.0, 1.0) * 255.0;
  auto rows = paint_with(static_cast<uint32_t>(std::lround(gray)));
  const bool even_odd = style.fill_mode == 1;
  raster.Sweep(even_odd ? graphics::CoverageRule::kEvenOdd : graphics::CoverageRule::kNonZero, rows);
}

}  // namespace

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
  uint32_t* pixels = block.data() + 3;
  const auto put = [pixels](int y, int x, uint32_t level) {
    pixels[size_t(kPreviewHeight - 1 - y) * kPreviewWidth + size_t(x)] = level * 0x010101u;  // bottom row first
  };
  SweepPreview(glyph, style, [&](uint32_t gray) { return Painter(gray, kPreviewWidth, put); });
  return block;
}

std::vector<uint8_t> RasterPreviewGray(const PreviewGlyph& glyph, const PreviewStyle& style) {
  std::vector<uint8_t> gray(size_t{kPreviewWidth} * kPreviewHeight, 255);
  SweepPreview(glyph, style, [&](uint32_t level) { return GrayPainter(level, gray.data()); });
  return gray;
}

}  // namespace bitmaps
