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

using Bytes = uint8_t __attribute__((vector_size(16)));

// `count` levels of black laid over white, each 255 less its coverage, `Chunk` bytes at a
// time, the last chunk ending at the count (it may go over levels already written, to the same
// values); answers false, with nothing written, when the count is less than a chunk.
template <class Chunk>
bool InvertedChunks(const uint8_t* covers, int count, uint8_t* to) {
  constexpr int kSize = sizeof(Chunk);
  if (count < kSize) return false;
  const auto put = [&](int i) {
    Chunk levels;
    std::memcpy(&levels, covers + i, kSize);
    levels = ~levels;
    std::memcpy(to + i, &levels, kSize);
  };
  for (int i = 0; i + kSize < count; i += kSize) put(i);
  put(count - kSize);
  return true;
}

// Black laid over white: each level is 255 less the coverage, sixteen at a time, or fewer for
// a short run.
void BlackOverWhite(const uint8_t* covers, int count, uint8_t* to) {
  if (InvertedChunks<Bytes>(covers, count, to) || InvertedChunks<uint64_t>(covers, count, to) ||
      InvertedChunks<uint32_t>(covers, count, to)) {
    return;
  }
  for (int i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(~covers[i]);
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

// Sweeps the glyph's fill onto an image already white through the rows `paint_with` makes for
// the fill's gray.
template <class TraceOutline, class MakeRows>
void SweepPreview(const PreviewGlyph& glyph, const PreviewStyle& style, TraceOutline trace,
                  MakeRows paint_with) {
  const int margin = static_cast<int>(std::floor(kPreviewHeight * 0.15 + 0.5));
  DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
  rect.fit_horizontally = true;
  const Placement place = PlaceInRect(glyph, rect);
  if (style.fill_mode == 2 || place.scale <= 0) return;
  thread_local graphics::CoverageRaster raster;
  raster.Begin(0, 0, kPreviewWidth, kPreviewHeight);
  trace(raster, place);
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
  SweepPreview(glyph, style, TracedContours(glyph),
               [&](uint32_t gray) { return Painter(gray, kPreviewWidth, put); });
  return block;
}

namespace {

constexpr size_t kGrayBytes = size_t{kPreviewWidth} * kPreviewHeight;

// The gray image into `gray`, the outline traced by `trace`.
template <class TraceOutline>
void PreviewGrayInto(const PreviewGlyph& glyph, const PreviewStyle& style, TraceOutline trace,
                     uint8_t* gray) {
  std::memset(gray, 255, kGrayBytes);
  SweepPreview(glyph, style, trace, [&](uint32_t level) { return GrayPainter(level, gray); });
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
