#include "model/bitmaps/contour_tracer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "bytes/reader.h"
#include "model/bitmaps/crotch_corners.h"
#include "model/bitmaps/edge_corners.h"
#include "model/bitmaps/handle_refit.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/point_array.h"
#include "model/paths/sample_fit_path.h"
#include "runtime/core/failure.h"

namespace bitmaps {

namespace {

// Directions numbered clockwise with y up.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// The mark of a step entering a pixel in direction p (rows 0-3 and 4-7) and leaving in d:
// 1 the boundary passes upwards, 2 downwards, 3 it turns there.
constexpr uint8_t kStepMark[2][8] = {{3, 2, 2, 2, 2, 3, 3, 3}, {1, 3, 3, 3, 3, 1, 1, 1}};

// The 3 x 3 pixels around a pixel of the walk as nine bits: the row above in the highest three,
// the pixel's own row in the middle three, the row below in the lowest, each row's left pixel
// in its highest bit.
constexpr int NeighbourBit(int dx, int dy) { return (dy + 1) * 3 + 1 - dx; }
constexpr int kNeighbourhoods = 512;
constexpr int kNoStep = 8;

// The walk's next direction from each pixel, by whether it follows a hole, the direction it
// starts looking in and the pixel's neighbourhood: the first direction clockwise from the start
// whose neighbour lies in the region (inked around an outer boundary, clear in a hole); a hole
// is followed with four-connected steps, so a diagonal past an inked corner is not taken and
// the look goes on past that corner. kNoStep for an isolated pixel.
struct StepTable {
  uint8_t next[2][8][kNeighbourhoods];
};
constexpr StepTable MakeStepTable() {
  StepTable table{};
  for (int hole = 0; hole < 2; ++hole) {
    for (int start = 0; start < 8; ++start) {
      for (int around = 0; around < kNeighbourhoods; ++around) {
        auto inked = [&](int k) { return ((around >> NeighbourBit(kDx[k], kDy[k])) & 1) != 0; };
        int d = start, step = kNoStep;
        for (int tries = 0; tries < 8 && step == kNoStep; ++tries) {
          if (inked(d) != (hole != 0)) {
            const int side = (d + 1) % 8;
            if (!(hole && (d & 1) && inked(side))) step = d;
            else d = side;
          }
          d = (d + 1) % 8;
        }
        table.next[hole][start][around] = static_cast<uint8_t>(step);
      }
    }
  }
  return table;
}
constexpr StepTable kSteps = MakeStepTable();

// A second pass over a marked pixel: crossing both ways is a turn, a turn keeps the crossing.
constexpr int CombineMarks(int old, int mark) {
  if (old == 1) return mark == 2 ? 3 : 1;
  if (old == 2) return mark == 1 ? 3 : 2;
  return mark;
}
// The mark a pixel holds once a step's mark is added to the one it held (0 for none), by both.
struct MarkTable {
  uint8_t now[4][4];
};
constexpr MarkTable MakeMarkTable() {
  MarkTable table{};
  for (int old = 0; old < 4; ++old)
    for (int mark = 0; mark < 4; ++mark) table.now[old][mark] = static_cast<uint8_t>(CombineMarks(old, mark));
  return table;
}
constexpr MarkTable kMarks = MakeMarkTable();

// The 64 bits of a row from byte `at` on, the first in the highest bit of the word. The start
// scan reads the rows a word at a time, and a row's last word runs past its end: the image and
// the marks are kept this many bytes longer than their rows.
constexpr size_t kWordSlack = 8;
uint64_t WordAt(const uint8_t* row, unsigned at) {
  return bytes::LoadU64(row + at);
}

const uint8_t* ImageRow(const TraceContext& cx, int y) { return cx.image.data() + static_cast<size_t>(y) * cx.rowBytes; }

// Pixels x - 1, x and x + 1 (0 < x) of a row of the image as the three lowest bits, x - 1
// highest. The byte after x - 1's may lie past the row, never past the image's slack.
unsigned ThreeAround(const uint8_t* row, unsigned x) {
  const unsigned left = x - 1;
  const unsigned two = bytes::LoadU16(row + left / 8);
  return (two >> (13 - left % 8)) & 7;
}

// The image and the marks as the walk reads and writes them, held apart from the context: the
// marks are bytes, and to the compiler a byte written could be any field of the context, to be
// read again after every mark.
struct WalkGrid {
  const uint8_t* image;
  uint8_t* marks;
  int width, height;
  size_t rowBytes;

  explicit WalkGrid(TraceContext& cx)
      : image(cx.image.data()), marks(cx.marks.data()), width(cx.width), height(cx.height),
        rowBytes(static_cast<size_t>(cx.rowBytes)) {}
  const uint8_t* Row(int y) const { return image + static_cast<size_t>(y) * rowBytes; }
};

// The neighbourhood of pixel (x, y) as StepTable reads it; nothing outside the image is inked.
unsigned Neighbourhood(const TraceContext& cx, const WalkGrid& g, int x, int y) {
  if (x > 0 && y > 0 && x + 1 < g.width && y + 1 < g.height) {
    const unsigned u = static_cast<unsigned>(x);
    return ThreeAround(g.Row(y + 1), u) << 6 | ThreeAround(g.Row(y), u) << 3 | ThreeAround(g.Row(y - 1), u);
  }
  unsigned around = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (cx.Inked(x + dx, y + dy)) around |= 1u << NeighbourBit(dx, dy);
  return around;
}

// Adds the mark of a step through pixel (x, y) to what an earlier pass left there (nothing is
// marked outside the image).
inline void AddMark(const WalkGrid& g, int x, int y, int mark) {
  if (x < 0 || y < 0 || x >= g.width || y >= g.height) return;
  uint8_t& high = g.marks[static_cast<size_t>(y) * 2 * g.rowBytes + static_cast<unsigned>(x) / 8];
  uint8_t& low = (&high)[g.rowBytes];
  const unsigned shift = 7 - static_cast<unsigned>(x) % 8, keep = ~(1u << shift);
  const unsigned now = kMarks.now[(high >> shift & 1u) << 1 | (low >> shift & 1u)][mark];
  high = static_cast<uint8_t>((high & keep) | (now >> 1) << shift);
  low = static_cast<uint8_t>((low & keep) | (now & 1u) << shift);
}
const uint8_t* MarkRow(const TraceContext& cx, int y) { return cx.marks.data() + static_cast<size_t>(y) * 2 * cx.rowBytes; }

}  // namespace

void TraceSetup(TraceContext& cx, const MonoBitmap& pixels) {
  cx.Reset();
  if (pixels.HasNoPixels()) return;
  const int cols = pixels.Columns(), rows = pixels.Rows();
  cx.width = cols + 2;
  cx.height = rows + 2;
  cx.rowBytes = (cx.width + 7) / 8;
  cx.image.assign(static_cast<size_t>(cx.height) * cx.rowBytes + kWordSlack, 0);
  cx.marks.assign(static_cast<size_t>(cx.height) * 2 * cx.rowBytes + kWordSlack, 0);
  for (int r = 0; r < rows; ++r) {
    const int y = rows - r;  // the top data row lies just below the top border
    // One column to the right, past the image's clear left border.
    CopyColumns(pixels.Row(r), (cols + 7) / 8, cx.image.data() + static_cast<size_t>(y) * cx.rowBytes, 1, 1, cols + 1);
  }
  cx.capacity = kTraceGrowth;
  cx.points.reserve(static_cast<size_t>(cx.capacity));
}

int TraceContour(TraceContext& cx, int x0, int y0, int c) {
  const bool hole = (c & 1) != 0;
  cx.points.clear();
  const WalkGrid grid(cx);
  int x = x0, y = y0, d = 1, p = 0, first = kNoStep;
  for (;;) {
    d = (d + 6) % 8;
    if (y == y0 && d >= 5) d = 0;
    d = kSteps.next[hole][d][Neighbourhood(cx, grid, x, y)];
    if (d == kNoStep) return 0;  // an isolated pixel
    // The boundary is closed once the walk is back on its start pixel about to take its first
    // step again. A start pixel joining two parts of the region (the region going on below it
    // to the left as well as to its right) is passed through on the way round, leaving by
    // another step; ending the walk there left the parts beyond unwalked and unmarked. The
    // start pixel's own mark waits for that closing step, which knows how the walk entered it.
    if (x == x0 && y == y0) {
      if (d == first) {
        AddMark(grid, x, y, kStepMark[p >= 4][d]);
        break;
      }
      if (first == kNoStep) first = d;
    }
    if (!cx.points.empty()) AddMark(grid, x, y, kStepMark[p >= 4][d]);
    SamplePoint rec;
    rec.x = static_cast<int16_t>(x);
    rec.y = static_cast<int16_t>(y);
    cx.points.push_back(rec);
    x += kDx[d];
    y += kDy[d];
    p = d;
    if (static_cast<int>(cx.points.size()) >= cx.capacity - 1) {
      if (cx.capacity > kTraceCapacityLimit) Failure(kErrTraceTooComplex, 0);
      cx.capacity += kTraceGrowth;
      cx.points.reserve(static_cast<size_t>(cx.capacity));
    }
  }
  return static_cast<int>(cx.points.size());
}

namespace {

// How far the pixel centres of the walk lie from the pixels' edges, in fitter units, across an
// upright or a level edge.
constexpr double kTraceOffset = 4.0;

// Point (x, y) of the bordered image is the pixel at (left + x - 1, bottom + y - 1) of the
// bitmap; the walk passes through pixel centres, half a pixel further on, and the offset after
// the fit pushes the contour from the centres out to the pixels' edges.
constexpr double kBorderToCentre = -0.5;

// The scale from the walk's places to fitter units. A walked point lies on a column and a row of
// the image, whose places are worked out once for the whole bitmap.
class UnitScale {
 public:
  UnitScale(const TraceContext& cx, double left, double bottom, TraceRatio ratio)
      : left_(left), bottom_(bottom), ratio_(ratio) {
    columns_.reserve(static_cast<size_t>(cx.width));
    rows_.reserve(static_cast<size_t>(cx.height));
    for (int x = 0; x < cx.width; ++x) columns_.push_back(Scaled(x, left_));
    for (int y = 0; y < cx.height; ++y) rows_.push_back(Scaled(y, bottom_));
  }

  TraceRatio Ratio() const { return ratio_; }

  // A position in fitter units, or nothing when it does not fit 16 bits.
  bool Place(double x, double y, SamplePoint& out) const { return Store(Scaled(x, left_), Scaled(y, bottom_), out); }
  bool Place(const SamplePoint& walked, SamplePoint& out) const {
    return Store(Known(columns_, walked.x, left_), Known(rows_, walked.y, bottom_), out);
  }

 private:
  // A coordinate in fitter units (truncated), kept in 32 bits; one outside 16 bits is refused.
  int32_t Scaled(double v, double origin) const {
    const double scaled = std::trunc((v + kBorderToCentre + origin) * ratio_.u / ratio_.e);
    return scaled < INT16_MIN || scaled > INT16_MAX ? kRefused : static_cast<int32_t>(scaled);
  }
  int32_t Known(const std::vector<int32_t>& places, int16_t v, double origin) const {
    return v >= 0 && static_cast<size_t>(v) < places.size() ? places[static_cast<size_t>(v)] : Scaled(v, origin);
  }
  static bool Store(int32_t x, int32_t y, SamplePoint& out) {
    if (x == kRefused || y == kRefused) return false;
    out.x = static_cast<int16_t>(x);
    out.y = static_cast<int16_t>(y);
    return true;
  }

  static constexpr int32_t kRefused = INT32_MIN;
  double left_, bottom_;
  TraceRatio ratio_;
  std::vector<int32_t> columns_, rows_;
};

// Scales the walked points into fitter units, the crotch corners between them at their own
// places; the list stays within the walk's limit.
bool ScalePoints(TraceContext& cx, const std::vector<CrotchCorner>& crotches, const UnitScale& scale, int32_t glyph) {
  std::vector<SamplePoint>& out = cx.spare;
  out.clear();
  out.reserve(cx.points.size() + crotches.size());
  auto fail = [&] {
    FailWithExplanation(kErrTraceTooComplex, 0,
                        "The traced outline of glyph " + std::to_string(glyph) +
                            " lies outside the coordinates a contour can hold.");
    return false;
  };
  auto crotch = crotches.begin();
  for (size_t i = 0; i < cx.points.size(); ++i) {
    SamplePoint pt = cx.points[i];
    if (!scale.Place(pt, pt)) return fail();
    out.push_back(pt);
    for (; crotch != crotches.end() && crotch->after <= i; ++crotch) {
      SamplePoint corner;
      if (crotch->after < i || out.size() + (cx.points.size() - i) >= size_t(kTraceCapacityLimit)) continue;
      if (!scale.Place(crotch->x, crotch->y, corner)) return fail();
      if (corner.x != pt.x || corner.y != pt.y) out.push_back(corner);
    }
  }
  cx.points.swap(out);
  return true;
}

// The walk cuts a region's concave right-angled corner with one diagonal step, passing by the
// pixel the boundary turns round; fitted so, the corner is lost within a pixel of the chord
// and the edges beside it are straightened half a pixel off their pixels. Where a diagonal
// step joins a horizontal and a vertical run, that pixel of the region (on the right of the
// clockwise walk) is put back between the two points, and the corner is fitted where it is.
void RecordConcaveCorners(TraceContext& cx, bool hole) {
  std::vector<SamplePoint>& pts = cx.points;
  const size_t n = pts.size();
  std::vector<SamplePoint>& out = cx.spare;
  out.clear();
  out.reserve(n + n / 4);
  auto axial = [](int dx, int dy) { return (dx == 0) != (dy == 0); };
  // Point i + k of the closed list, for k from -1 to 2 (n > 2).
  auto at = [&](size_t i, long k) -> const SamplePoint& {
    const size_t j = k < 0 ? (i == 0 ? n - 1 : i - 1) : i + static_cast<size_t>(k);
    return pts[j < n ? j : j - n];
  };
  for (size_t i = 0; i < n; ++i) {
    const SamplePoint &a = pts[i], &b = at(i, 1);
    out.push_back(a);
    const int dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 || dy == 0) continue;
    const SamplePoint &before = at(i, -1), &after = at(i, 2);
    const int inX = a.x - before.x, inY = a.y - before.y, outX = after.x - b.x, outY = after.y - b.y;
    if (!axial(inX, inY) || !axial(outX, outY) || inX * outX + inY * outY != 0) continue;
    SamplePoint corner = a;
    if (dx * dy > 0) corner.x = b.x;
    else corner.y = b.y;
    // The list stays within the walk's own limit, which keeps its count a 16-bit number.
    if (cx.Inked(corner.x, corner.y) != hole && out.size() + (n - i) < size_t(kTraceCapacityLimit)) out.push_back(corner);
  }
  pts.swap(out);
}

// The walk starts every boundary at the left end of its top row. Where the boundary has a corner
// there (a stem's or a bar's), the fitter finds the corner and the runs on either side of it.
// Where it does not (a bowl's top), the start lies inside the run of points where the boundary
// is highest, and the fitter, which looks for a closed list's extremes between its first and
// its last point, never sees that top as one: the top of every bowl was fitted as part of one
// long segment from its left side to its right. Such a list is turned round to start where the
// boundary runs most steeply diagonal, in the middle of a slanted stretch far from any extreme
// of x or y.
void StartClearOfSmoothTop(std::vector<SamplePoint>& pts) {
  constexpr int kTurnReach = 6;    // steps before and after the start measured for its turn
  constexpr int kSlantReach = 12;  // steps before and after a point measured for its slant
  const int n = static_cast<int>(pts.size());
  if (n < 4 * kSlantReach) return;
  // Point i of the closed list, for i within one turn of it either way.
  auto at = [&](int i) -> const SamplePoint& { return pts[static_cast<size_t>(i < 0 ? i + n : i >= n ? i - n : i)]; };
  // A turn of 70 degrees or more at the start (cosine below 0.34) is a corner.
  const int inX = at(0).x - at(-kTurnReach).x, inY = at(0).y - at(-kTurnReach).y;
  const int outX = at(kTurnReach).x - at(0).x, outY = at(kTurnReach).y - at(0).y;
  const double dot = inX * outX + inY * outY;
  if (dot < 0.34 * std::sqrt(double(inX * inX + inY * inY) * double(outX * outX + outY * outY))) return;
  int best = 0, bestSlant = 0;
  for (int i = 0; i < n; ++i) {
    const SamplePoint &a = at(i - kSlantReach), &b = at(i + kSlantReach);
    const int slant = std::min(std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (slant > bestSlant) {
      bestSlant = slant;
      best = i;
    }
  }
  std::rotate(pts.begin(), pts.begin() + best, pts.end());
}

// The corners of both kinds in one list ordered by the point they follow: a corner between two
// slanted edges gives way to a crotch found within a few points of it, which keeps its run on
// the run's own line.
std::vector<CrotchCorner> MergeCorners(std::vector<CrotchCorner> crotches, const std::vector<CrotchCorner>& edges, size_t n) {
  constexpr size_t kNear = 4;
  const size_t own = crotches.size();
  for (const CrotchCorner& e : edges) {
    const bool near = std::any_of(crotches.begin(), crotches.begin() + long(own), [&](const CrotchCorner& c) {
      const size_t gap = c.after > e.after ? c.after - e.after : e.after - c.after;
      return std::min(gap, n - gap) <= kNear;
    });
    if (!near) crotches.push_back(e);
  }
  std::sort(crotches.begin(), crotches.end(), [](const CrotchCorner& a, const CrotchCorner& b) { return a.after < b.after; });
  return crotches;
}

// Whether the path's triples can be read and stored by the in-place triple walk, `count` of
// them: the walk reads and stores the points directly, as the triple messages would, without
// a message for each triple.
bool TriplesInPlace(ObjRef path, size_t count) {
  return CubicTriplesFitInPlace(path) && size_t(PointArrayGetCount(path)) == 3 * count;
}
// In-place walk steps: triple i copied into the list `data`, or replaced by the list's.
bool CopyTripleOut(const CubicContourView&, int32_t i, PathTriple& t, void* data) {
  (*static_cast<std::vector<PathTriple>*>(data))[size_t(i)] = t;
  return false;
}
bool StoreListedTriple(const CubicContourView&, int32_t i, PathTriple& t, void* data) {
  t = (*static_cast<std::vector<PathTriple>*>(data))[size_t(i)];
  return true;
}

// The path's triples, into `t`.
void ReadTriples(ObjRef path, std::vector<PathTriple>& t) {
  t.resize(static_cast<size_t>(PathCountTriples(path)));
  if (TriplesInPlace(path, t.size()) && CubicTriplesInPlace(path, CopyTripleOut, &t)) return;
  for (size_t i = 0; i < t.size(); ++i) PathGetTriple(path, static_cast<int32_t>(i), t[i]);
}
std::vector<PathTriple> Triples(ObjRef path) {
  std::vector<PathTriple> t;
  ReadTriples(path, t);
  return t;
}

void StoreTriples(ObjRef path, std::vector<PathTriple>& t) {
  if (TriplesInPlace(path, t.size()) && CubicTriplesInPlace(path, StoreListedTriple, &t)) return;
  for (size_t i = 0; i < t.size(); ++i) PathSetTriple(path, static_cast<int32_t>(i), t[i]);
}

// Fits the recorded boundary and hands the finished contour over; answers whether it did.
// Every boundary is walked clockwise around its own region, a hole around its clear pixels; a
// hole is turned round once it is offset, so that it runs against the contour around it and
// stays a hole when the glyph is filled by the non-zero rule.
bool FinishContour(TraceContext& cx, const CurveFitParams& params, const UnitScale& scale,
                   const XformRecord& transform, int32_t glyph, bool hole, const TraceContourSink& sink) {
  if (cx.points.size() <= 2) return false;
  RecordConcaveCorners(cx, hole);
  StartClearOfSmoothTop(cx.points);
  const std::vector<CrotchCorner> crotches =
      MergeCorners(FindCrotchCorners(cx.points), FindEdgeCorners(cx.points, params.cornerAngle), cx.points.size());
  cx.points.push_back(cx.points.front());
  if (!ScalePoints(cx, crotches, scale, glyph)) return false;
  const TraceRatio ratio = scale.Ratio();
  cx.walked.assign(cx.points.begin(), cx.points.end() - 1);
  int16_t unit = static_cast<int16_t>(std::lround(double(ratio.u) / ratio.e));
  if (unit < 1) unit = 1;
  // The fitter rewrites the list in place; the walk refills it for the next boundary.
  ObjRef path = FitSamplesToPath(params, cx.points, kFitModeAutotrace, nullptr, unit,
                                 static_cast<int16_t>(cx.points.size()));
  if (PathCountTriples(path) == 0) {
    ObjectFree(path);
    return false;
  }
  // The passes after the fit work on the contour's triples read once and stored once.
  std::vector<PathTriple>& triples = cx.triples;
  ReadTriples(path, triples);
  const bool closed = PathIsClosed(path);
  OffsetTraceSegments(triples);
  RefitHandles(triples, closed, cx.walked, kTraceOffset, params.maxError);
  StraightenTraceSegments(triples, closed);
  StoreTriples(path, triples);
  if (hole) PathReverse(path);
  PathTransform(path, transform);
  sink(path);
  return true;
}

// For each bit of w, whether an odd number of the bits from the highest down to it are set.
uint64_t OddUpTo(uint64_t w) {
  // Written out: as a loop it was left one, its shifts by a count in a register and a branch
  // back after each.
  w ^= w >> 1;
  w ^= w >> 2;
  w ^= w >> 4;
  w ^= w >> 8;
  w ^= w >> 16;
  w ^= w >> 32;
  return w;
}

// The first column from x on where row y starts a boundary not walked yet: an unmarked pixel
// that is inked outside the regions found so far (c, the count of boundary crossings on the
// row, even) or clear inside one (c odd). The marks crossed on the way count into c: 1 where a
// boundary passes upwards, 2 downwards; only whether c is odd matters, and that is what is
// kept. The row is read 64 pixels at a time: the crossings' running count is odd where an odd
// number of the marks 1 and 2 lie up to the pixel. Answers the width when the row has no start.
int NextStart(const TraceContext& cx, int y, int x, int& c) {
  const uint8_t* ink = ImageRow(cx, y);
  const uint8_t* high = MarkRow(cx, y);
  const uint8_t* low = high + cx.rowBytes;
  const unsigned width = static_cast<unsigned>(cx.width);
  uint64_t odd = (c & 1) != 0 ? ~uint64_t{0} : 0;
  for (unsigned u = static_cast<unsigned>(x); u < width;) {
    const unsigned first = u & ~7u;
    // The pixels from u on, short of the width.
    uint64_t scanned = ~uint64_t{0} >> (u - first);
    if (width - first < 64) scanned &= ~(~uint64_t{0} >> (width - first));
    const uint64_t h = WordAt(high, first / 8), l = WordAt(low, first / 8);
    const uint64_t crossingsOdd = OddUpTo((h ^ l) & scanned) ^ odd;
    const uint64_t starts = ~(h | l) & (WordAt(ink, first / 8) ^ crossingsOdd) & scanned;
    if (starts != 0) {
      const int bit = std::countl_zero(starts);
      c = static_cast<int>((crossingsOdd >> (63 - bit)) & 1);
      return static_cast<int>(first) + bit;
    }
    odd = (crossingsOdd & 1) != 0 ? ~uint64_t{0} : 0;
    u = first + 64;
  }
  c = static_cast<int>(odd & 1);
  return cx.width;
}

}  // namespace

bool TraceBitmapContours(TraceContext& cx, const MonoBitmap& pixels, const CurveFitParams& params,
                         TraceRatio ratio, const XformRecord& transform, int32_t glyph,
                         const TraceCancelCheck& cancel, const TraceContourSink& sink) {
  if (ratio.e == 0) ratio.e = 1;
  const GlyphRect box = pixels.Bounds();
  const double left = FixedToDouble(box.left), bottom = FixedToDouble(box.bottom);
  bool added = false;
  bool ok = TryWithFrame(
      [&] {
        TraceSetup(cx, pixels);
        const UnitScale scale(cx, left, bottom, ratio);
        int c = 0;
        for (int y = cx.height - 1; y >= 0; --y) {
          if (cancel) cancel();
          for (int x = NextStart(cx, y, 0, c); x < cx.width;) {
            TraceContour(cx, x, y, c);
            added = FinishContour(cx, params, scale, transform, glyph, (c & 1) != 0, sink) || added;
            // The scan reads on through the walk's marks, its start pixel's among them, as
            // crossings like any others: another region or hole may begin on this row short
            // of where the walk reached. An isolated pixel is left unmarked and passed.
            x = NextStart(cx, y, cx.Mark(x, y) != 0 ? x : x + 1, c);
          }
        }
        cx.Reset();
      },
      [&](int16_t code, int32_t extra) {
        cx.Reset();
        Failure(code, extra);
      });
  (void)ok;
  return added;
}

namespace {

struct Vec {
  double x, y;
};
Vec TracedVec(const PathPoint& p) {
  return {FixedToDouble(p.x), FixedToDouble(p.y)};
}
void Put(PathPoint& p, Vec v) {
  p.x = DoubleToFixed(v.x);
  p.y = DoubleToFixed(v.y);
}
double Len(Vec v) { return std::hypot(v.x, v.y); }

bool SameTracedPlace(const PathPoint& a, const PathPoint& b) {
  return a.x == b.x && a.y == b.y;
}

// A boundary pushed outwards: each point moves so that the segments on both of its sides move by
// their own distance d. On a smooth point that is d along the normal; at a corner the two offset
// edges meet (a mitre, d / cos(half the turn) away where both move alike). Moving a corner only
// d along the bisector would cut every corner and pull the straight edges beside it inwards.
// A mitre is held to twice d, the mitre of a 60-degree corner: the walk through pixel centres
// cannot reach into a sharper corner's tip or crotch, so its fitted corner already lies short
// of where a full mitre would count from, and a longer push would carry it past the ink (into
// the counter beside a V's crotch, for one).
constexpr double kMitreLimit = 2.0;

Vec LeftNormal(Vec v) {
  const double l = Len(v);
  return l > 0 ? Vec{-v.y / l, v.x / l} : Vec{0, 0};
}

// How far the walk's pixel centres lie inside an edge running along v, on average: half a pixel
// along the axis nearer the edge's normal (a shallow edge's boundary pixels lie anywhere from 0 to
// 1 pixel below it in each column, a steep edge's from 0 to 1 pixel beside it in each row), which
// is half a pixel across an upright or a level edge and 0.35 of a pixel across a diagonal one.
double OffsetAcross(Vec v) {
  const double l = Len(v);
  return l > 0 ? kTraceOffset * std::max(std::abs(v.x), std::abs(v.y)) / l : kTraceOffset;
}

// The shift that moves the edges on both sides of a point out by their own offsets: where the
// moved edges meet, or along the one normal when the point lies on a straight line.
Vec MitreShift(Vec in, Vec out) {
  const Vec a = LeftNormal(in), b = LeftNormal(out);
  const double da = OffsetAcross(in), db = OffsetAcross(out);
  if (Len(a) == 0 && Len(b) == 0) return {0, 0};
  if (Len(a) == 0) return {db * b.x, db * b.y};
  if (Len(b) == 0) return {da * a.x, da * a.y};
  const Vec sum{a.x + b.x, a.y + b.y};
  const double ls = Len(sum);
  if (ls < 1e-9) return {0, 0};  // the boundary turns straight back: no side to push to
  const double det = a.x * b.y - a.y * b.x;
  Vec shift;
  if (std::abs(det) < 1e-6) {
    const double d = (da + db) / 2;
    shift = {d * sum.x / ls, d * sum.y / ls};
  } else {
    shift = {(da * b.y - a.y * db) / det, (a.x * db - b.x * da) / det};
  }
  const double length = Len(shift), most = kMitreLimit * std::max(da, db);
  if (length > most) shift = {shift.x * most / length, shift.y * most / length};
  return shift;
}

}  // namespace

void OffsetTraceSegments(std::vector<PathTriple>& t) {
  const size_t n = t.size();
  if (n == 0) return;
  // Each point moves by the segments around it as they were before any point moved: the
  // list is moved in order, so the on-curve points of the triple before and of the first
  // are kept as they were.
  const PathPoint firstOn = t[0].on;
  PathPoint previousOn = t[n - 1].on;
  for (size_t i = 0; i < n; ++i) {
    const PathTriple o = t[i];
    const PathPoint& nextOn = i + 1 < n ? t[i + 1].on : firstOn;
    Vec P = TracedVec(o.on), A = TracedVec(o.in), B = TracedVec(o.out);
    if (!(o.on.flags & 4)) {
      if (SameTracedPlace(o.in, o.on)) A = TracedVec(previousOn);
      if (SameTracedPlace(o.out, o.on)) B = TracedVec(nextOn);
    }
    previousOn = o.on;
    const Vec shift = MitreShift({P.x - A.x, P.y - A.y}, {B.x - P.x, B.y - P.y});
    if (shift.x == 0 && shift.y == 0) continue;
    for (PathPoint* q : {&t[i].in, &t[i].on, &t[i].out}) Put(*q, {FixedToDouble(q->x) + shift.x, FixedToDouble(q->y) + shift.y});
  }
}

void OffsetTraceSegments(ObjRef path) {
  std::vector<PathTriple> t = Triples(path);
  if (t.empty()) return;
  OffsetTraceSegments(t);
  StoreTriples(path, t);
}

void StraightenTraceSegments(std::vector<PathTriple>& t, bool closed) {
  const size_t n = t.size();
  const size_t segments = closed ? n : (n ? n - 1 : 0);
  constexpr Fixed kLimit = 4 * 65536;
  for (size_t i = 0; i < segments; ++i) {
    PathTriple &a = t[i], &b = t[(i + 1) % n];
    if (!SameTracedPlace(a.out, a.on) || !SameTracedPlace(b.in, b.on)) continue;
    const bool aIn = SameTracedPlace(a.in, a.on), bOut = SameTracedPlace(b.out, b.on);
    auto align = [&](Fixed PathPoint::*axis) {
      const Fixed mid = a.on.*axis / 2 + b.on.*axis / 2;
      a.on.*axis = a.out.*axis = b.on.*axis = b.in.*axis = mid;
      if (aIn) a.in.*axis = mid;
      if (bOut) b.out.*axis = mid;
    };
    const Fixed dx = std::abs(a.on.x - b.on.x), dy = std::abs(a.on.y - b.on.y);
    if (dx > 0 && dx <= kLimit) align(&PathPoint::x);
    else if (dy > 0 && dy <= kLimit) align(&PathPoint::y);
  }
}

void StraightenTraceSegments(ObjRef path) {
  std::vector<PathTriple> t = Triples(path);
  StraightenTraceSegments(t, PathIsClosed(path));
  StoreTriples(path, t);
}

void AlignSmoothHandles(ObjRef path) {
  std::vector<PathTriple> t = Triples(path);
  for (PathTriple& tr : t) {
    if ((tr.on.flags & ~kPointSelected) != 2 || SameTracedPlace(tr.in, tr.on) ||
        SameTracedPlace(tr.out, tr.on))
      continue;
    Vec P = TracedVec(tr.on), I = TracedVec(tr.in), O = TracedVec(tr.out);
    Vec D{I.x - O.x, I.y - O.y};
    const double ld = Len(D);
    if (ld == 0) continue;
    const double li = Len({I.x - P.x, I.y - P.y}), lo = Len({O.x - P.x, O.y - P.y});
    Put(tr.in, {P.x + li * D.x / ld, P.y + li * D.y / ld});
    Put(tr.out, {P.x - lo * D.x / ld, P.y - lo * D.y / ld});
  }
  StoreTriples(path, t);
}

}  // namespace bitmaps
