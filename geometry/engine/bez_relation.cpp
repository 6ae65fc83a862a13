#include "geometry/engine/bez_relation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_intersect.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_winding.h"

namespace {

int Side(BezPoint u, BezPoint v) {
  return BezCrossSign(u.x, u.y, v.x, v.y);
}

bool IsPoint(const BezCurve& k) {
  return k.p0 == k.p3;
}

// The drawn segments of a contour with their curves, in order.
struct SegmentRef {
  BezSegment* segment;
  BezCurve curve;
};

// Fills `out` (kept by the caller between calls, so that its storage is reused).
const std::vector<SegmentRef>& DrawnSegments(const BezContour* contour,
                                             std::vector<SegmentRef>* out) {
  out->clear();
  BezPoint previous = contour->first->end;
  for (BezSegment* s = contour->first->next; s != nullptr; s = s->next) {
    out->push_back({s, BezSegmentCurveFrom(previous, s)});
    previous = s->end;
  }
  return *out;
}

// The bits of a point with -0 made +0, so that points equal under == have equal keys.
std::pair<uint64_t, uint64_t> PointKey(BezPoint p) {
  return {std::bit_cast<uint64_t>(p.x + 0.0), std::bit_cast<uint64_t>(p.y + 0.0)};
}

// False only when no segment of `as` ends exactly where a segment of `bs` ends; true when some
// does, when the lists are short enough to compare pair by pair, or for NaN coordinates.
bool ShareAnEndPoint(const std::vector<SegmentRef>& as, const std::vector<SegmentRef>& bs) {
  // Few pairs are compared directly; many through a sorted list of keys.
  if (as.size() * bs.size() <= 64) return true;
  thread_local std::vector<std::pair<uint64_t, uint64_t>> keys;
  keys.clear();
  for (const SegmentRef& b : bs) keys.push_back(PointKey(b.curve.p3));
  std::sort(keys.begin(), keys.end());
  for (const SegmentRef& a : as) {
    if (std::binary_search(keys.begin(), keys.end(), PointKey(a.curve.p3))) return true;
  }
  return false;
}

// The box of the segment's four points, which holds its curve.
BezBox SegmentBox(BezPoint start, const BezSegment* s) {
  return BezCurveBox(BezSegmentCurveFrom(start, s));
}

bool Usable(const BezContour* c) {
  return c != nullptr && c->first != nullptr && c->segment_count > 1 && BezContourIsClosed(c);
}

}  // namespace

namespace {

// The points BezCurvePointBack finds on the curves of one corner test, remembered by curve
// and distance: the four corner tests of BezCornerSides step back along the same curves by
// the same distances again and again.
class PointBackMemo {
 public:
  BezPoint At(const BezCurve& curve, double d) {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].d == d && SameCurve(entries_[i].curve, curve)) return entries_[i].point;
    }
    BezPoint point;
    BezCurvePointBack(curve, d, &point);
    if (count_ < kSize) entries_[count_++] = {curve, d, point};
    return point;
  }

 private:
  static bool SameCurve(const BezCurve& a, const BezCurve& b) {
    return a.p0 == b.p0 && a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3;
  }
  struct Entry {
    BezCurve curve;
    double d;
    BezPoint point;
  };
  static constexpr int kSize = 12;
  Entry entries_[kSize];
  int count_ = 0;
};

void CornerSideWith(PointBackMemo& memo, const BezCurve& in, const BezCurve& out,
                    const BezCurve& probe, bool* flag) {
  double h = std::min({BezApproxLength(in), BezApproxLength(out), BezApproxLength(probe)}) / 5.0;
  if (h < 4.0 * kBezEpsilon) h = 4.0 * kBezEpsilon;
  const BezPoint c = in.p3;
  const BezPoint a = memo.At(in, h);
  const BezPoint b = memo.At(BezCurveReversed(out), h);
  BezCurve towards;
  if (probe.p0 == c) {
    towards = BezCurveReversed(probe);
  } else if (probe.p3 == c) {
    towards = probe;
  } else {
    return;
  }
  const BezPoint q = memo.At(towards, h);
  const BezPoint incoming = BezVecSub(c, a);
  const BezPoint outgoing = BezVecSub(b, c);
  const BezPoint probing = BezVecSub(q, c);
  const bool turn = Side(incoming, outgoing) == 1;
  const int s1 = BezCurvesCoincide(in, probe) ? 0 : Side(incoming, probing);
  const int s2 = BezCurvesCoincide(out, probe) ? 0 : Side(outgoing, probing);
  const bool inside = turn ? (s1 == 1 && s2 == 1) : (s1 == 1 || s2 == 1);
  if (inside) *flag = true;
}

}  // namespace

void BezCornerSide(const BezCurve& in, const BezCurve& out, const BezCurve& probe, bool* flag) {
  PointBackMemo memo;
  CornerSideWith(memo, in, out, probe, flag);
}

bool BezCornersCross(BezCurve a1, BezCurve a2, BezCurve b1, BezCurve b2) {
  BezCurveStraighten(&a1);
  BezCurveStraighten(&a2);
  BezCurveStraighten(&b1);
  BezCurveStraighten(&b2);
  PointBackMemo memo;
  bool r1 = false;
  bool r2 = false;
  CornerSideWith(memo, a1, a2, b1, &r1);
  CornerSideWith(memo, a1, a2, b2, &r2);
  if (r1 != r2) return true;
  bool r3 = false;
  bool r4 = false;
  CornerSideWith(memo, b1, b2, a1, &r3);
  CornerSideWith(memo, b1, b2, a2, &r4);
  return r3 != r4;
}

void BezCornerSides(BezCurve a1, BezCurve a2, BezCurve b1, BezCurve b2, bool* a_in_b,
                    bool* b_in_a) {
  BezCurveStraighten(&a1);
  BezCurveStraighten(&a2);
  BezCurveStraighten(&b1);
  BezCurveStraighten(&b2);
  PointBackMemo memo;
  CornerSideWith(memo, a1, a2, b1, b_in_a);
  CornerSideWith(memo, a1, a2, b2, b_in_a);
  CornerSideWith(memo, b1, b2, a1, a_in_b);
  CornerSideWith(memo, b1, b2, a2, a_in_b);
}

bool BezContourIsSimple(const BezContour* contour) {
  if (!Usable(contour)) return false;
  thread_local std::vector<SegmentRef> storage;
  const std::vector<SegmentRef>& segs = DrawnSegments(contour, &storage);
  const size_t n = segs.size();
  // Segments whose boxes miss each other neither cross nor share an end: only pairs whose
  // boxes meet are tested.
  thread_local std::vector<BezBox> boxes;
  boxes.clear();
  for (const SegmentRef& r : segs) boxes.push_back(BezCurveBox(r.curve));
  for (size_t i = 0; i + 1 < n; ++i) {
    const BezCurve& a = segs[i].curve;
    const BezCurve& a_next = segs[(i + 1) % n].curve;
    for (size_t j = i + 1; j < n; ++j) {
      if (!BezBoxesMeet(boxes[i], boxes[j])) continue;
      const BezCurve& b = segs[j].curve;
      const BezCurve& b_next = segs[(j + 1) % n].curve;
      BezCurve ca = a;
      BezCurve cb = b;
      BezCurve a1, a2, b1, b2;  // their boxes were found to meet above
      if (BezierIntersectMeeting(&ca, &cb, &a1, &a2, &b1, &b2)) {
        if (IsPoint(a1)) continue;
        if (IsPoint(a2)) {
          if (BezCornersCross(a, a_next, b1, b2)) return false;
          continue;
        }
        if (IsPoint(b1)) continue;
        if (IsPoint(b2)) {
          if (BezCornersCross(a1, a2, b, b_next)) return false;
          continue;
        }
        const bool follows = j == i + 1;
        const bool wraps = i == 0 && j == n - 1;
        if (follows || wraps) {
          const double tol = std::max(std::fabs(a.p3.x - a.p0.x) + std::fabs(a.p3.y - a.p0.y),
                                      std::fabs(b.p3.x - b.p0.x) + std::fabs(b.p3.y - b.p0.y)) /
                             100.0;
          const BezPoint ref = follows ? a.p3 : a.p0;
          const BezPoint p = a1.p3;
          if (std::fabs(p.x - ref.x) > tol || std::fabs(p.y - ref.y) > tol) return false;
          continue;
        }
        return false;
      }
      if (b.p3 == a.p3) {
        if (BezCurvesCoincide(a, b) || BezCornersCross(a, a_next, b, b_next)) return false;
      }
    }
  }
  return true;
}

bool BezContourSplitSelfCrossings(BezContour* contour) {
  return BezContourSplitCrossingsWithin(contour, 5);
}

namespace {

// A segment of a contour with its start (the end of the segment before it) and the box of
// its four points, which holds its curve.
struct BoxedSegment {
  BezSegment* segment;
  BezPoint start;
  BezBox box;
};

// The drawn segments of a contour with their boxes, in order, in `out` (kept by the caller
// between calls, so that its storage is reused).
void BoxSegments(const BezContour* contour, std::vector<BoxedSegment>* out) {
  out->clear();
  BezPoint previous = contour->first->end;
  for (BezSegment* s = contour->first->next; s != nullptr; s = s->next) {
    out->push_back({s, previous, SegmentBox(previous, s)});
    previous = s->end;
  }
}

// Splits the segment at `at` of the list into the curves `left` and `right` (its second half
// becomes the segment after it, which keeps its end) and keeps the list's boxes with it.
void SplitBoxed(BezContour* contour, std::vector<BoxedSegment>* list, size_t at,
                const BezCurve& left, const BezCurve& right) {
  BoxedSegment& first = (*list)[at];
  BezSegment* segment = first.segment;
  BezContourInsertSplit(contour, segment, left, right, 0.5);
  first.box = SegmentBox(first.start, segment);
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at) + 1,
               BoxedSegment{segment->next, segment->end, SegmentBox(segment->end, segment->next)});
}

// The first place from `from` on, before `end`, whose box meets `box` (`end` when none does).
size_t NextMeeting(const std::vector<BoxedSegment>& list, size_t from, size_t end, const BezBox& box) {
  const BoxedSegment* const data = list.data();
  while (from < end && !BezBoxesMeet(box, data[from].box)) ++from;
  return from;
}

}  // namespace

bool BezContourSplitCrossingsWithin(BezContour* contour, int window) {
  if (contour == nullptr || contour->first == nullptr) return false;
  // The boxes of the segments are worked out once and kept as segments split, so that the
  // pairs whose boxes miss (most pairs of a long contour) cost one box test each.
  thread_local std::vector<BoxedSegment> list;
  BoxSegments(contour, &list);
  bool found = false;
  for (size_t i = 0; i < list.size(); ++i) {
    BezSegment* s = list[i].segment;
    BezCurve a = BezSegmentCurveFrom(list[i].start, s);
    BezCurveStraighten(&a);
    BezBox a_box = BezCurveBox(a);
    // The next `window` segments after A are tested (a segment's first half again after it
    // split); a segment whose box misses A's cannot cross it nor end where it ends.
    size_t j = i + 1;
    for (int tests = 0; tests < window;) {
      const size_t end = std::min(list.size(), j + static_cast<size_t>(window - tests));
      const size_t meet = NextMeeting(list, j, end, a_box);
      tests += static_cast<int>(meet - j);
      j = meet;
      if (j == end) break;
      ++tests;
      BezCurve b = BezSegmentCurveFrom(list[j].start, list[j].segment);
      BezCurveStraighten(&b);
      // B is straightened already, and straightening is all the intersection changes of it. A
      // goes as a copy: a first half taken after a split may not be straightened. The boxes
      // were found to meet above: A's is that of what goes, and B's list box that of its
      // points before straightening, which only moves its controls onto its ends.
      BezCurve ca = a;
      BezCurve a1, a2, b1, b2;
      if (BezierIntersectMeeting(&ca, &b, &a1, &a2, &b1, &b2)) {
        found = true;
        if (!IsPoint(a1) && !IsPoint(a2)) {
          SplitBoxed(contour, &list, i, a1, a2);
          ++j;  // the second half of A comes before T, which is not tested against it now
          a = a1;
          a_box = BezCurveBox(a);
        }
        if (!IsPoint(b1) && !IsPoint(b2)) {
          SplitBoxed(contour, &list, j, b1, b2);
          continue;  // the next test uses T's first half
        }
      } else if (a.p3 == b.p3) {
        found = true;
      }
      ++j;
    }
  }
  return found;
}

int BezContourRelation(const BezContour* ca, const BezContour* cb, bool search) {
  if (!Usable(ca) || !Usable(cb)) return kBezUnrelated;
  if (!BezBoxesMeet(ca->bounds, cb->bounds)) return kBezUnrelated;
  // Identical contours meet first at the end of their first segments, where the corner tests
  // compare each curve with itself and find neither side inside, and every segment coincides
  // with its twin: they are coincident. (The corner test of a first segment that starts where
  // it ends steps along it the other way, so such contours go the long way.)
  if (!search && BezContoursIdentical(ca, cb)) {
    const BezSegment* first = ca->first->next;
    if (first->end != ca->first->end) return kBezCoincident;
  }
  bool same = ca->segment_count == cb->segment_count;
  bool contact = false;
  bool a_in_b = false;
  bool b_in_a = false;
  thread_local std::vector<SegmentRef> a_storage;
  thread_local std::vector<SegmentRef> b_storage;
  const std::vector<SegmentRef>& as = DrawnSegments(ca, &a_storage);
  const std::vector<SegmentRef>& bs = DrawnSegments(cb, &b_storage);
  const size_t na = as.size();
  const size_t nb = bs.size();
  // Without the crossing search only shared end points make contact; contours that share none
  // go straight to the containment test.
  const bool may_touch = search || ShareAnEndPoint(as, bs);
  for (size_t i = 0; may_touch && i < na; ++i) {
    const BezCurve& a = as[i].curve;
    const BezCurve& a_next = as[(i + 1) % na].curve;
    for (size_t j = 0; j < nb; ++j) {
      const BezCurve& b = bs[j].curve;
      const BezCurve& b_next = bs[(j + 1) % nb].curve;
      bool crossed = false;
      if (search) {
        BezCurve x = a;
        BezCurve y = b;
        BezCurve a1, a2, b1, b2;
        if (BezierIntersect(&x, &y, &a1, &a2, &b1, &b2)) {
          crossed = true;
          contact = true;
          same = false;
          if (IsPoint(a1)) {
          } else if (IsPoint(a2)) {
            BezCornerSides(a, a_next, b1, b2, &a_in_b, &b_in_a);
          } else if (IsPoint(b1)) {
          } else if (IsPoint(b2)) {
            BezCornerSides(a1, a2, b, b_next, &a_in_b, &b_in_a);
          } else {
            BezCornerSides(a1, a2, b1, b2, &a_in_b, &b_in_a);
          }
        }
      }
      bool stop_b = false;
      if (!crossed && b.p3 == a.p3) {
        contact = true;
        BezCornerSides(a, a_next, b, b_next, &a_in_b, &b_in_a);
        if (same) {
          if (a_in_b || b_in_a || !BezCurvesCoincide(a, b)) {
            same = false;
          } else {
            size_t ia = i;
            size_t jb = j;
            while (ia + 1 < na && jb + 1 < nb) {
              ++ia;
              ++jb;
              if (!BezCurvesCoincide(as[ia].curve, bs[jb].curve)) {
                same = false;
                break;
              }
            }
            i = ia;
            stop_b = true;
          }
        }
      }
      if (a_in_b && b_in_a) return kBezCrossing;
      if (stop_b) break;
    }
  }
  if (contact) {
    if (a_in_b) return kBezAInsideBTouching;
    if (b_in_a) return kBezBInsideATouching;
    return same ? kBezCoincident : kBezTouching;
  }
  const BezPoint a_start = ca->first->end;
  const BezPoint b_start = cb->first->end;
  if (BezContourWinding(cb, a_start.x, a_start.y) != 0) return kBezAInsideB;
  if (BezContourWinding(ca, b_start.x, b_start.y) != 0) return kBezBInsideA;
  return kBezUnrelated;
}
