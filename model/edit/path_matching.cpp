#include "model/edit/path_matching.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "model/edit/path_compatibility.h"
#include "model/edit/path_flatten.h"
#include "model/edit/segment_insertion.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

constexpr int32_t kInitialThresholdDivisor = 4;
constexpr int32_t kLeastThreshold = 21;
constexpr int16_t kFirstWindow = 9, kLaterWindow = 4;
constexpr uint16_t kMatchedPointFlags = 8;
constexpr int kWeightedConsistencyBits = 13;  // bits 0-12 are checked for consistency
constexpr uint16_t kSmoothPointFlags = 4;     // on-curve points whose handles are judged

// Opposite feature pairs and how many times the weight an opposite costs.
struct Opposite {
  uint32_t a, b;
  int16_t times;
};
constexpr Opposite kOpposites[] = {
    {kFeatureTop, kFeatureBottom, 4},          {kFeatureTurnLeft, kFeatureTurnRight, 4},
    {kFeatureBoxTop, kFeatureBoxBottom, 4},    {kFeatureBoxLeft, kFeatureBoxRight, 4},
    {kFeatureOutRetracted, kFeatureInRetracted, 4}, {kFeatureFlat, kFeatureSteep, 10},
    {kFeatureInDown, kFeatureInUp, 2},         {kFeatureInLeft, kFeatureInRight, 2},
    {kFeatureOutUp, kFeatureOutDown, 2},       {kFeatureOutRight, kFeatureOutLeft, 2},
};

// The directions of PathExtremeTriple in the order they are tried: top, left, bottom, right.
constexpr int kStartDirections = 4;

PathTriple TripleOf(ObjRef path, int32_t i) {
  PathTriple t{};
  PathGetTriple(path, i, t);
  return t;
}

FixedPoint On(const PathTriple& t) { return {t.on.x, t.on.y}; }

uint16_t ToPosition(Fixed fraction) { return static_cast<uint16_t>(std::clamp<Fixed>(fraction, 0, kPositionEnd)); }

// A tangent mainly in one direction: rightward |dy| < dx, leftward |dy| < -dx, upward
// |dx| < dy, downward |dx| < -dy.
struct Heading {
  bool right, left, up, down;
};
Heading HeadingOf(int64_t dx, int64_t dy) {
  return {std::llabs(dy) < dx, std::llabs(dy) < -dx, std::llabs(dx) < dy, std::llabs(dx) < -dy};
}

bool AllInOneQuadrant(const MatchTable& t) {
  int16_t first = 0;
  for (int32_t i = 0; i < t.path_count; ++i) {
    const Rect& b = t.bounds[static_cast<size_t>(i)];
    const FixedPoint centre{static_cast<Fixed>((int64_t{b.left} + b.right) / 2),
                            static_cast<Fixed>((int64_t{b.top} + b.bottom) / 2)};
    const int16_t q = QuadrantOf(centre, On(TripleOf(t.paths[static_cast<size_t>(i)], 0)));
    if (i == 0) first = q;
    if (q != first) return false;
  }
  return true;
}

// The extremum bits: where the step to the next on-curve point turns in y or in x, the bit
// goes to the point and back along the run of points with the same coordinate before it.
void ExtremumFeatures(ObjRef path, int32_t count, std::vector<MatchPoint>& points) {
  if (count < 2) return;
  const bool closed = PathIsClosed(path);
  FixedPoint a = On(TripleOf(path, 0)), b = On(TripleOf(path, 1));
  int64_t pdx = int64_t{b.x} - a.x, pdy = int64_t{b.y} - a.y;
  const int32_t last = closed ? count : count - 1;
  for (int32_t j = 0; j < last; ++j) {
    const FixedPoint here = On(TripleOf(path, j)), next = On(TripleOf(path, (j + 1) % count));
    const int64_t dx = int64_t{next.x} - here.x, dy = int64_t{next.y} - here.y;
    const auto mark = [&](uint32_t bit, bool same_y) {
      points[static_cast<size_t>(j)].mask |= bit;
      for (int32_t k = j - 1; k >= 1; --k) {
        const FixedPoint p = On(TripleOf(path, k));
        if (same_y ? p.y != here.y : p.x != here.x) break;
        points[static_cast<size_t>(k)].mask |= bit;
      }
    };
    if ((pdy > 0) != (dy > 0)) mark(dy <= 0 ? kFeatureTop : kFeatureBottom, true);
    if ((pdx < 0) != (dx < 0)) mark(dx >= 0 ? kFeatureTurnRight : kFeatureTurnLeft, false);
    pdx = dx;
    pdy = dy;
  }
}

uint32_t PointFeatures(ObjRef path, int32_t count, int32_t j, const Rect& box) {
  const bool closed = PathIsClosed(path);
  const PathTriple t = TripleOf(path, j);
  const int32_t before = j > 0 ? j - 1 : (closed ? count - 1 : 0);
  const int32_t after = j + 1 < count ? j + 1 : (closed ? 0 : j);
  const FixedPoint on = On(t), prev = On(TripleOf(path, before)), next = On(TripleOf(path, after));
  const bool in_retracted = t.in.x == t.on.x && t.in.y == t.on.y;
  const bool out_retracted = t.out.x == t.on.x && t.out.y == t.on.y;
  const FixedPoint in_from = in_retracted ? prev : FixedPoint{t.in.x, t.in.y};
  const FixedPoint out_to = out_retracted ? next : FixedPoint{t.out.x, t.out.y};
  const int64_t ix = int64_t{on.x} - in_from.x, iy = int64_t{on.y} - in_from.y;
  const int64_t ox = int64_t{out_to.x} - on.x, oy = int64_t{out_to.y} - on.y;
  uint32_t m = 0;
  if (on.y == box.top) m |= kFeatureBoxTop;
  if (on.y == box.bottom) m |= kFeatureBoxBottom;
  if (on.x == box.left) m |= kFeatureBoxLeft;
  if (on.x == box.right) m |= kFeatureBoxRight;
  const Heading in = HeadingOf(ix, iy), out = HeadingOf(ox, oy);
  if (in.down) m |= kFeatureInDown;
  if (in.up) m |= kFeatureInUp;
  if (in.left) m |= kFeatureInLeft;
  if (in.right) m |= kFeatureInRight;
  if (out.up) m |= kFeatureOutUp;
  if (out.down) m |= kFeatureOutDown;
  if (out.right) m |= kFeatureOutRight;
  if (out.left) m |= kFeatureOutLeft;
  if (t.on.flags == kSmoothPointFlags && out_retracted != in_retracted) {
    m |= out_retracted ? kFeatureOutRetracted : kFeatureInRetracted;
  }
  const bool in_zero = ix == 0 && iy == 0, out_zero = ox == 0 && oy == 0;
  if (!in_zero && !out_zero) {
    if (std::llabs(ix) >= 4 * std::llabs(iy) && std::llabs(ox) >= 4 * std::llabs(oy)) m |= kFeatureFlat;
    if (std::llabs(iy) >= 4 * std::llabs(ix) && std::llabs(oy) >= 4 * std::llabs(ox)) m |= kFeatureSteep;
  }
  if ((in.down && out.up) || (in.up && out.down) || (in.left && out.right) || (in.right && out.left)) {
    m |= kFeatureReversal;
  }
  return m;
}

// The reference rows before and after `row` that have a match for path p (row 0 and the
// last row always have one).
int32_t MatchedBefore(const MatchTable& t, int32_t row, int32_t p) {
  for (int32_t r = row - 1; r > 0; --r) {
    if (t.rows[static_cast<size_t>(r)].match[static_cast<size_t>(p)] >= 0) return r;
  }
  return 0;
}
int32_t MatchedAfter(const MatchTable& t, int32_t row, int32_t p) {
  const int32_t last = static_cast<int32_t>(t.rows.size()) - 1;
  for (int32_t r = row + 1; r < last; ++r) {
    if (t.rows[static_cast<size_t>(r)].match[static_cast<size_t>(p)] >= 0) return r;
  }
  return last;
}

int32_t MatchOf(const MatchTable& t, int32_t row, int32_t p) {
  return t.rows[static_cast<size_t>(row)].match[static_cast<size_t>(p)];
}
uint16_t OwnPosition(const MatchTable& t, int32_t p, int32_t own) {
  return t.points[static_cast<size_t>(p)][static_cast<size_t>(own)].position;
}

void Link(MatchTable& t, int32_t row, int32_t p, int32_t own, int16_t score) {
  ReferenceRow& r = t.rows[static_cast<size_t>(row)];
  r.match[static_cast<size_t>(p)] = own;
  r.score[static_cast<size_t>(p)] = score;
  MatchPoint& point = t.points[static_cast<size_t>(p)][static_cast<size_t>(own)];
  point.mask |= kFeatureMatched;
  point.matched = row;
}

}  // namespace

std::array<int16_t, kScoredFeatures> DefaultFeatureWeights() {
  std::array<int16_t, kScoredFeatures> w{};
  for (int b = 0; b < kScoredFeatures; ++b) w[static_cast<size_t>(b)] = (b >= 4 && b <= 11) ? 8 : 10;
  return w;
}

bool MatchTableBuild(MatchTable& t) {
  const size_t n = static_cast<size_t>(t.path_count);
  t.bounds.assign(n, Rect{});
  t.counts.assign(n, 0);
  t.changed.assign(n, false);
  t.reference = 0;
  for (size_t i = 0; i < n; ++i) {
    PathGetBBox(t.paths[i], t.bounds[i]);
    t.counts[i] = PathCountTriples(t.paths[i]);
    if (t.counts[i] > t.counts[static_cast<size_t>(t.reference)]) t.reference = static_cast<int32_t>(i);
  }
  const int32_t most = t.counts[static_cast<size_t>(t.reference)];
  if (most < 2) return false;
  t.step = FixedDivide(kFixedOne, (most - 1) << 16);
  // The start points brought into one quadrant of their bounds, trying each extreme in turn.
  for (int direction = 1; !AllInOneQuadrant(t); ++direction) {
    if (direction > kStartDirections) return false;
    for (ObjRef path : t.paths) {
      Send(path, kMsgPathSetFirstTriple, PathExtremeTriple(path, direction), static_cast<void*>(nullptr));
    }
  }
  t.polylines.clear();
  t.points.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    const ObjRef path = t.paths[i];
    const int32_t count = t.counts[i];
    t.polylines.push_back(PathFlatten(path));
    std::vector<MatchPoint>& points = t.points[i];
    points.resize(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
      const FixedPoint on = On(TripleOf(path, j));
      points[static_cast<size_t>(j)].position = ToPosition(PolylinePositionOf(t.polylines.back(), on.x, on.y));
    }
    ExtremumFeatures(path, count, points);
    for (int32_t j = 0; j < count; ++j) points[static_cast<size_t>(j)].mask |= PointFeatures(path, count, j, t.bounds[i]);
  }
  FeatureWeights(t);
  // Every path closes on a copy of its first point at the end of its length.
  for (std::vector<MatchPoint>& points : t.points) {
    MatchPoint closing = points.front();
    closing.position = kPositionEnd;
    points.push_back(closing);
  }
  const std::vector<MatchPoint>& reference = t.points[static_cast<size_t>(t.reference)];
  t.rows.assign(reference.size(), ReferenceRow{});
  for (size_t r = 0; r < reference.size(); ++r) {
    t.rows[r].mask = reference[r].mask;
    t.rows[r].position = reference[r].position;
    t.rows[r].match.fill(-1);
  }
  for (int32_t i = 0; i < t.path_count; ++i) {
    Link(t, 0, i, 0, kCertainScore);
    Link(t, static_cast<int32_t>(t.rows.size()) - 1, i, t.counts[static_cast<size_t>(i)], kCertainScore);
  }
  return true;
}

void FeatureWeights(MatchTable& t) {
  t.weights = DefaultFeatureWeights();
  const int32_t near = 2 * t.step;
  for (int b = 0; b < kWeightedConsistencyBits; ++b) {
    const uint32_t bit = 1u << b;
    std::vector<size_t> cursor(static_cast<size_t>(t.path_count), 0);
    int agreements = 0;
    for (;;) {
      // The next point with the bit in every path; the walk ends when one path has none.
      std::vector<uint16_t> found;
      for (size_t i = 0; i < cursor.size(); ++i) {
        const std::vector<MatchPoint>& points = t.points[i];
        while (cursor[i] < points.size() && !(points[cursor[i]].mask & bit)) ++cursor[i];
        if (cursor[i] == points.size()) break;
        found.push_back(points[cursor[i]].position);
        ++cursor[i];
      }
      if (found.size() != cursor.size()) break;
      const bool agree = std::all_of(found.begin(), found.end(),
                                     [&](uint16_t p) { return std::abs(int32_t{p} - found[0]) < near; });
      if (!agree) {
        agreements = 0;
        break;
      }
      ++agreements;
    }
    int16_t& w = t.weights[static_cast<size_t>(b)];
    if (agreements > 1) w = static_cast<int16_t>(w * w);
  }
  t.weight_total = 0;
  for (int16_t w : t.weights) t.weight_total += w;
}

int16_t FeatureScore(const MatchTable& t, uint32_t reference, uint32_t candidate, int32_t relative,
                     int32_t absolute) {
  int32_t score = 0;
  for (int b = 0; b < kScoredFeatures; ++b) {
    const uint32_t bit = 1u << b;
    if (!(candidate & bit)) continue;
    const int32_t w = t.weights[static_cast<size_t>(b)];
    if (reference & bit) {
      score += w;
      continue;
    }
    for (const Opposite& o : kOpposites) {
      const uint32_t other = bit == o.a ? o.b : bit == o.b ? o.a : 0;
      if (other != 0 && (reference & other)) score -= o.times * w;
    }
  }
  for (const int32_t v : {relative, absolute}) {
    if (std::abs(v) < t.step) {
      score += 4;
    } else if (v > t.step) {
      score -= 4;
    }
    if (std::abs(v) < t.step / 2) {
      score += 8;
    } else if (v > 2 * t.step) {
      score -= 16;
    }
  }
  return static_cast<int16_t>(std::clamp<int32_t>(score, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

void MatchPass(MatchTable& t, int16_t window, int32_t threshold) {
  t.best_rejected = 0;
  t.window = window;
  t.threshold = threshold;
  const int32_t near = 2 * t.step;
  std::vector<int32_t> last_row(static_cast<size_t>(t.path_count), 0), last_own(last_row);
  for (int32_t j = 1; j < static_cast<int32_t>(t.rows.size()); ++j) {
    const ReferenceRow& row = t.rows[static_cast<size_t>(j)];
    const uint32_t mask = row.mask;
    const int32_t c = row.position;
    for (int32_t i = 0; i < t.path_count; ++i) {
      const size_t pi = static_cast<size_t>(i);
      if (i == t.reference) {
        if (!(row.mask & kFeatureInsertedRow) && MatchOf(t, j, i) < 0) Link(t, j, i, j, kCertainScore);
        continue;
      }
      if (MatchOf(t, j, i) >= 0) {
        last_row[pi] = j;
        last_own[pi] = MatchOf(t, j, i);
        continue;
      }
      const int32_t anchor = last_row[pi];
      const int32_t advance = c - t.rows[static_cast<size_t>(anchor)].position;
      const int32_t base = OwnPosition(t, i, MatchOf(t, anchor, i));
      std::vector<MatchPoint>& own = t.points[pi];
      const int32_t size = static_cast<int32_t>(own.size());
      int32_t k = last_own[pi] + 1;
      while (k < size && own[static_cast<size_t>(k)].position + near <= c) ++k;
      int32_t best_row = -1;
      int16_t best = std::numeric_limits<int16_t>::min();
      for (int32_t r = k; r < std::min(k + window, size); ++r) {
        MatchPoint& candidate = own[static_cast<size_t>(r)];
        if ((candidate.mask & kFeatureMatched) || candidate.position > c + near) break;
        const int16_t s = FeatureScore(t, mask, candidate.mask, candidate.position - base - advance,
                                       candidate.position - c);
        if (s > candidate.score) candidate.score = s;
        if (best_row < 0 || s > best) {
          best = s;
          best_row = r;
        }
      }
      if (best_row < 0) continue;
      if (best > threshold && best > 0) {
        Link(t, j, i, best_row, best);
        last_row[pi] = j;
        last_own[pi] = best_row;
      } else if (best > t.best_rejected) {
        t.best_rejected = best;
      }
    }
  }
}

void MatchFillGaps(MatchTable& t) {
  for (int32_t i = 1; i + 1 < static_cast<int32_t>(t.rows.size()); ++i) {
    for (int32_t p = 0; p < t.path_count; ++p) {
      if (p == t.reference) continue;
      const int32_t before = MatchedBefore(t, i, p), after = MatchedAfter(t, i, p);
      const int32_t prev = MatchOf(t, before, p), next = MatchOf(t, after, p);
      int32_t cur = MatchOf(t, i, p) >= 0 ? MatchOf(t, i, p) : 0;
      if (next - prev == 1 || next - cur == 1) continue;
      if (cur == 0) cur = prev;
      // Path p has more points before its next match than the reference has rows.
      if (after - i >= next - cur) continue;
      const size_t at = static_cast<size_t>(i) + 1;
      if (!(t.rows[static_cast<size_t>(i)].mask & kFeatureInsertedRow)) {
        const int32_t from = t.rows[static_cast<size_t>(i)].position, to = t.rows[static_cast<size_t>(after)].position;
        const int32_t own_from = OwnPosition(t, p, cur), own_to = OwnPosition(t, p, next);
        const int32_t own_at = OwnPosition(t, p, cur + 1);
        int32_t position = (from + to) / 2;
        if (own_from < own_at && own_at < own_to) {
          position = from + static_cast<int32_t>(int64_t{to - from} * (own_at - own_from) / (own_to - own_from));
        }
        ReferenceRow inserted;
        inserted.mask = kFeatureInsertedRow;
        inserted.position = static_cast<uint16_t>(position);
        inserted.match.fill(-1);
        t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(at), inserted);
        for (std::vector<MatchPoint>& points : t.points) {
          for (MatchPoint& m : points) {
            if (m.matched >= static_cast<int32_t>(at)) ++m.matched;
          }
        }
      }
      if (MatchOf(t, static_cast<int32_t>(at), p) < 0 &&
          !(t.points[static_cast<size_t>(p)][static_cast<size_t>(cur) + 1].mask & kFeatureMatched)) {
        Link(t, static_cast<int32_t>(at), p, cur + 1, 1);
      }
    }
  }
}

int32_t MatchInsertPoints(MatchTable& t) {
  const int32_t rows = static_cast<int32_t>(t.rows.size());
  // The positions the missing points take, interpolated between the matches around them.
  std::vector<std::vector<uint16_t>> missing(static_cast<size_t>(t.path_count),
                                             std::vector<uint16_t>(static_cast<size_t>(rows), 0));
  for (int32_t r = rows - 1; r >= 1; --r) {
    for (int32_t p = 0; p < t.path_count; ++p) {
      if (MatchOf(t, r, p) >= 0) continue;
      if (p == t.reference) {
        missing[static_cast<size_t>(p)][static_cast<size_t>(r)] = t.rows[static_cast<size_t>(r)].position;
        continue;
      }
      const int32_t before = MatchedBefore(t, r, p), after = MatchedAfter(t, r, p);
      const int32_t from = t.rows[static_cast<size_t>(before)].position, to = t.rows[static_cast<size_t>(after)].position;
      const Fixed ratio = to != from ? FixedDivide(t.rows[static_cast<size_t>(r)].position - from, to - from) : 0;
      const int32_t own_from = OwnPosition(t, p, MatchOf(t, before, p));
      const int32_t own_to = OwnPosition(t, p, MatchOf(t, after, p));
      missing[static_cast<size_t>(p)][static_cast<size_t>(r)] =
          ToPosition(own_from + FixedMultiply(ratio, own_to - own_from));
    }
  }
  int32_t inserted = 0;
  for (int32_t r = 1; r < rows - 1; ++r) {
    for (int32_t p = 0; p < t.path_count; ++p) {
      if (MatchOf(t, r, p) >= 0) continue;
      const size_t pi = static_cast<size_t>(p);
      const FixedPoint at = PolylinePointAt(t.polylines[pi], missing[pi][static_cast<size_t>(r)]);
      InsertionResult result;
      PathInsertPointOnSegment(t.paths[pi], r - 1, at.x, at.y, kMatchedPointFlags, true, result);
      if (result.status < 0) continue;
      t.changed[pi] = true;
      ++t.counts[pi];
      ++inserted;
    }
  }
  return inserted;
}

void MatchTableFree(MatchTable& t) {
  t.polylines.clear();
  t.points.clear();
  t.rows.clear();
}

bool PathsMakeCompatible(const std::vector<ObjRef>& paths, const std::vector<ObjRef>& characters,
                         const std::function<void(ObjRef character)>& announce) {
  if (paths.size() > static_cast<size_t>(kMostMatchedPaths) || paths.empty()) return false;
  // The matching works on copies: the paths change only when every one ends with the same
  // count, so a declined or unfinished match leaves them as they were for the pairwise match.
  std::vector<ObjRef> copies;
  bool handled = false;
  MatchTable t;
  WithCleanupOnFailure(
      [&] {
        for (ObjRef p : paths) copies.push_back(static_cast<ObjRef>(Send(p, kMsgClone)));
        t.path_count = static_cast<int32_t>(paths.size());
        t.paths = copies;
        bool built = false;
        // A path that cannot be measured declines like any other table that cannot be built.
        TryWithFrame([&] { built = MatchTableBuild(t); }, [&](int16_t, int32_t) { built = false; });
        if (!built) return;
        int16_t window = kFirstWindow;
        for (int32_t threshold = t.weight_total / kInitialThresholdDivisor; threshold >= kLeastThreshold;
             threshold = t.best_rejected / 2) {
          MatchPass(t, window, threshold);
          window = kLaterWindow;
        }
        MatchPass(t, window, 0);
        MatchFillGaps(t);
        MatchInsertPoints(t);
        const int32_t count = PathCountTriples(copies.front());
        handled = std::all_of(copies.begin(), copies.end(), [&](ObjRef c) { return PathCountTriples(c) == count; });
        if (!handled) return;
        for (size_t i = 0; i < paths.size(); ++i) SwapObjects(paths[i], copies[i]);
      },
      [&] {
        for (ObjRef c : copies) SendFree(c);
      });
  for (ObjRef c : copies) SendFree(c);
  MatchTableFree(t);
  if (!handled) return false;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (t.changed[i] && announce && i < characters.size() && characters[i] != kNullObject) announce(characters[i]);
  }
  return true;
}
