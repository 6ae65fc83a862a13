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

Fixed FloorFixed(Fixed v) {
  return v & ~Fixed{0xFFFF};
}
int32_t PixelOf(Fixed v) { return v >> 16; }

// The coordinate at `at` along the edge from (a0, b0) to (a1, b1), a0 != a1, rounded down
// to 1/65536: a crossing then lies left of (or below) a pixel centre exactly when the true
// one does, since the centres lie on that grid.
Fixed Interpolate(Fixed a0, Fixed b0, Fixed a1, Fixed b1, Fixed at) {
  int64_t n = (int64_t{at} - a0) * (int64_t{b1} - b0), d = int64_t{a1} - a0;
  if (d < 0) n = -n, d = -d;
  const int64_t q = n / d;
  return static_cast<Fixed>(b0 + (n % d < 0 ? q - 1 : q));
}

// Interpolate at `at`, at + 1, at + 2, ... pixels: the first value by one division, the
// rest by adding the quotient and remainder of a pixel's step, which gives the same floors.
class Interpolation {
 public:
  Interpolation(Fixed a0, Fixed b0, Fixed a1, Fixed b1, Fixed at) : base_(b0) {
    int64_t n = (int64_t{at} - a0) * (int64_t{b1} - b0), step = int64_t{kOne} * (int64_t{b1} - b0);
    d_ = int64_t{a1} - a0;
    if (d_ < 0) n = -n, step = -step, d_ = -d_;
    Split(n, &q_, &r_);
    step_r_ = step;
  }
  Fixed Value() const { return static_cast<Fixed>(base_ + q_); }
  void Next() {
    if (!stepping_) {  // most edges cross once: the step is split when first needed
      Split(step_r_, &step_q_, &step_r_);
      stepping_ = true;
    }
    q_ += step_q_;
    r_ += step_r_;
    if (r_ >= d_) ++q_, r_ -= d_;
  }

 private:
  // n = q d + r with 0 <= r < d.
  void Split(int64_t n, int64_t* q, int64_t* r) const {
    *q = n / d_;
    *r = n % d_;
    if (*r < 0) --*q, *r += d_;
  }
  int64_t base_, d_, q_ = 0, r_ = 0, step_q_ = 0, step_r_ = 0;
  bool stepping_ = false;
};

ScanPoint Midpoint(ScanPoint a, ScanPoint b) {
  return {static_cast<Fixed>((int64_t{a.x} + b.x) >> 1), static_cast<Fixed>((int64_t{a.y} + b.y) >> 1)};
}

// Splits the cubic at its middle until the chord from its first to its last point is
// shorter than 2 pixels (|dx| + |dy|) or six levels deep, and hands each chord to `edge`.
template <class Edge>
void FlattenCurve(ScanPoint p0, ScanPoint p1, ScanPoint p2, ScanPoint p3, int depth, const Edge& edge) {
  const int64_t chord = std::llabs(int64_t{p3.x} - p0.x) + std::llabs(int64_t{p3.y} - p0.y);
  if (chord < kFlatChord || depth >= kMaxFlattenDepth) return edge(p0, p3);
  const ScanPoint a = Midpoint(p0, p1), b = Midpoint(p1, p2), c = Midpoint(p2, p3);
  const ScanPoint ab = Midpoint(a, b), bc = Midpoint(b, c), m = Midpoint(ab, bc);
  FlattenCurve(p0, a, ab, m, depth + 1, edge);
  FlattenCurve(m, bc, c, p3, depth + 1, edge);
}

ScanContext& GlobalContext() {
  static ScanContext context;
  return context;
}

// A crossing as one number that orders as (x, y) does.
uint64_t OrderKey(ScanPoint p) {
  return uint64_t{static_cast<uint32_t>(p.x) ^ 0x80000000u} << 32 |
         (static_cast<uint32_t>(p.y) ^ 0x80000000u);
}
ScanPoint PointOfKey(uint64_t k) {
  return {static_cast<Fixed>(static_cast<uint32_t>(k >> 32) ^ 0x80000000u),
          static_cast<Fixed>(static_cast<uint32_t>(k) ^ 0x80000000u)};
}

// Sorts column-centre crossings by x, then y: counted into their columns (they lie on
// column centres, a whole pixel apart), then each column's few put in order by insertion;
// crossings spread over more columns than the record holds are sorted as numbers.
void SortCrossings(std::vector<ScanPoint>& v) {
  const size_t count = v.size();
  if (count < 2) return;
  uint64_t keys[ScanContext::kMaxCrossings];
  Fixed low = v[0].x, high = v[0].x;
  for (const ScanPoint& p : v) low = std::min(low, p.x), high = std::max(high, p.x);
  const int64_t columns = ((int64_t{high} - low) >> 16) + 1;
  const bool on_centres = std::all_of(
      v.begin(), v.end(), [low](ScanPoint p) { return ((int64_t{p.x} - low) & 0xFFFF) == 0; });
  if (!on_centres || columns > ScanContext::kMaxCrossings) {
    for (size_t i = 0; i < count; ++i) keys[i] = OrderKey(v[i]);
    std::sort(keys, keys + count);
    for (size_t i = 0; i < count; ++i) v[i] = PointOfKey(keys[i]);
    return;
  }
  // begin[c]: where column c starts in the sorted order; end[c]: past its crossings so far.
  uint16_t begin[ScanContext::kMaxCrossings + 1] = {}, end[ScanContext::kMaxCrossings + 1];
  const auto column = [low](ScanPoint p) {
    return static_cast<size_t>((int64_t{p.x} - low) >> 16);
  };
  for (const ScanPoint& p : v) ++begin[column(p) + 1];
  for (int64_t c = 1; c <= columns; ++c) begin[c] = static_cast<uint16_t>(begin[c] + begin[c - 1]);
  std::copy(begin, begin + columns, end);
  ScanPoint sorted[ScanContext::kMaxCrossings];
  for (const ScanPoint& p : v) {
    const size_t c = column(p);
    size_t at = end[c]++;
    while (at > begin[c] && sorted[at - 1].y > p.y) sorted[at] = sorted[at - 1], --at;
    sorted[at] = p;
  }
  std::copy(sorted, sorted + count, v.begin());
}

// Hands over the pixels of DropoutPixels, in its order, without gathering them.
template <class Visit>
void ForEachDropoutPixel(ScanContext& context, const Visit& visit) {
  for (const ScanPoint& p : context.downward) visit(p);
  std::vector<ScanPoint>& v = context.vertical;
  if (v.size() >= ScanContext::kMaxCrossings) return;
  SortCrossings(v);
  const size_t count = v.size();
  for (size_t i = 0; i + 1 < count;) {
    if (v[i].x != v[i + 1].x) {
      ++i;
      continue;
    }
    const int64_t gap = std::llabs(int64_t{v[i + 1].y} - v[i].y);
    if (gap > kOne / 4 && gap < 2 * kOne) {
      const Fixed y = static_cast<Fixed>((int64_t{v[i].y} + v[i + 1].y) >> 1);
      visit(ScanPoint{PixelOf(v[i].x), PixelOf(y)});
    }
    i += 2;
  }
}

class Walker {
 public:
  explicit Walker(ScanContext& c) : c_(c) { Refresh(); }

  // An edge less than 1/32 pixel tall crosses no scan line by itself. Such edges are
  // gathered into a chain (which stays within 1/16 pixel, so it meets at most one scan
  // line); when the chain as a whole goes from one side of a scan line to the other, it
  // crosses once, where its last edge to cross that line does, so that every row keeps an
  // even count of crossings (a lost one would leave the rest of its row inverted). A chain
  // that comes back to its side crosses nothing.
  void Edge(ScanPoint p, ScanPoint q) {
    VerticalCrossings(p, q);
    if (std::llabs(int64_t{q.y} - p.y) < kMinEdge) {
      if (!chained_) chain_start_ = p, chain_crossed_ = false;
      chained_ = true;
      NoteChainCrossing(p, q);
      if (std::llabs(int64_t{q.y} - chain_start_.y) >= kMinEdge) EndChain(q);
      return;
    }
    EndChain(p);
    ScanLineCrossings(p, q);
  }

  // Ends a pending chain at `end` (the end of its last edge, the start of a tall edge, or
  // the start of the contour).
  void EndChain(ScanPoint end) {
    if (!chained_) return;
    chained_ = false;
    const Fixed lo = std::min(chain_start_.y, end.y), hi = std::max(chain_start_.y, end.y);
    const Fixed line = FirstCentreLine(lo);
    if (line >= hi) return;
    const Fixed x = chain_crossed_ && chain_line_ == line ? chain_x_
                                                         : Interpolate(chain_start_.y, chain_start_.x, end.y, end.x, line);
    Cross(line, x, end.y < chain_start_.y);
  }

  void Curve(ScanPoint p0, ScanPoint p1, ScanPoint p2, ScanPoint p3) {
    FlattenCurve(p0, p1, p2, p3, 0, [this](ScanPoint a, ScanPoint b) { Edge(a, b); });
  }

  void Dropouts() {
    MonoBitmap& bm = *c_.target;
    if (c_.paint != ScanPaint::kOutline) {
      Refresh();
      ForEachDropoutPixel(c_, [this, &bm](ScanPoint p) { Ink(bm, p.x, p.y); });
      return;
    }
    for (const ScanPoint& d : c_.downward) bm.Pixel(d.x * kOne, d.y * kOne, 0);
    if (c_.vertical.size() >= ScanContext::kMaxCrossings) return;
    for (const ScanPoint& v : c_.vertical) bm.Pixel(v.x, v.y, 0);
  }

 private:
  void VerticalCrossings(ScanPoint p, ScanPoint q) {
    if (p.x == q.x || std::llabs(int64_t{q.x} - p.x) < kMinEdge) return;
    const Fixed hi = std::max(p.x, q.x), first = FirstCentreLine(std::min(p.x, q.x));
    if (first >= hi || c_.vertical.size() >= ScanContext::kMaxCrossings) return;
    Interpolation y(p.x, p.y, q.x, q.y, first);
    for (Fixed x = first; x < hi && c_.vertical.size() < ScanContext::kMaxCrossings;
         x += kOne, y.Next()) {
      c_.vertical.push_back({x, y.Value()});
      if (c_.paint == ScanPaint::kOutline) c_.target->Pixel(x, y.Value(), 0);
    }
  }

  // The first scan line (or column-centre line) k + 0.5 at or above v.
  static Fixed FirstCentreLine(Fixed v) {
    const Fixed line = FloorFixed(v - kHalf) + kHalf;
    return line < v ? line + kOne : line;
  }

  // Remembers where a short edge of the chain crosses a scan line.
  void NoteChainCrossing(ScanPoint p, ScanPoint q) {
    if (p.y == q.y) return;
    const Fixed line = FirstCentreLine(std::min(p.y, q.y));
    if (line >= std::max(p.y, q.y)) return;
    chain_crossed_ = true;
    chain_line_ = line;
    chain_x_ = Interpolate(p.y, p.x, q.y, q.x, line);
  }

  void ScanLineCrossings(ScanPoint p, ScanPoint q) {
    const Fixed hi = std::max(p.y, q.y), first = FirstCentreLine(std::min(p.y, q.y));
    if (first >= hi) return;
    Interpolation x(p.y, p.x, q.y, q.x, first);
    for (Fixed y = first; y < hi; y += kOne, x.Next()) Cross(y, x.Value(), q.y < p.y);
  }

  // The edge crosses scan line y at x: records a downward crossing's pixel, then inks that
  // pixel (outline mode) or inverts the row from its column to the spare column.
  void Cross(Fixed y, Fixed x, bool downward) {
    MonoBitmap& bm = *c_.target;
    const int32_t column = PixelOf(FixedRoundHalfUp(x)), row = PixelOf(y);
    if (downward && c_.downward.size() < ScanContext::kMaxCrossings) c_.downward.push_back({column, row});
    if (c_.paint == ScanPaint::kOutline) {
      bm.Pixel(column * kOne, row * kOne, 0);
    } else if (column != PixelOf(c_.fill_right)) {
      Span(bm, row, column, PixelOf(c_.fill_right));
    }
  }

  // Inverts row `row` from `column` to the spare column, growing the bitmap when needed.
  void Span(MonoBitmap& bm, int32_t row, int32_t column, int32_t right) {
    const int32_t r = top_ - row, c = column - left_, cr = right - left_;
    if (rows_ != 0 && r >= 0 && r < rows_ && c >= 0 && cr < columns_ && c <= cr) {
      InvertRun(bm.Row(r), c, cr);
      return;
    }
    const Fixed length = column <= right ? (right - column + 1) * kOne : (right - column - 1) * kOne;
    bm.HLine(column * kOne, row * kOne, length, kModeInvert);
    Refresh();
  }

  // Sets pixel (column, row), growing the bitmap when needed, as Pixel does.
  void Ink(MonoBitmap& bm, int32_t column, int32_t row) {
    const int32_t r = top_ - row, c = column - left_;
    if (whole_ && r >= 0 && r < rows_ && c >= 0 && c < columns_) {
      bm.Row(r)[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
      return;
    }
    bm.Pixel(column * kOne, row * kOne, 0);
    Refresh();
  }

  // Columns c0..c1 of the row inverted, a byte at a time.
  static void InvertRun(uint8_t* row, int c0, int c1) {
    const int b0 = c0 / 8, b1 = c1 / 8;
    const auto first = static_cast<uint8_t>(0xFF >> (c0 % 8)),
               last = static_cast<uint8_t>(0xFF << (7 - c1 % 8));
    if (b0 == b1) {
      row[b0] ^= first & last;
      return;
    }
    row[b0] ^= first;
    for (int b = b0 + 1; b < b1; ++b) row[b] ^= 0xFF;
    row[b1] ^= last;
  }

  // The target's place and size, read again whenever a span grows it.
  void Refresh() {
    const MonoBitmap& bm = *c_.target;
    const GlyphRect& b = bm.Bounds();
    whole_ = ((b.left | b.bottom | b.right | b.top) & 0xFFFF) == 0;
    rows_ = bm.Rows();
    columns_ = bm.Columns();
    top_ = bm.TopPixel();
    left_ = bm.LeftPixel();
  }

  ScanContext& c_;
  int32_t rows_ = 0, columns_ = 0, top_ = 0, left_ = 0;
  bool whole_ = false;  // the bounds lie on whole pixels
  ScanPoint chain_start_{};
  bool chained_ = false;
  bool chain_crossed_ = false;  // a short edge of the chain crossed scan line chain_line_
  Fixed chain_line_ = 0, chain_x_ = 0;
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

std::vector<ScanContour> FlattenToChords(const std::vector<ScanContour>& contours) {
  std::vector<ScanContour> out;
  out.reserve(contours.size());
  for (const ScanContour& contour : contours) {
    ScanContour& flat = out.emplace_back();
    flat.start = contour.start;
    auto line = [&flat](ScanPoint, ScanPoint to) { flat.segments.push_back({false, {}, {}, to}); };
    ScanPoint at = contour.start;
    for (const ScanSegment& s : contour.segments) {
      if (s.curve) {
        FlattenCurve(at, s.c1, s.c2, s.to, 0, line);
      } else {
        line(at, s.to);
      }
      at = s.to;
    }
  }
  return out;
}

std::vector<ScanPoint> DropoutPixels(ScanContext& context) {
  std::vector<ScanPoint> pixels;
  ForEachDropoutPixel(context, [&](ScanPoint p) { pixels.push_back(p); });
  return pixels;
}

namespace {

// The edge steps and the dropout pass over the contours with every point taken through
// `place` (into pixels) as it is walked.
template <class Place>
void WalkContours(ScanContext& context, const std::vector<ScanContour>& contours,
                  const Place& place) {
  context.downward.clear();
  context.vertical.clear();
  Walker walker(context);
  for (const ScanContour& contour : contours) {
    const ScanPoint start = place(contour.start);
    ScanPoint at = start;
    for (const ScanSegment& s : contour.segments) {
      const ScanPoint to = place(s.to);
      if (s.curve) {
        walker.Curve(at, place(s.c1), place(s.c2), to);
      } else {
        walker.Edge(at, to);
      }
      at = to;
    }
    if (!(at == start)) walker.Edge(at, start);
    walker.EndChain(start);
  }
  walker.Dropouts();
}

// The contours through both grid maps of the context, as MapToPixels places them.
void WalkMapped(ScanContext& context, const std::vector<ScanContour>& contours) {
  const GridMap &x = context.x_map, &y = context.y_map;
  WalkContours(context, contours, [&x, &y](ScanPoint p) {
    return ScanPoint{x.Map(p.x), y.Map(p.y)};
  });
}

}  // namespace

void ScanContoursInPixels(ScanContext& context, const std::vector<ScanContour>& contours) {
  WalkContours(context, contours, [](ScanPoint p) { return p; });
}

namespace {

// Fills into a bitmap over `pixels`, whose right column is the spare column that ends every
// span: `walk` runs the edge steps, then the spare column is cleared and the bitmap minimised.
template <class Walk>
MonoBitmap FillOver(ScanContext& context, const GlyphRect& pixels, ScanPaint paint, const Walk& walk) {
  MonoBitmap bitmap(&pixels);
  context.fill_right = pixels.right;
  context.paint = paint;
  context.target = &bitmap;
  struct Detach {
    ScanContext& c;
    ~Detach() { c.target = nullptr; }
  } detach{context};
  walk();
  if (paint != ScanPaint::kOutline && !bitmap.HasNoPixels()) {
    const GlyphRect& now = bitmap.Bounds();
    bitmap.VLine(pixels.right, now.top, -(now.top - now.bottom + kOne), kModeClear);
  }
  bitmap.Minimize();
  return bitmap;
}

// Each component on a grid of its own, then its own components.
void ScanComponents(ScanContext& context, const ScanGlyph& glyph, const ScanFont& font, Fixed scale,
                    uint32_t options) {
  for (const ScanGlyph& component : glyph.components) {
    PrepareGrid(context, component, font, scale, options);
    WalkMapped(context, component.contours);
    ScanComponents(context, component, font, scale, options);
  }
}

}  // namespace

MonoBitmap FillPixelContours(ScanContext& context, const std::vector<ScanContour>& contours,
                             const GlyphRect& pixels, ScanPaint paint) {
  return FillOver(context, pixels, paint, [&] { ScanContoursInPixels(context, contours); });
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
  result.width = FixedRoundHalfUp(FixedMultiply(scale, glyph.width));
  if (box.IsEmpty() || provisional.IsEmpty() || paint == ScanPaint::kNothing) return result;

  PrepareGrid(context, glyph, font, scale, options);
  GlyphRect pixels{FixedRoundHalfUp(context.x_map.Map(box.left)),
                   FixedRoundHalfUp(context.y_map.Map(box.bottom)),
                   FixedRoundHalfUp(context.x_map.Map(box.right)) + kOne,
                   FixedRoundHalfUp(context.y_map.Map(box.top))};
  if (pixels.IsEmpty()) return result;
  result.bitmap = FillOver(context, pixels, paint, [&] {
    WalkMapped(context, glyph.contours);
    ScanComponents(context, glyph, font, scale, options);
  });
  return result;
}

}  // namespace bitmaps
