// Cubic paths: a contour of triples (incoming control, on-curve point, outgoing control)
// joined by cubic segments, laid out in a point array: triple 0 is points n-1, 0, 1 and
// triple k ≥ 1 is points 3k-1, 3k, 3k+1.
#pragma once

#include <cstdint>
#include <vector>

#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "runtime/numeric/rect_ops.h"

// Handed by PathTripleForAll to its routine. The routine may change the triple (and set
// `changed`), ask for its deletion, or adjust `index` after inserting or removing triples.
struct TripleWalkRecord {
  PathTriple triple;
  ObjRef path = kNullObject;
  ObjRef path_again = kNullObject;
  int32_t index = 0;
  int32_t counter = 0;
  uint8_t changed = 0;
  uint8_t remove = 0;
};

// Write-back mask bits of the segment walk.
inline constexpr uint16_t kWriteBackPrevious = 1;
inline constexpr uint16_t kWriteBackCurrent = 2;
inline constexpr uint16_t kWriteBackNext = 4;
inline constexpr uint16_t kWriteBackAfterNext = 8;

// Handed by the segment walks to their routine: the triples around the current segment.
struct SegmentWalkRecord {
  ObjRef path = kNullObject;
  ObjRef path_again = kNullObject;
  PathTriple previous;
  PathTriple current;
  PathTriple next;
  PathTriple after_next;
  int32_t current_index = 0;  // copies a routine reads and a composite wrapper offsets
  int32_t next_index = 0;
  int32_t own_current_index = 0;  // left untouched
  int32_t own_next_index = 0;
  uint16_t write_back = 0;
  uint8_t first = 0;
  uint8_t wrapped = 0;
  uint8_t has_previous = 0;
  uint8_t has_after_next = 0;
  uint8_t delete_current = 0;
};

// The resume record of PathTripleSegForAllSel.
struct SegmentWalkResume {
  ObjRef path = kNullObject;
  int16_t start = 0;
  uint8_t resume = 0;
};

// A cubic contour's points as an in-place triple walk hands them to its step: `count` points,
// a whole number of triples.
struct CubicContourView {
  const PathPoint* points = nullptr;
  int32_t count = 0;
  bool closed = false;

  int32_t TripleCount() const { return count / 3; }
  void Triple(int32_t i, PathTriple& out) const {
    out.in = points[i == 0 ? count - 1 : 3 * i - 1];
    out.on = points[3 * i];
    out.out = points[3 * i + 1];
  }
  // As PathNextConnectedTriple: the triple `step` away along the contour (wrapping round a
  // closed one), or -1.
  int32_t Connected(int32_t index, int32_t step, PathTriple* out) const {
    const int32_t t = TripleCount();
    if (t == 0) return -1;
    int32_t k = index + step;
    if (closed) {
      // One turn either way (the neighbours of a triple) needs no division.
      if (k < 0 && k >= -t) {
        k += t;
      } else if (k >= t && k < 2 * t) {
        k -= t;
      } else if (k < 0 || k >= t) {
        k = ((k % t) + t) % t;
      }
    } else if (k < 0 || k >= t) {
      return -1;
    }
    if (out != nullptr) Triple(k, *out);
    return k;
  }
};

// The control type a stored control carries: straight for a control on its point.
inline uint8_t CubicControlType(const PathPoint& c, const PathPoint& on) {
  return c.x == on.x && c.y == on.y ? kPointStraight : kPointCubic;
}

// The types a stored triple carries, as the set message stores them.
inline void NormaliseTripleTypes(PathTriple& t) {
  t.on.type = kPointOnCurve;
  t.in.type = CubicControlType(t.in, t.on);
  t.out.type = CubicControlType(t.out, t.on);
}

// Runs `step` (bool(const CubicContourView&, int32_t index, PathTriple&)) over every triple of
// the contour's points in turn, storing back, types normalised, each triple it answers true
// for, so that later triples see what earlier ones stored. `points` are the view's points.
// Sets written when a triple was stored and moved when a stored point moved.
template <class Step>
inline void StepTriplesInPlace(const CubicContourView& contour, PathPoint* points, Step&& step, bool& written,
                               bool& moved) {
  const int32_t n = contour.count;
  const int32_t triples = contour.TripleCount();
  auto moves = [](const PathPoint& from, const PathPoint& to) { return from.x != to.x || from.y != to.y; };
  for (int32_t i = 0; i < triples; ++i) {
    PathPoint& on = points[3 * i];
    PathPoint& out = points[3 * i + 1];
    PathPoint& in = points[i == 0 ? n - 1 : 3 * i - 1];
    PathTriple t{in, on, out};
    if (!step(contour, i, t)) continue;
    NormaliseTripleTypes(t);
    moved = moved || moves(on, t.on) || moves(out, t.out) || moves(in, t.in);
    on = t.on;
    out = t.out;
    in = t.in;
    written = true;
  }
}

// One step of an in-place triple walk: may change t; answers whether t is to be stored back.
using CubicTripleStep = bool (*)(const CubicContourView& contour, int32_t index, PathTriple& t, void* data);

// Whether CubicTriplesInPlace can stand in for the path's own triple walk: a cubic path whose
// class keeps this file's walk, store and neighbour methods, holding whole triples.
bool CubicTriplesFitInPlace(ObjRef path);
// The cubic class's own methods, judged once for a look at many paths of the class itself:
// whether it keeps this file's in-place walk, store and neighbour methods (as
// CubicTriplesFitInPlace asks) and its walk of stored points (as CubicPathExtendByPoints asks).
struct CubicClassJudged {
  bool in_place = false;
  bool walks_stored_points = false;
};
CubicClassJudged JudgeCubicClass();
// CubicTriplesFitInPlace of a path whose class is the cubic class itself, judged so.
bool CubicPathFitsInPlace(ObjRef path, const CubicClassJudged& judged);
// Runs each step in turn over every triple of a cubic path as PathTripleForAll runs a routine
// that never stops, removes or renumbers: each triple read as stored, stored back (its types
// normalised) when the step answers true, later triples seeing what earlier ones stored, the
// orientation forgotten when a point moved. It works on the points directly, without a
// message per triple; it answers false and does nothing for a path that does not fit.
bool CubicTriplesInPlace(ObjRef path, const CubicTripleStep* steps, int32_t count, void* data);
inline bool CubicTriplesInPlace(ObjRef path, CubicTripleStep step, void* data) {
  return CubicTriplesInPlace(path, &step, 1, data);
}
// The walk CubicTriplesInPlace makes, over `n` points of a contour that fits it (its stored
// points or a copy of them), closed or not: answers whether a triple was stored, and sets
// `moved` when a stored point moved (the contour's orientation is then to be forgotten).
bool CubicStepPoints(PathPoint* points, int32_t n, bool closed, const CubicTripleStep* steps, int32_t count,
                     void* data, bool& moved);
// Whether a path that fits the in-place walk holds no point with any of `flags` set: a step
// that acts only on triples carrying one of them finds nothing to do there. False for a path
// that does not fit.
bool CubicTriplesUnflagged(ObjRef path, uint16_t flags);
// The same for a path known to fit.
bool CubicPointsUnflagged(ObjRef path, uint16_t flags);
// The same for `n` points of such a path (its stored points or a copy of them).
bool CubicStoredPointsUnflagged(const PathPoint* points, int32_t n, uint16_t flags);

// Extends `box` by every stored point of a cubic path whose class walks it as this file does:
// they hold all its walk draws, the ends and controls of its segments and so every curve.
// False, the box left alone, for any other path or a count past the storage.
bool CubicPathExtendByPoints(ObjRef path, Rect& box);

// What one look over the stored points of an outline's cubic contours, just transformed as a
// whole, gathers for the checks that follow: whether every on-curve point is selected (as the
// triple walk reads them) and, when asked for with `with_box`, the box CubicPathExtendByPoints
// grows over them (`with_box` is cleared when a contour cannot be read so). `outline` names
// the outline once all its contours are seen.
struct CubicPointsSeen {
  ObjRef outline = kNullObject;
  bool with_box = false;
  Rect box = kEmptyRect;
  bool all_selected = true;
};
// Adds a path of the cubic class itself that fits the in-place walk to `seen`; `with_box` is
// left set only when the class walks its stored points as this file does (JudgeCubicClass).
void CubicSeePoints(ObjRef path, CubicPointsSeen& seen);
// The same for `n` points of such a path (its stored points or a copy of them).
void CubicSeeStoredPoints(const PathPoint* points, int32_t n, CubicPointsSeen& seen);

// A cubic path's stored points, read where they lie, for a reader that walks them itself as
// the path's own walk does (the walk's segments come from these points alone). False for any
// other path, one whose class walks it otherwise, or a count past the storage. The view is
// stale once the path changes.
struct StoredCubicPoints {
  const PathPoint* points = nullptr;
  int32_t count = 0;
  bool closed = false;
};
bool ReadStoredCubicPoints(ObjRef path, StoredCubicPoints* out);
// The path's walk (PathForAll) done on the points ReadStoredCubicPoints read from it, for a walk
// whose procedures change no path: the procedures get what the path's own walk hands them.
void CubicPathForAllInPlace(ObjRef path, const StoredCubicPoints& stored, PathWalkContext& c);

// The segments of a cubic path's walk from its `count` points as `view` reads them (view[i]
// the stored point i, brought up to date by view.Follow() before each segment's points are
// read, since what the segments are handed to may change the path): walk.Start(first point)
// for a path of more than two points, then walk.Segment(kind, c1, c2, end) for each segment,
// `kind` the larger of its controls' types and `end` its stored end point, or null for the
// segment that closes a closed path (which is left out when straight).
template <class View, class Walk>
void WalkCubicSegments(View& view, int32_t count, bool closed, Walk& walk) {
  if (count <= 2) return;
  walk.Start(view[0]);
  const int32_t m = count - 2 - (closed ? 0 : 1);
  for (int32_t i = 0; i < m; i += 3) {
    const bool last = closed && i == m - 1;
    view.Follow();
    const PathPoint c1 = view[i + 1], c2 = view[i + 2];
    const uint8_t kind = c1.type > c2.type ? c1.type : c2.type;
    if (last && kind == kPointStraight) break;
    if (last) {
      walk.Segment(kind, c1, c2, nullptr);
    } else {
      const PathPoint end = view[i + 3];
      walk.Segment(kind, c1, c2, &end);
    }
  }
}

// Stored points read where they lie, for a walk whose procedures change no path.
struct CubicPointsInPlace {
  const PathPoint* points;
  void Follow() const {}
  const PathPoint& operator[](int32_t index) const { return points[index]; }
};

// A walk over a contour's points in place (`points` are the view's): answers whether a point
// moved.
using CubicContourWalk = bool (*)(const CubicContourView& contour, PathPoint* points, void* data);
// What PathCleanup, then a walk in place of the cleaned points (as CubicTriplesInPlace gives
// its steps), then PathReverse do in turn to a plain closed cubic path that ends on a copy of
// its start point (as a contour received whole is stored), done on one copy of its points and
// stored once. Answers false, having done nothing, for any other path: those take the three
// operations.
bool CubicCleanupWalkAndReverse(ObjRef path, CubicContourWalk walk, void* data);

// A contour's points gathered as the moveto, lineto and curveto messages would lay them out in
// an empty cubic path, then stored into one at once: one resize and one copy instead of a
// resize and three stores per segment.
class CubicContourBuilder {
 public:
  void Clear() { points_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(points_.size()); }
  void Moveto(Fixed x, Fixed y);
  void Lineto(Fixed x, Fixed y);
  void Curveto(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
  // Stores the points into `path`, an empty cubic path (with room for them or none), leaving
  // it as the messages would.
  void StoreInto(ObjRef path) const;

 private:
  void Append(const PathPoint& a, const PathPoint& b, const PathPoint& c);
  std::vector<PathPoint> points_;
};

void InstallCubicPathMethods();
