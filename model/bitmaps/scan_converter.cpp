#include "model/bitmaps/scan_converter.h"

#include <algorithm>
#include <cstdlib>

namespace bitmaps {
namespace {

constexpr Fixed kOne = 0x10000;
constexpr Fixed kHalf = 0x8000;
constexpr Fixed kMinEdge = kOne / 32;  // shorter edges cross nothing
constexpr Fixed kFlatChord = 2 * kOne;
constexpr int kMaxFlattenDepth = 6;

Fixed FloorFixed(Fixed v) { return v & ~Fixed{0xFFFF}; }
Fixed FloorHalf(Fixed v) { return static_cast<Fixed>((int64_t{v} + kHalf) & ~int64_t{0xFFFF}); }
int32_t PixelOf(Fixed v) { return v >> 16; }

// The coordinate at `at` along the edge from (a0, b0) to (a1, b1), a0 != a1.
Fixed Interpolate(Fixed a0, Fixed b0, Fixed a1, Fixed b1, Fixed at) {
  return static_cast<Fixed>(b0 + (int64_t{at} - a0) * (int64_t{b1} - b0) / (int64_t{a1} - a0));
}

ScanContext& GlobalContext() {
  static ScanContext context;
  return context;
}

class Walker {
 public:
  explicit Walker(ScanContext& c) : c_(c) {}

  // An edge less than 1/32 pixel tall crosses no scan line by itself. Such edges are
  // gathered into a chain; when the chain as a whole straddles a scan line, that crossing
  // is kept on the straight line through the chain, so that every row keeps an even count
  // of crossings (a lost one would leave the rest of its row inverted).
  void Edge(ScanPoint p, ScanPoint q) {
    VerticalCrossings(p, q);
    if (std::llabs(int64_t{q.y} - p.y) < kMinEdge) {
      if (!chained_) chain_start_ = p;
      chained_ = true;
      if (std::llabs(int64_t{q.y} - chain_start_.y) >= kMinEdge) {
        ScanLineCrossings(chain_start_, q);
        chained_ = false;
      }
      return;
    }
    EndChain(p);
    ScanLineCrossings(p, q);
  }

  // Ends a pending chain at `end` (the start of a tall edge, or of the contour).
  void EndChain(ScanPoint end) {
    if (chained_) ScanLineCrossings(chain_start_, end, true);
    chained_ = false;
  }

  void Curve(ScanPoint p0, ScanPoint p1, ScanPoint p2, ScanPoint p3, int depth) {
    const int64_t chord = std::llabs(int64_t{p3.x} - p0.x) + std::llabs(int64_t{p3.y} - p0.y);
    if (chord < kFlatChord || depth >= kMaxFlattenDepth) return Edge(p0, p3);
    auto mid = [](ScanPoint a, ScanPoint b) {
      return ScanPoint{static_cast<Fixed>((int64_t{a.x} + b.x) >> 1), static_cast<Fixed>((int64_t{a.y} + b.y) >> 1)};
    };
    const ScanPoint a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const ScanPoint ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    Curve(p0, a, ab, m, depth + 1);
    Curve(m, bc, c, p3, depth + 1);
  }

  void Dropouts() {
    MonoBitmap& bm = *c_.target;
    for (const ScanPoint& d : c_.downward) bm.Pixel(d.x * kOne, d.y * kOne, 0);
    if (c_.vertical.size() >= ScanContext::kMaxCrossings) return;
    if (c_.paint == ScanPaint::kOutline) {
      for (const ScanPoint& v : c_.vertical) bm.Pixel(v.x, v.y, 0);
      return;
    }
    std::vector<ScanPoint>& v = c_.vertical;
    std::sort(v.begin(), v.end(), [](ScanPoint a, ScanPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    for (size_t i = 0; i + 1 < v.size();) {
      if (v[i].x != v[i + 1].x) {
        ++i;
        continue;
      }
      const int64_t gap = std::llabs(int64_t{v[i + 1].y} - v[i].y);
      if (gap > kOne / 4 && gap < 2 * kOne) {
        const Fixed y = static_cast<Fixed>((int64_t{v[i].y} + v[i + 1].y) >> 1);
        bm.Pixel(FloorFixed(v[i].x), FloorFixed(y), 0);
      }
      i += 2;
    }
  }

 private:
  void VerticalCrossings(ScanPoint p, ScanPoint q) {
    if (p.x == q.x || std::llabs(int64_t{q.x} - p.x) < kMinEdge) return;
    const Fixed lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
    // First column-centre line k + 0.5 at or right of lo.
    Fixed x = FloorFixed(lo - kHalf) + kHalf;
    if (x < lo) x += kOne;
    for (; x < hi && c_.vertical.size() < ScanContext::kMaxCrossings; x += kOne) {
      const Fixed y = Interpolate(p.x, p.y, q.x, q.y, x);
      c_.vertical.push_back({x, y});
      if (c_.paint == ScanPaint::kOutline) c_.target->Pixel(x, y, 0);
    }
  }

  void ScanLineCrossings(ScanPoint p, ScanPoint q, bool any_height = false) {
    if (p.y == q.y || (!any_height && std::llabs(int64_t{q.y} - p.y) < kMinEdge)) return;
    const bool downward = q.y < p.y;
    const Fixed lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
    Fixed y = FloorFixed(lo - kHalf) + kHalf;
    if (y < lo) y += kOne;
    MonoBitmap& bm = *c_.target;
    const int32_t right = PixelOf(c_.fill_right);
    for (; y < hi; y += kOne) {
      const int32_t column = PixelOf(FloorHalf(Interpolate(p.y, p.x, q.y, q.x, y)));
      const int32_t row = PixelOf(y);
      if (downward && c_.downward.size() < ScanContext::kMaxCrossings) c_.downward.push_back({column, row});
      if (c_.paint == ScanPaint::kOutline) {
        bm.Pixel(column * kOne, row * kOne, 0);
      } else if (column != right) {
        Span(bm, row, column, right);
      }
    }
  }

  // Inverts row `row` from `column` to the spare column, growing the bitmap when needed.
  static void Span(MonoBitmap& bm, int32_t row, int32_t column, int32_t right) {
    const int32_t r = bm.TopPixel() - row, c = column - bm.LeftPixel(), cr = right - bm.LeftPixel();
    if (!bm.HasNoPixels() && r >= 0 && r < bm.Rows() && c >= 0 && cr < bm.Columns() && c <= cr) {
      bm.ApplyRun(r, c, cr, kModeInvert);
      return;
    }
    const Fixed length = column <= right ? (right - column + 1) * kOne : (right - column - 1) * kOne;
    bm.HLine(column * kOne, row * kOne, length, kModeInvert);
  }

  ScanContext& c_;
  ScanPoint chain_start_{};
  bool chained_ = false;
};

}  // namespace

ScanContext& CurrentScanContext() { return GlobalContext(); }

void ResetScanContext() { GlobalContext() = ScanContext{}; }

void PrepareGrid(ScanContext& context, const ScanGlyph& glyph, const ScanFont& font, Fixed scale,
                 uint32_t options) {
  context.x_map.Reset(scale);
  context.y_map.Reset(scale);
  context.downward.clear();
  context.vertical.clear();
  if (options & kScanNoGrid) return;
  context.y_map.SetZones(glyph.zones);
  const Fixed m = font.side_margin;
  context.x_map.AddStem(glyph.box.left - m, glyph.box.right + m, 0);
  auto add_stems = [](GridMap& map, const std::vector<ScanStem>& stems) {
    for (const ScanStem& s : stems) {
      const Fixed a = std::min(s.a, s.b), b = std::max(s.a, s.b);
      map.AddStem(a, b, s.width);
    }
  };
  add_stems(context.x_map, glyph.x_stems);
  context.x_map.Finalize();
  add_stems(context.y_map, glyph.y_stems);
  context.y_map.AddKey(glyph.box.bottom);
  context.y_map.AddKey(glyph.box.top);
  context.y_map.AddKey(2 * font.ascent);
  context.y_map.Finalize();
}

std::vector<ScanContour> MapToPixels(const ScanContext& c, const std::vector<ScanContour>& contours) {
  auto map = [&](ScanPoint p) { return ScanPoint{c.x_map.Map(p.x), c.y_map.Map(p.y)}; };
  std::vector<ScanContour> out;
  out.reserve(contours.size());
  for (const ScanContour& contour : contours) {
    ScanContour& m = out.emplace_back();
    m.start = map(contour.start);
    m.segments.reserve(contour.segments.size());
    for (const ScanSegment& s : contour.segments) {
      m.segments.push_back({s.curve, s.curve ? map(s.c1) : ScanPoint{}, s.curve ? map(s.c2) : ScanPoint{}, map(s.to)});
    }
  }
  return out;
}

void ScanContoursInPixels(ScanContext& context, const std::vector<ScanContour>& contours) {
  context.downward.clear();
  context.vertical.clear();
  Walker walker(context);
  for (const ScanContour& contour : contours) {
    ScanPoint at = contour.start;
    for (const ScanSegment& s : contour.segments) {
      if (s.curve) {
        walker.Curve(at, s.c1, s.c2, s.to, 0);
      } else {
        walker.Edge(at, s.to);
      }
      at = s.to;
    }
    if (!(at == contour.start)) walker.Edge(at, contour.start);
    walker.EndChain(contour.start);
  }
  walker.Dropouts();
}

MonoBitmap FillPixelContours(ScanContext& context, const std::vector<ScanContour>& contours,
                             const GlyphRect& pixels, ScanPaint paint) {
  MonoBitmap bitmap(&pixels);
  context.fill_right = pixels.right;
  context.paint = paint;
  context.target = &bitmap;
  ScanContoursInPixels(context, contours);
  context.target = nullptr;
  if (paint != ScanPaint::kOutline && !bitmap.HasNoPixels()) {
    const GlyphRect& now = bitmap.Bounds();
    bitmap.VLine(pixels.right, now.top, -(now.top - now.bottom + kOne), kModeClear);
  }
  bitmap.Minimize();
  return bitmap;
}

ScanResult RenderOutline(const ScanGlyph& glyph, const ScanFont& font, const ScanStrike& strike,
                         uint32_t options, ScanPaint paint) {
  ScanContext& context = CurrentScanContext();
  ScanResult result;
  const GlyphRect& box = glyph.box;
  Fixed scale = FixedDivide(strike.pixels_per_em * kOne, font.em);
  GlyphRect provisional{FixedMultiply(box.left, scale), FixedMultiply(box.bottom, scale),
                        FixedMultiply(box.right, scale), FixedMultiply(box.top, scale)};
  if ((options & kScanFitToStrike) && !box.IsEmpty() && (box.top > font.ascent || box.bottom < -font.descent)) {
    const Fixed a = std::max(font.ascent, box.top), d = std::max(font.descent, -box.bottom);
    scale = std::min({scale, FixedDivide(strike.ascent * kOne, a), FixedDivide(strike.descent * kOne, d)});
    provisional = {FixedMultiply(box.left, scale), -strike.descent * kOne, FixedMultiply(box.right, scale),
                   strike.ascent * kOne};
  }
  result.width = FloorHalf(FixedMultiply(scale, glyph.width));
  if (box.IsEmpty() || provisional.IsEmpty() || paint == ScanPaint::kNothing) return result;

  PrepareGrid(context, glyph, font, scale, options);
  GlyphRect pixels{FloorHalf(context.x_map.Map(box.left)), FloorHalf(context.y_map.Map(box.bottom)),
                   FloorHalf(context.x_map.Map(box.right)) + kOne, FloorHalf(context.y_map.Map(box.top))};
  if (pixels.IsEmpty()) return result;
  result.bitmap = FillPixelContours(context, MapToPixels(context, glyph.contours), pixels, paint);
  return result;
}

}  // namespace bitmaps
