#include "postscript/graphics/coverage_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "postscript/graphics/coverage_over.h"

namespace graphics {
namespace {

// Chords stay within a tenth of a pixel of the curve; no curve is cut into more pieces
// than this however large it is.
constexpr double kFlatness = 0.1;
constexpr int kMaxChords = 256;
// Coordinates beyond this are taken as not usable (their differences would lose the window).
constexpr double kFarAway = 1e30;

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) < kFarAway; }

// The chords a curve is cut into, given |dd|^2 = ddx^2 + ddy^2, where ddx and ddy are the
// curve's larger second differences (of P0 - 2 P1 + P2 and P1 - 2 P2 + P3) along x and y:
// uniform steps keep within 3/4 of |dd| over the square of their count, so the count n is the
// least with n^2 >= 0.75 |dd| / flatness, that is n^4 >= (0.75 / flatness)^2 |dd|^2. Small
// counts, as most curves of glyphs want, are found by trying them; larger ones by two square
// roots.
int ChordsFor(double dd_squared) {
  constexpr double kScale = (0.75 / kFlatness) * (0.75 / kFlatness);
  const double wanted = kScale * dd_squared;
  for (int n = 1; n <= 8; ++n) {
    if (double(n) * n * n * n >= wanted) return n;
  }
  const double root = std::sqrt(std::sqrt(wanted));
  if (!(root < kMaxChords)) return kMaxChords;  // a number too large, or not a number
  const int n = static_cast<int>(root);
  return n < root ? n + 1 : n;
}

// A pixel is kSub steps across and down; chords are walked in whole steps. A cell's unit
// is a step tall by half a step wide, so that every share of a piece within a pixel is a whole
// number of units and a pixel holds 2 × kSub × kSub of them.
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
constexpr int kAreaBits = 2 * kSubBits + 1;
constexpr int64_t kAreaUnits = int64_t{1} << kAreaBits;

// To the nearest whole number (halves to even), without a branch: adding 1.5 × 2^52 leaves the
// rounded value in the low bits of the sum. Good for |v| < 2^51.
constexpr double kRoundingBias = 6755399441055744.0;
int64_t Nearest(double v) {
  return std::bit_cast<int64_t>(v + kRoundingBias) - std::bit_cast<int64_t>(kRoundingBias);
}
int64_t ToSub(double v) { return Nearest(v * kSub); }

}  // namespace

void CoverageRaster::Begin(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  // The cells and the rows' reach are left cleared by every sweep (only a mask never finished
  // leaves them dirty) and only grow: a smaller mask starts on cleared ones without clearing.
  if (first_row_ <= last_row_) {
    std::fill(cells_.begin(), cells_.end(), 0u);
    std::fill(reach_.begin(), reach_.end(), kUntouched);
  }
  // Three cells more than the rows hold, which the sweep's last four-cell reads may reach.
  const size_t cells = static_cast<size_t>(width_ + 2) * static_cast<size_t>(height_) + 3;
  if (cells_.size() < cells) cells_.resize(cells, 0u);
  if (reach_.size() < static_cast<size_t>(height_)) reach_.resize(static_cast<size_t>(height_), kUntouched);
  first_row_ = height_;
  last_row_ = -1;
  open_ = false;
}

// A chord inside the window goes straight to the cell walk in steps; one reaching out of
// it is cut to it first.
[[gnu::always_inline]] inline void CoverageRaster::Edge(double x0, double y0, double x1,
                                                       double y1) {
  if (y0 == y1 || height_ == 0) return;
  if (std::min(y0, y1) >= 0 && std::max(y0, y1) <= height_ && std::min(x0, x1) >= 0 &&
      std::max(x0, x1) <= width_) {
    Line(ToSub(x0), ToSub(y0), ToSub(x1), ToSub(y1));  // wholly inside, as most chords are
    return;
  }
  EdgeCut(x0, y0, x1, y1);
}

// A chord that reaches out of the window, cut to it.
[[gnu::noinline]] void CoverageRaster::EdgeCut(double x0, double y0, double x1, double y1) {
  const bool up = y0 > y1;
  if (up) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y1 <= 0 || y0 >= height_) return;
  // The part between the window's top and bottom.
  const double ya = std::max(y0, 0.0), yb = std::min(y1, double(height_));
  const double xa = ya == y0 ? x0 : x0 + (x1 - x0) * ((ya - y0) / (y1 - y0));
  const double xb = yb == y1 ? x1 : x0 + (x1 - x0) * ((yb - y0) / (y1 - y0));
  // Cut where it crosses the window's left and right sides: a piece left of the window
  // counts as a vertical edge on its left side, a piece right of it touches no pixel.
  double cuts[4] = {0, 0, 0, 1};
  int count = 1;
  if (xa != xb) {
    for (const double side : {0.0, double(width_)}) {
      const double t = (side - xa) / (xb - xa);
      if (t > 0 && t < 1) cuts[count++] = t;
    }
  }
  if (count == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);  // in order along the piece
  cuts[count] = 1;
  for (int i = 0; i < count; ++i) {
    const double ta = cuts[i], tb = cuts[i + 1];
    if (tb <= ta) continue;
    const double pya = ya + (yb - ya) * ta, pyb = i + 1 == count ? yb : ya + (yb - ya) * tb;
    const double pxa = xa + (xb - xa) * ta, pxb = i + 1 == count ? xb : xa + (xb - xa) * tb;
    const double mid = 0.5 * (pxa + pxb);
    if (mid >= width_) continue;
    const Sub sxa = mid <= 0 ? 0 : ToSub(std::clamp(pxa, 0.0, double(width_)));
    const Sub sxb = mid <= 0 ? 0 : ToSub(std::clamp(pxb, 0.0, double(width_)));
    if (up) {
      Line(sxb, ToSub(pyb), sxa, ToSub(pya));
    } else {
      Line(sxa, ToSub(pya), sxb, ToSub(pyb));
    }
  }
}

// A chord inside the window, in steps: one within a row, as short chords mostly are, is
// added here; a longer one is walked row by row.
[[gnu::always_inline]] inline void CoverageRaster::Line(Sub x0, Sub y0, Sub x1, Sub y1) {
  int32_t dir = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    dir = -1;
  } else if (y0 == y1) {
    return;
  }
  const int row = static_cast<int>(y0 >> kSubBits);
  if (((y1 - 1) >> kSubBits) != row) {
    LineAcrossRows(x0, y0, x1, y1, dir);
    return;
  }
  first_row_ = std::min(first_row_, row);
  last_row_ = std::max(last_row_, row);
  RowPiece(row, x0, x1, dir * static_cast<int32_t>(y1 - y0));
}

// A downward chord (y0 < y1) over more than one row, cut at each row's bottom; the x of each
// cut is rounded to a step, and the pieces join there.
[[gnu::always_inline]] inline void CoverageRaster::LineAcrossRows(Sub x0, Sub y0, Sub x1, Sub y1,
                                                                  int32_t dir) {
  const int first = static_cast<int>(y0 >> kSubBits), last = static_cast<int>((y1 - 1) >> kSubBits);
  first_row_ = std::min(first_row_, first);
  last_row_ = std::max(last_row_, last);
  Sub y = y0, x = x0;
  Sub bottom = (Sub{first} + 1) << kSubBits;
  if (x0 == x1) {
    // Upright, as stems are: the rows between the first and the last are whole, and add
    // the same to the same two cells of each row.
    RowPiece(first, x0, x0, dir * static_cast<int32_t>(bottom - y0));
    const int column = static_cast<int>(x0 >> kSubBits);
    const int32_t right = dir * int32_t{kSub} * static_cast<int32_t>(2 * (x0 - (Sub{column} << kSubBits)));
    const uint32_t here = static_cast<uint32_t>(dir * int32_t{2 * kSub * kSub} - right);
    const size_t stride = static_cast<size_t>(width_ + 2);
    uint32_t* cell = cells_.data() + static_cast<size_t>(first + 1) * stride + static_cast<size_t>(column);
    for (int row = first + 1; row < last; ++row, cell += stride) {
      cell[0] += here;
      cell[1] += static_cast<uint32_t>(right);
      Reach& reach = reach_[static_cast<size_t>(row)];
      reach.first = std::min(reach.first, column);
      reach.last = std::max(reach.last, column + 1);
    }
    RowPiece(last, x0, x0, dir * static_cast<int32_t>(y1 - (Sub{last} << kSubBits)));
    return;
  }
  // The cut's x lies between x0 and x1: x0 plus the rounded share of dx.
  const double slope = double(x1 - x0) / double(y1 - y0);
  for (int row = first; row < last; ++row) {
    const Sub next = x0 + Nearest(double(bottom - y0) * slope);
    RowPiece(row, x, next, dir * static_cast<int32_t>(bottom - y));
    x = next;
    y = bottom;
    bottom += kSub;
  }
  RowPiece(last, x, x1, dir * static_cast<int32_t>(y1 - y));
}

// Adds a piece of one row, `d` steps tall (negative going up), from x = xa to xb: the pixels
// right of the piece gain d wholly, those it passes through the share right of it. The
// shares are whole units that add up to d's exactly, so that a row's sum comes back to where
// it started after a closed contour.
[[gnu::always_inline]] inline void CoverageRaster::RowPiece(int row, Sub xa, Sub xb, int32_t d) {
  if (xa > xb) std::swap(xa, xb);
  uint32_t* cell = cells_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_ + 2);
  const int ia = static_cast<int>(xa >> kSubBits), ib = static_cast<int>((xb + kSub - 1) >> kSubBits);
  Reach& reach = reach_[static_cast<size_t>(row)];
  reach.first = std::min(reach.first, ia);
  reach.last = std::max(reach.last, std::max(ib, ia + 1));
  if (ib <= ia + 1) {
    // Within one pixel: its share is that right of the piece's middle.
    const int32_t right = d * static_cast<int32_t>(xa + xb - (Sub{ia} << (kSubBits + 1)));
    cell[ia] += static_cast<uint32_t>(d * int32_t{2 * kSub} - right);
    cell[ia + 1] += static_cast<uint32_t>(right);
    return;
  }
  RowPieceAcross(cell, xa, xb, d);
}

// A piece of a row across more than one pixel (xa < xb): its height is shared among the
// pixels it passes through in proportion to its run in each (the height reached at each
// pixel's right side rounded to a step), and each share added as a piece within one pixel.
[[gnu::always_inline]] inline void CoverageRaster::RowPieceAcross(uint32_t* cell, Sub xa, Sub xb,
                                                                  int32_t d) {
  const double rise = double(d) / double(xb - xa);
  int column = static_cast<int>(xa >> kSubBits);
  Sub x = xa, side = (Sub{column} + 1) << kSubBits;
  int32_t done = 0;
  for (;;) {
    const bool end = side >= xb;
    const int32_t reached = end ? d : static_cast<int32_t>(Nearest(double(side - xa) * rise));
    const int32_t share = reached - done;
    const int32_t right = share * static_cast<int32_t>(x + (end ? xb : side) - (Sub{column} << (kSubBits + 1)));
    cell[column] += static_cast<uint32_t>(share * int32_t{2 * kSub} - right);
    cell[column + 1] += static_cast<uint32_t>(right);
    if (end) return;
    done = reached;
    x = side;
    side += kSub;
    ++column;
  }
}

void CoverageRaster::MoveTo(double x, double y) {
  Close();
  if (!Usable(x) || !Usable(y)) return;
  start_x_ = x_ = x - left_;
  start_y_ = y_ = y - top_;
  open_ = true;
}

void CoverageRaster::LineTo(double x, double y) {
  if (!open_) return;
  if (!Usable(x) || !Usable(y)) {
    Close();
    return;
  }
  x -= left_;
  y -= top_;
  Edge(x_, y_, x, y);
  x_ = x;
  y_ = y;
}

void CoverageRaster::CubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!open_) return;
  if (!Usable(x1) || !Usable(y1) || !Usable(x2) || !Usable(y2) || !Usable(x3) || !Usable(y3)) {
    Close();
    return;
  }
  const double px[4] = {x_, x1 - left_, x2 - left_, x3 - left_};
  const double py[4] = {y_, y1 - top_, y2 - top_, y3 - top_};
  const double min_x = std::min(std::min(px[0], px[1]), std::min(px[2], px[3]));
  const double max_x = std::max(std::max(px[0], px[1]), std::max(px[2], px[3]));
  const double min_y = std::min(std::min(py[0], py[1]), std::min(py[2], py[3]));
  const double max_y = std::max(std::max(py[0], py[1]), std::max(py[2], py[3]));
  // A curve wholly above, below, left or right of the window adds what its chord adds.
  const bool outside = max_y <= 0 || min_y >= height_ || max_x <= 0 || min_x >= width_;
  const double ddx = std::max(std::fabs(px[0] - 2 * px[1] + px[2]), std::fabs(px[1] - 2 * px[2] + px[3]));
  const double ddy = std::max(std::fabs(py[0] - 2 * py[1] + py[2]), std::fabs(py[1] - 2 * py[2] + py[3]));
  const int n = outside ? 1 : ChordsFor(ddx * ddx + ddy * ddy);
  if (n > 1) {
    const double t = 1.0 / n, t2 = t * t, t3 = t2 * t;
    const double ax = -px[0] + 3 * (px[1] - px[2]) + px[3], ay = -py[0] + 3 * (py[1] - py[2]) + py[3];
    const double bx = 3 * (px[0] - 2 * px[1] + px[2]), by = 3 * (py[0] - 2 * py[1] + py[2]);
    const double cx = 3 * (px[1] - px[0]), cy = 3 * (py[1] - py[0]);
    double x = px[0], y = py[0];
    double d1x = ax * t3 + bx * t2 + cx * t, d1y = ay * t3 + by * t2 + cy * t;
    double d2x = 6 * ax * t3 + 2 * bx * t2, d2y = 6 * ay * t3 + 2 * by * t2;
    const double d3x = 6 * ax * t3, d3y = 6 * ay * t3;
    // A curve inside the window has its chords there too (the points bound the curve): they
    // go to the cells without being checked one by one.
    const bool inside = min_x >= 0 && max_x <= width_ && min_y >= 0 && max_y <= height_;
    Sub sx = ToSub(x), sy = ToSub(y);
    for (int i = 1; i < n; ++i) {
      const double nx = x + d1x, ny = y + d1y;
      if (inside) {
        const Sub snx = ToSub(nx), sny = ToSub(ny);
        Line(sx, sy, snx, sny);
        sx = snx;
        sy = sny;
      } else {
        Edge(x, y, nx, ny);
      }
      x = nx;
      y = ny;
      d1x += d2x;
      d1y += d2y;
      d2x += d3x;
      d2y += d3y;
    }
    x_ = x;
    y_ = y;
  }
  Edge(x_, y_, px[3], py[3]);
  x_ = px[3];
  y_ = py[3];
}

void CoverageRaster::Close() {
  if (!open_) return;
  Edge(x_, y_, start_x_, start_y_);
  x_ = start_x_;
  y_ = start_y_;
  open_ = false;
}

namespace {

// Hands a row's coverage over as its runs of one coverage each.
class RunsOfCovers final : public CoverageRows {
 public:
  RunsOfCovers(CoverageSpans& spans, CoverageRun* runs, int width) : spans_(spans), runs_(runs), width_(width) {}

  void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) override {
    int n = 0, start = x;
    uint8_t cover = 0;
    for (int from = 0; from < count; from += 64) {
      for (uint64_t bits = ChangeBits(covers, from, std::min(64, count - from)); bits != 0; bits &= bits - 1) {
        const int k = from + std::countr_zero(bits);
        // The run so far is written at every change and kept (counted) where it has coverage:
        // no branch to mispredict at the edges.
        runs_[n] = {start, x + k - start, cover};
        n += cover != 0;
        start = x + k;
        cover = covers[k];
      }
    }
    if (rest != 0) runs_[n++] = {start, width_ - start, rest};
    if (n != 0) spans_.Row(y, runs_, n);
  }

 private:
  // Bit k set for each of the pixels from + k, k < count <= 64, whose coverage differs from the
  // pixel's before it (covers[-1] is none): sixteen pixels a compare where the processor has
  // 128-bit integer vectors, the last reaching into the spare bytes after the row and their
  // bits dropped.
  static uint64_t ChangeBits(const uint8_t* covers, int from, int count) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    for (int k = 0; k < count; k += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covers + from + k));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covers + from + k - 1));
      bits |= uint64_t(~_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)) & 0xFFFF) << k;
    }
    return count == 64 ? bits : bits & ((uint64_t{1} << count) - 1);
#else
    for (int k = 0; k < count; ++k) bits |= uint64_t{covers[from + k] != covers[from + k - 1]} << k;
    return bits;
#endif
  }

  CoverageSpans& spans_;
  CoverageRun* runs_;
  int width_;
};

// A cell sum's coverage under the rule, 0 to 255.
template <CoverageRule rule>
uint8_t CoverOf(uint32_t sum) {
  const int32_t winding = static_cast<int32_t>(sum);  // the sum wraps; its signed value counts
  uint32_t cover = static_cast<uint32_t>(winding < 0 ? -int64_t{winding} : int64_t{winding});
  if constexpr (rule == CoverageRule::kEvenOdd) {
    cover &= 2 * kAreaUnits - 1;
    if (cover > kAreaUnits) cover = 2 * kAreaUnits - cover;
  } else {
    cover = std::min<uint32_t>(cover, kAreaUnits);
  }
  return static_cast<uint8_t>((cover * 255 + kAreaUnits / 2) >> kAreaBits);
}

#if defined(__SSE2__)
// CoverOf for four sums at once, each coverage in the low byte of its lane.
template <CoverageRule rule>
__m128i CoverOfFour(__m128i sums) {
  const __m128i sign = _mm_srai_epi32(sums, 31);
  __m128i cover = _mm_sub_epi32(_mm_xor_si128(sums, sign), sign);  // |winding|, 2^31 for the least
  if constexpr (rule == CoverageRule::kEvenOdd) {
    cover = _mm_and_si128(cover, _mm_set1_epi32(2 * kAreaUnits - 1));
    const __m128i over = _mm_cmpgt_epi32(cover, _mm_set1_epi32(kAreaUnits));
    cover = _mm_or_si128(_mm_and_si128(over, _mm_sub_epi32(_mm_set1_epi32(2 * kAreaUnits), cover)),
                         _mm_andnot_si128(over, cover));
  } else {
    // Windings of more than a whole pixel either way are full: the excess over a pixel, where
    // there is one, is taken off. The magnitude, up to 2^31, may not fit a signed lane, but
    // its excess does.
    const __m128i excess = _mm_sub_epi32(cover, _mm_set1_epi32(kAreaUnits));
    cover = _mm_sub_epi32(cover, _mm_andnot_si128(_mm_srai_epi32(excess, 31), excess));
  }
  const __m128i scaled = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(cover, 8), cover), _mm_set1_epi32(kAreaUnits / 2));
  return _mm_srli_epi32(scaled, kAreaBits);
}
#endif

#if defined(__SSE2__)
// The coverages of four cells' sums, `before` the sum of the cells before them in every lane
// (and after, of these four too), in the bytes of a word, lowest first.
template <CoverageRule rule>
[[gnu::always_inline]] inline uint32_t FourCovers(__m128i cells, __m128i& before) {
  cells = _mm_add_epi32(cells, _mm_slli_si128(cells, 4));
  cells = _mm_add_epi32(cells, _mm_slli_si128(cells, 8));
  cells = _mm_add_epi32(cells, before);
  before = _mm_shuffle_epi32(cells, 0xFF);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lanes = CoverOfFour<rule>(cells);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(lanes, zero), zero)));
}

bool NoneSet(__m128i cells) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(cells, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Sums the `count` cells from `cell` along the row into the coverage of their pixels, clears
// them for the next mask, and hands the coverages to the sink four pixels at a time, those of
// pixels k to k + 3 in the bytes of a word, lowest first: `Four(k, four)` while they are all
// among the count, `Last(k, four)` for the last four when they reach past it, the pixels after
// the count taking the last pixel's coverage (the row's rest). Answers the last four. Where
// the processor has 128-bit integer vectors, four cells are summed at once, the last four
// reaching past the count (only the `in_row` cells from `cell` are cleared, the window's
// pixels and two more); four cells that hold nothing keep the coverage before them, without a
// sum. The last four go as any other when they reach past the count but not past the window's
// pixels: the cells after the count, untouched, hold nothing and so carry the last pixel's
// coverage.
template <CoverageRule rule, class Sink>
[[gnu::always_inline]] inline uint32_t CoversOf(uint32_t* cell, int count, int in_row, Sink& sink) {
  uint32_t four = 0;
  int k = 0;
#if defined(__SSE2__)
  __m128i before = _mm_setzero_si128();
  const int rounded = (count + 3) & ~3, whole = rounded <= in_row - 2 ? rounded : count & ~3;
  for (; k < whole; k += 4) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + k));
    if (NoneSet(cells)) {
      four = (four >> 24) * 0x01010101u;
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + k), _mm_setzero_si128());
      four = FourCovers<rule>(cells, before);
    }
    sink.Four(k, four);
  }
  if (k >= count) return four;
  const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + k));
  if (NoneSet(cells)) {
    four = (four >> 24) * 0x01010101u;
  } else {
    if (k + 4 <= in_row) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + k), _mm_setzero_si128());
    } else {
      for (int j = k; j < in_row; ++j) cell[j] = 0;
    }
    four = FourCovers<rule>(cells, before);
    const int kept = count - k;
    const uint32_t mask = (uint32_t{1} << (8 * kept)) - 1;
    four = (four & mask) | (((four >> (8 * (kept - 1))) & 0xFF) * 0x01010101u & ~mask);
  }
  sink.Last(k, four);
#else
  (void)in_row;
  uint32_t sum = 0, cover = 0;
  for (; k < count; k += 4) {
    four = 0;
    for (int j = 0; j < 4; ++j) {
      if (k + j < count) {
        sum += cell[k + j];
        cell[k + j] = 0;
        cover = CoverOf<rule>(sum);
      }
      four |= cover << (8 * j);
    }
    if (k + 4 <= count) {
      sink.Four(k, four);
    } else {
      sink.Last(k, four);
    }
  }
#endif
  return four;
}

// Keeps a row's coverages as bytes.
struct CoverBytes {
  uint8_t* covers;
  void Four(int k, uint32_t four) { std::memcpy(covers + k, &four, sizeof four); }
  void Last(int k, uint32_t four) { Four(k, four); }
};

// Writes a row's coverages as black over white (255 less each), up to the window's edge
// `room` pixels on.
struct InvertedBytes {
  uint8_t* at;
  int room;
  void Four(int k, uint32_t four) {
    const uint32_t levels = ~four;
    std::memcpy(at + k, &levels, sizeof levels);
  }
  // Four pixels reaching past the window's edge are written up to it, one by one.
  void Last(int k, uint32_t four) {
    if (k + 4 <= room) {
      Four(k, four);
      return;
    }
    for (int j = 0; j < room - k; ++j) at[k + j] = static_cast<uint8_t>(~(four >> (8 * j)));
  }
};

// Paints a row's coverages over its pixels, up to the window's edge `room` pixels on; the
// window has `lead` pixels more before them.
template <class Over>
struct CoverPaint {
  uint32_t* at;
  int room, lead;
  Over over;
  void Four(int k, uint32_t four) { over.Four(at + k, four); }
  // Four pixels reaching past the window's edge are painted as the last four within it, the
  // coverages moved up by as many pixels and those moved in none (which leaves a pixel as
  // it is); only a window narrower than four pixels is painted pixel by pixel.
  [[gnu::always_inline]] void Last(int k, uint32_t four) {
    const int past = k + 4 - room;
    if (past <= 0) {
      over.Four(at + k, four);
    } else if (room + lead >= 4) {
      over.Four(at + room - 4, four << (8 * past));
    } else {
      for (int j = 0; j < room - k; ++j) over.Some(at + k + j, (four >> (8 * j)) & 0xFF);
    }
  }
};

}  // namespace

void CoverageRaster::Finish(CoverageRule rule, uint8_t* out, std::ptrdiff_t stride) {
  class Writer final : public CoverageRows {
   public:
    Writer(uint8_t* out, std::ptrdiff_t stride, int width) : out_(out), stride_(stride), width_(width) {}
    void Row(int y, int x, const uint8_t* covers, int count, uint8_t rest) override {
      uint8_t* const line = out_ + y * stride_ + x;
      std::memcpy(line, covers, static_cast<size_t>(count));
      std::fill_n(line + count, width_ - x - count, rest);
    }

   private:
    uint8_t* out_;
    std::ptrdiff_t stride_;
    int width_;
  };
  for (int row = 0; row < height_; ++row) std::fill_n(out + row * stride, width_, uint8_t{0});
  Writer writer(out, stride, width_);
  Sweep(rule, writer);
}

void CoverageRaster::Sweep(CoverageRule rule, CoverageSpans& spans) {
  // A row has at most one run a pixel.
  if (runs_.size() < static_cast<size_t>(width_) + 1) runs_.resize(static_cast<size_t>(width_) + 1);
  RunsOfCovers runs(spans, runs_.data(), width_);
  Sweep(rule, runs);
}

void CoverageRaster::Sweep(CoverageRule rule, CoverageRows& rows) {
  Close();
  if (rule == CoverageRule::kEvenOdd) {
    SweepRows<CoverageRule::kEvenOdd>(rows);
  } else {
    SweepRows<CoverageRule::kNonZero>(rows);
  }
  first_row_ = height_;
  last_row_ = -1;
}

void CoverageRaster::SweepInverted(CoverageRule rule, uint8_t* out, std::ptrdiff_t stride) {
  Close();
  if (rule == CoverageRule::kEvenOdd) {
    SweepInvertedRows<CoverageRule::kEvenOdd>(out, stride);
  } else {
    SweepInvertedRows<CoverageRule::kNonZero>(out, stride);
  }
  first_row_ = height_;
  last_row_ = -1;
}

void CoverageRaster::Paint(CoverageRule rule, uint32_t solid, unsigned char* corner, std::ptrdiff_t stride) {
  Close();
  if (rule == CoverageRule::kEvenOdd) {
    PaintRows<CoverageRule::kEvenOdd>(solid, corner, stride);
  } else {
    PaintRows<CoverageRule::kNonZero>(solid, corner, stride);
  }
  first_row_ = height_;
  last_row_ = -1;
}

template <class RowFunction>
void CoverageRaster::ForTouchedRows(RowFunction row) {
  // The members the walk reads are held in locals: for all the compiler knows, the stores to
  // cells and pixels could change them.
  const int width = width_, top = std::max(first_row_, 0), end = std::min(last_row_ + 1, height_);
  const size_t cells_per_row = static_cast<size_t>(width + 2);
  uint32_t* cell = cells_.data() + static_cast<size_t>(top) * cells_per_row;
  Reach* reach = reach_.data() + top;
  for (int y = top; y < end; ++y, cell += cells_per_row, ++reach) {
    if (reach->first > reach->last) continue;
    // Left of the row's first touched cell the sum is 0; right of the last touched cell it holds
    // to the window's edge.
    const int first = reach->first, count = std::min(reach->last, width - 1) + 1 - first;
    if (count > 0) row(y, cell + first, first, count);
    // The cells right of the window's last pixel, which only hold what the row's sum ends with.
    cell[width] = cell[width + 1] = 0;
    *reach = kUntouched;
  }
}

template <CoverageRule rule>
void CoverageRaster::SweepRows(CoverageRows& rows) {
  // A pixel of none before the row, and sixteen spare bytes after it.
  if (covers_.size() < static_cast<size_t>(width_) + 17) covers_.resize(static_cast<size_t>(width_) + 17, 0);
  uint8_t* const covers = covers_.data() + 1;
  const int width = width_;
  ForTouchedRows([&](int y, uint32_t* cell, int first, int count) {
    CoverBytes bytes{covers};
    CoversOf<rule>(cell, count, width + 2 - first, bytes);
    const uint8_t rest = covers[count - 1];
    const uint32_t four = uint32_t{rest} * 0x01010101u;
    std::memcpy(covers + count, &four, sizeof four);
    rows.Row(y, first, covers, count, rest);
  });
}

template <CoverageRule rule>
void CoverageRaster::SweepInvertedRows(uint8_t* out, std::ptrdiff_t stride) {
  const int width = width_;
  ForTouchedRows([=](int y, uint32_t* cell, int first, int count) {
    uint8_t* const line = out + y * stride;
    InvertedBytes bytes{line + first, width - first};
    const uint32_t last = CoversOf<rule>(cell, count, width + 2 - first, bytes);
    // The pixels right of the last four written, to the window's edge, take the row's rest.
    const int written = first + ((count + 3) & ~3);
    if (written < width)
      std::memset(line + written, static_cast<uint8_t>(~(last >> 24)), size_t(width - written));
  });
}

template <CoverageRule rule>
void CoverageRaster::PaintRows(uint32_t solid, unsigned char* corner, std::ptrdiff_t stride) {
  // The loops are made twice, for an opaque colour (as glyphs are mostly filled in) and for
  // any other.
  if ((solid >> 24) == 255) {
    PaintRowsOver<rule>(OpaqueCoverageOver(solid), corner, stride);
  } else {
    PaintRowsOver<rule>(CoverageOver(solid), corner, stride);
  }
}

template <CoverageRule rule, class Over>
void CoverageRaster::PaintRowsOver(const Over over, unsigned char* corner, std::ptrdiff_t stride) {
  const int width = width_;
  // Painted inside the loop over the rows, not called for each (the attribute in this place,
  // spelled so, reaches the lambda's call operator): the colour's vectors are set up once. What
  // the rows need is copied in, not referred to, so that it stays in registers across the
  // calls that fill long runs.
  ForTouchedRows([=](int y, uint32_t* cell, int first, int count) __attribute__((always_inline)) {
    uint32_t* const line = reinterpret_cast<uint32_t*>(corner + y * stride);
    CoverPaint<Over> paint{line + first, width - first, first, over};
    const uint32_t last = CoversOf<rule>(cell, count, width + 2 - first, paint);
    // The pixels right of the last four painted, to the window's edge, take the row's rest.
    const int painted = first + ((count + 3) & ~3);
    if (painted < width) over.Run(line + painted, width - painted, last >> 24);
  });
}

}  // namespace graphics
