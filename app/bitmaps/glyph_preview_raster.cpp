#include "app/bitmaps/glyph_preview_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "app/bitmaps/glyph_preview_drawing.h"
#include "model/bitmaps/path_contours.h"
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

// The same levels as Painter's written straight into rows of `kPreviewWidth` bytes (top row
// first), a row's run at once.
class GrayPainter final : public graphics::CoverageRows {
 public:
  GrayPainter(uint32_t gray, uint8_t* rows) : levels_(LevelsOver(gray)), rows_(rows) {}
  void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) override {
    uint8_t* to = rows_ + size_t(y) * kPreviewWidth + size_t(x);
    for (int i = 0; i < count; ++i) to[i] = levels_[covers[i]];
    if (rest != 0 && x + count < kPreviewWidth) {
      std::memset(to + count, levels_[rest], size_t(kPreviewWidth - x - count));
    }
  }

 private:
  const uint8_t* levels_;
  uint8_t* rows_;
};

// The outline's points placed in the image, handed to the rasteriser contour by contour as
// they come.
class PlacedOutline final : public ContourSink {
 public:
  PlacedOutline(graphics::CoverageRaster& raster, const Placement& place)
      : raster_(raster), place_(place) {}
  void Start(const ScanPoint& start) override { raster_.MoveTo(X(start.x), Y(start.y)); }
  void Segment(const ScanSegment& seg) override {
    if (seg.curve) {
      raster_.CubicTo(X(seg.c1.x), Y(seg.c1.y), X(seg.c2.x), Y(seg.c2.y), X(seg.to.x), Y(seg.to.y));
    } else {
      raster_.LineTo(X(seg.to.x), Y(seg.to.y));
    }
  }

 private:
  double X(Fixed v) const { return place_.x + place_.scale * Units(v); }
  double Y(Fixed v) const { return place_.y - place_.scale * Units(v); }
  graphics::CoverageRaster& raster_;
  const Placement& place_;
};

// The glyph's gathered contours to the rasteriser; a contour without segments adds nothing
// and is passed over.
void Trace(graphics::CoverageRaster& raster, const PreviewGlyph& glyph, const Placement& place) {
  PlacedOutline outline(raster, place);
  for (const ScanContour& c : glyph.contours) {
    if (c.segments.empty()) continue;
    outline.Start(c.start);
    for (const ScanSegment& seg : c.segments) outline.Segment(seg);
    raster.Close();
  }
}

}  // namespace

bool RasterDrawsStyle(const PreviewStyle& style) { return !style.stroke; }

namespace {

// Traces the glyph's gathered contours.
auto TracedContours(const PreviewGlyph& glyph) {
  return [&glyph](graphics::CoverageRaster& raster, const Placement& place) {
    Trace(raster, glyph, place);
  };
}

// Sweeps the glyph's fill onto an image already white by `sweep(raster, rule, gray)`, the
// fill's gray a level from 0 (black) to 255.
template <class TraceOutline, class SweepFill>
void SweepPreview(const PreviewGlyph& glyph, const PreviewStyle& style, TraceOutline trace,
                  SweepFill sweep) {
  const int margin = static_cast<int>(std::floor(kPreviewHeight * 0.15 + 0.5));
  DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
  rect.fit_horizontally = true;
  const Placement place = PlaceInRect(glyph, rect);
  if (style.fill_mode == 2 || place.scale <= 0) return;
  thread_local graphics::CoverageRaster raster;
  raster.Begin(0, 0, kPreviewWidth, kPreviewHeight);
  trace(raster, place);
  const double gray = std::clamp(style.fill_gray, 0.0, 1.0) * 255.0;
  const bool even_odd = style.fill_mode == 1;
  sweep(raster, even_odd ? graphics::CoverageRule::kEvenOdd : graphics::CoverageRule::kNonZero,
        static_cast<uint32_t>(std::lround(gray)));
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
  SweepPreview(glyph, style, TracedContours(glyph),
               [&](graphics::CoverageRaster& raster, graphics::CoverageRule rule, uint32_t gray) {
                 Painter rows(gray, kPreviewWidth, put);
                 raster.Sweep(rule, rows);
               });
  return block;
}

namespace {

constexpr size_t kGrayBytes = size_t{kPreviewWidth} * kPreviewHeight;

// The gray image into `gray`, the outline traced by `trace`.
template <class TraceOutline>
void PreviewGrayInto(const PreviewGlyph& glyph, const PreviewStyle& style, TraceOutline trace,
                     uint8_t* gray) {
  std::memset(gray, 255, kGrayBytes);
  // Black, the usual fill, is each pixel's coverage taken from white, written by the sweep.
  SweepPreview(glyph, style, trace,
               [&](graphics::CoverageRaster& raster, graphics::CoverageRule rule, uint32_t level) {
                 if (level == 0) {
                   raster.SweepInverted(rule, gray, kPreviewWidth);
                   return;
                 }
                 GrayPainter rows(level, gray);
                 raster.Sweep(rule, rows);
               });
}

// Walks the path straight into the rasteriser.
auto WalkedPath(ObjRef path) {
  return [path](graphics::CoverageRaster& raster, const Placement& place) {
    PlacedOutline outline(raster, place);
    WalkPathContours(path, nullptr, outline);
  };
}

}  // namespace

std::vector<uint8_t> RasterPreviewGray(const PreviewGlyph& glyph, const PreviewStyle& style) {
  std::vector<uint8_t> gray(kGrayBytes);
  PreviewGrayInto(glyph, style, TracedContours(glyph), gray.data());
  return gray;
}

std::vector<uint8_t> RasterPathGray(ObjRef path, const PreviewGlyph& glyph,
                                    const PreviewStyle& style) {
  std::vector<uint8_t> gray(kGrayBytes);
  RasterPathGrayInto(path, glyph, style, gray.data());
  return gray;
}

void RasterPathGrayInto(ObjRef path, const PreviewGlyph& glyph, const PreviewStyle& style,
                        uint8_t* gray) {
  PreviewGrayInto(glyph, style, WalkedPath(path), gray);
}

}  // namespace bitmaps
