#include "geometry/engine/overlap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_intersect.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_relation.h"
#include "geometry/engine/bez_winding.h"
#include "geometry/engine/contour_tree.h"
#include "geometry/engine/engine_state.h"
#include "geometry/engine/path_index.h"

struct OverlapRegion;

struct OverlapEdge {
  BezBox bounds;
  BezCurve curve;
  uint32_t flags;
  OverlapEdge* next;
  OverlapEdge* previous;
  OverlapEdge* vertex_ring;  // next edge whose end lies on this edge's end vertex
  OverlapRegion* region;
  bool removed;
  uint32_t outer_stamp;  // last walk over the first edge of a pair that visited this edge
  uint32_t inner_stamp;  // the same for the second edge of a pair
  BEZ_BLOCK_STORAGE
};

struct OverlapRegion {
  BezBox bounds;
  OverlapEdge* first;
  OverlapRegion* next;
  OverlapRegion* previous;
  bool touched;  // an edge of it was split, moved, removed or joined to another at a vertex
  BEZ_BLOCK_STORAGE
};

// The planar graph of one overlap removal; it lives in the engine state so that a failure
// that unwinds through the removal leaves it for BezPathFreeAll.
struct OverlapGraph {
  OverlapRegion* first = nullptr;
  std::vector<OverlapRegion*> regions;
  std::vector<OverlapEdge*> edges;  // every edge ever made, removed ones included
  int live_edges = 0;
  bool close_edges = false;  // some edge has another edge close to its middle
};

namespace {

OverlapGraph& Graph() {
  return *BezEngine().overlap_graph;
}

void FreeGraph() {
  OverlapGraph*& graph = BezEngine().overlap_graph;
  if (graph == nullptr) return;
  for (OverlapEdge* e : graph->edges) delete e;
  for (OverlapRegion* r : graph->regions) delete r;
  delete graph;
  graph = nullptr;
}

void FreeTree() {
  ContourTreeFree(BezEngine().overlap_tree);
  BezEngine().overlap_tree = nullptr;
}

bool Near3Eps(BezPoint p, BezPoint q) {
  return std::fabs(p.x - q.x) < 3.0 * kBezEpsilon && std::fabs(p.y - q.y) < 3.0 * kBezEpsilon;
}

bool CurveIsPoint(const BezCurve& k) {
  return k.p0 == k.p3;
}

OverlapEdge* NewEdge(OverlapRegion* region, const BezCurve& curve) {
  OverlapEdge* e = new OverlapEdge{};
  Graph().edges.push_back(e);
  e->curve = curve;
  e->bounds = BezCurveBox(curve);
  e->vertex_ring = e;
  e->region = region;
  ++Graph().live_edges;
  return e;
}

void SetCurve(OverlapEdge* e, const BezCurve& curve) {
  e->curve = curve;
  e->bounds = BezCurveBox(curve);
}

bool SameRing(OverlapEdge* a, OverlapEdge* b) {
  OverlapEdge* e = a;
  do {
    if (e == b) return true;
    e = e->vertex_ring;
  } while (e != a);
  return false;
}

// Joins the vertex rings of two edges (no change when they already share one).
void JoinRings(OverlapEdge* a, OverlapEdge* b) {
  if (SameRing(a, b)) return;
  std::swap(a->vertex_ring, b->vertex_ring);
  a->region->touched = true;
  b->region->touched = true;
}

// Takes the edge out of its vertex ring; it is left alone in its own.
void LeaveRing(OverlapEdge* e) {
  OverlapEdge* p = e;
  while (p->vertex_ring != e) p = p->vertex_ring;
  p->vertex_ring = e->vertex_ring;
  e->vertex_ring = e;
}

// Moves the end of e to v, and the start of the edge after it: a control point travels with
// its end, and a control point that sat on the moved point follows it exactly.
void MoveEnd(OverlapEdge* e, BezPoint v) {
  BezCurve k = e->curve;
  const BezPoint old = k.p3;
  const BezPoint offset = BezVecSub(v, old);
  if (k.p1 == old) k.p1 = v;
  if (k.p2 != k.p0) k.p2 = k.p2 == old ? v : BezVecAdd(k.p2, offset);
  k.p3 = v;
  SetCurve(e, k);
  e->region->touched = true;
  OverlapEdge* n = e->next;
  BezCurve m = n->curve;
  const BezPoint old_start = m.p0;
  const BezPoint start_offset = BezVecSub(v, old_start);
  if (m.p2 == old_start) m.p2 = v;
  // A control point on the far end stays there, so that a stored line stays a line.
  if (m.p1 != m.p3) m.p1 = m.p1 == old_start ? v : BezVecAdd(m.p1, start_offset);
  m.p0 = v;
  SetCurve(n, m);
}

// Moves every edge ending at e's end vertex onto v.
void MoveVertex(OverlapEdge* e, BezPoint v) {
  OverlapEdge* x = e;
  do {
    MoveEnd(x, v);
    x = x->vertex_ring;
  } while (x != e);
}

void RemoveEdge(OverlapEdge* b) {
  OverlapEdge* previous = b->previous;
  OverlapEdge* next = b->next;
  // The start vertex of b joins its end vertex, so that the ring stays closed exactly.
  MoveVertex(previous, b->curve.p3);
  OverlapEdge* ring_rest = b->vertex_ring != b ? b->vertex_ring : nullptr;
  LeaveRing(b);
  if (ring_rest != nullptr) JoinRings(previous, ring_rest);
  previous->next = next;
  next->previous = previous;
  if (b->region->first == b) b->region->first = next;
  b->removed = true;
  b->flags |= kOverlapExcluded;
  b->region->touched = true;
  --Graph().live_edges;
}

// Splits e at the crossing: e keeps the first piece, a new edge after it takes the second.
// Answers the edge that now ends at the crossing.
OverlapEdge* SplitEdgeAt(OverlapEdge* e, const BezCurve& first, const BezCurve& second,
                         bool* split) {
  if (CurveIsPoint(first)) return e->previous;
  if (CurveIsPoint(second)) return e;
  OverlapEdge* n = NewEdge(e->region, second);
  n->flags = e->flags & kOverlapExcluded;
  // The new edge ends where e ended: it takes e's place in that vertex ring.
  if (e->vertex_ring != e) {
    OverlapEdge* p = e;
    while (p->vertex_ring != e) p = p->vertex_ring;
    p->vertex_ring = n;
    n->vertex_ring = e->vertex_ring;
  }
  e->vertex_ring = e;
  n->next = e->next;
  n->previous = e;
  e->next->previous = n;
  e->next = n;
  SetCurve(e, first);
  e->region->touched = true;
  *split = true;
  return e;
}

// The end vertex of v lies within the snapping distance of an edge whose nearest point is
// within the snapping distance of that edge's end (the vertex of `owner`), though not of the
// vertex itself: two corners of nearly parallel copies a little more than the snapping
// distance apart. They become one vertex, so that the twin edges meeting there share their
// end and the edges leaving it start from one point. Answers whether the vertices were joined.
bool MergeIntoEnd(OverlapEdge* v, OverlapEdge* owner) {
  if (SameRing(v, owner)) return false;
  const BezPoint target = owner->curve.p3;
  // An edge ending or starting at v's vertex that would shrink to a point is left alone.
  OverlapEdge* x = v;
  do {
    if (Near3Eps(x->curve.p0, target) || Near3Eps(x->next->curve.p3, target)) return false;
    x = x->vertex_ring;
  } while (x != v);
  MoveVertex(v, target);
  JoinRings(v, owner);
  return true;
}

// Where the end of `v` lies within the snapping distance of the inside of `e` (not near its
// ends), e is split there and the split point is put exactly on that end: a vertex that nearly
// touches an edge becomes a vertex of the edge. Without this, an edge whose end stops a hair
// beside another edge (a copy moved almost along the edge) never meets it, and the traces that
// should turn there run into a dead end. Where the nearest point lies near an end of e, the
// vertex joins that end instead (MergeIntoEnd). Answers whether the graph changed.
bool SnapEndOntoEdge(OverlapEdge* v, OverlapEdge* e) {
  const BezPoint p = v->curve.p3;
  constexpr double kNear = 3.0 * kBezEpsilon;
  if (BezBoxBeyond(p, e->bounds, kNear)) return false;
  const BezCurve& k = e->curve;
  if (Near3Eps(p, k.p0) || Near3Eps(p, k.p3)) return false;
  // The curve lies in the band along its chord that holds its control points.
  const BezPoint chord = BezVecSub(k.p3, k.p0);
  const double length = std::sqrt(BezVecDot(chord, chord));
  if (length > 0.0) {
    auto across = [&](BezPoint q) { return BezVecCross(BezVecSub(q, k.p0), chord) / length; };
    const double d1 = across(k.p1);
    const double d2 = across(k.p2);
    const double dp = across(p);
    if (dp > std::max({0.0, d1, d2}) + kNear || dp < std::min({0.0, d1, d2}) - kNear) return false;
  }
  BezCurve straight = k;
  BezCurveStraighten(&straight);
  const double t = BezCurveNearestParameter(straight, p);
  BezCurve first;
  BezCurve second;
  BezierSplitParametric(t, straight, &first, &second);
  const BezPoint q = first.p3;
  if (!Near3Eps(p, q)) return false;
  if (Near3Eps(q, k.p3)) return MergeIntoEnd(v, e);
  if (Near3Eps(q, k.p0)) return MergeIntoEnd(v, e->previous);
  first.p2 = BezVecAdd(first.p2, BezVecSub(p, first.p3));
  first.p3 = p;
  second.p1 = BezVecAdd(second.p1, BezVecSub(p, second.p0));
  second.p0 = p;
  bool split = false;
  OverlapEdge* at = SplitEdgeAt(e, first, second, &split);
  if (!split) return false;
  JoinRings(v, at);
  return true;
}

// Intersects two edges, snapping nearly equal ends and splitting both at a crossing. `b` is
// updated when its edge was removed. Answers whether a split happened.
bool OverlapSplitEdges(OverlapEdge* a, OverlapEdge** b_io) {
  OverlapEdge* b = *b_io;
  if (a->curve.p3 == b->curve.p3) {
    JoinRings(a, b);
  } else if (Near3Eps(a->curve.p3, b->curve.p3)) {
    MoveVertex(b, a->curve.p3);
    JoinRings(a, b);
    const BezCurve& k = b->curve;
    const bool collapsed = Near3Eps(k.p1, k.p0) && Near3Eps(k.p2, k.p0) && Near3Eps(k.p3, k.p0);
    if (collapsed && b->next != b && b->next->next != b && b->previous != a) {
      OverlapEdge* previous = b->previous;
      RemoveEdge(b);
      *b_io = previous;
      return false;
    }
  }
  if (!BezBoxesMeet(a->bounds, b->bounds)) {
    if (BezBoxBeyond(a->curve.p3, b->bounds, 3.0 * kBezEpsilon) &&
        BezBoxBeyond(b->curve.p3, a->bounds, 3.0 * kBezEpsilon)) {
      return false;
    }
  }
  if (a != b && (SnapEndOntoEdge(a, b) || SnapEndOntoEdge(b, a))) return true;
  if (!BezBoxesMeet(a->bounds, b->bounds)) return false;
  BezCurve ka = a->curve;
  BezCurve kb = b->curve;
  BezCurve a1, a2, b1, b2;
  if (!BezierIntersect(&ka, &kb, &a1, &a2, &b1, &b2)) return false;
  bool split = false;
  OverlapEdge* at_a = SplitEdgeAt(a, a1, a2, &split);
  OverlapEdge* at_b = SplitEdgeAt(b, b1, b2, &split);
  JoinRings(at_a, at_b);
  return split;
}

void OverlapSplitAll() {
  OverlapGraph& g = Graph();
  uint32_t outer_walk = 0;
  uint32_t inner_walk = 0;
  const uint64_t start_edges = static_cast<uint64_t>(g.live_edges);
  const uint64_t budget = kOverlapSplitAllowance + kOverlapSplitPerEdgePair * start_edges * start_edges;
  uint64_t pairs = 0;
  for (size_t xi = 0; xi < g.regions.size(); ++xi) {
    OverlapRegion* x = g.regions[xi];
    BezCheckAbort();
    for (size_t yi = xi; yi < g.regions.size(); ++yi) {
      OverlapRegion* y = g.regions[yi];
      if (x->first == nullptr || y->first == nullptr || !BezBoxesMeet(x->bounds, y->bounds)) {
        continue;
      }
      // Walks stop at the first edge already visited by the same walk, so edges split off
      // during the walk are visited too and removed edges are stepped over.
      const uint32_t outer = ++outer_walk;
      for (OverlapEdge* a = x->first; a->outer_stamp != outer; a = a->next) {
        a->outer_stamp = outer;
        const uint32_t inner = ++inner_walk;
        for (OverlapEdge* b = y->first; b->inner_stamp != inner; b = b->next) {
          b->inner_stamp = inner;
          if (b == a || b->removed) continue;
          if (++pairs > budget) BezRaise(kBezErrTooComplex);
          for (int n = 0; n < kOverlapMaxSplitsPerPair && OverlapSplitEdges(a, &b); ++n) {
          }
        }
      }
    }
  }
}

// Drops the edges that begin and end at one vertex with their controls within the snapping
// distance of it: a zero-length segment of the input, or a piece that snapping shrank to a
// tiny loop. Such an edge has no direction to rank at its vertex; a trace that took it turned
// back along it for ever.
void OverlapDropPointEdges() {
  for (OverlapRegion* r : Graph().regions) {
    OverlapEdge* e = r->first;
    if (e == nullptr) continue;
    OverlapEdge* const last = e->previous;
    for (bool done = false; !done;) {
      done = e == last;
      OverlapEdge* const next = e->next;
      const BezCurve& k = e->curve;
      if (k.p0 == k.p3 && Near3Eps(k.p1, k.p0) && Near3Eps(k.p2, k.p0) && next != e &&
          next->next != e) {
        RemoveEdge(e);
      }
      e = next;
    }
  }
}

// Edges that came to end on one point through splits of other pairs may not have met in a
// pair test; every vertex ring is completed from the exact end points.
void OverlapCompleteVertexRings() {
  thread_local std::vector<OverlapEdge*> live;
  live.clear();
  for (OverlapRegion* r : Graph().regions) {
    OverlapEdge* e = r->first;
    if (e == nullptr) continue;
    do {
      live.push_back(e);
      e = e->next;
    } while (e != r->first);
  }
  auto before = [](const OverlapEdge* a, const OverlapEdge* b) {
    return a->curve.p3.x < b->curve.p3.x ||
           (a->curve.p3.x == b->curve.p3.x && a->curve.p3.y < b->curve.p3.y);
  };
  std::sort(live.begin(), live.end(), before);
  for (size_t i = 1; i < live.size(); ++i) {
    if (live[i]->curve.p3 == live[i - 1]->curve.p3) JoinRings(live[i - 1], live[i]);
  }
}

// Whether a closed contour encloses no area at all: a spike that runs out and back along
// itself. Such a contour changes no winding number off its own line, so the fill is the same
// without it; lying on another contour's edge it would only make doubled edges that no side
// test can tell apart. A flattening with almost no area picks the candidates; the hollow test
// (probes on both sides of every segment) decides.
bool EnclosesNothing(const BezContour* c) {
  double twice_area = 0.0;
  BezPoint previous = c->first->end;
  BezPoint a = previous;
  for (const BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
    const BezCurve k = BezSegmentCurveFrom(previous, s);
    for (int i = 1; i <= 8; ++i) {
      const BezPoint b = BezCurvePointAt(k, i / 8.0);
      twice_area += a.x * b.y - b.x * a.y;
      a = b;
    }
  }
  const BezBox& box = c->bounds;
  const double reach = (box.max_x - box.min_x) + (box.max_y - box.min_y);
  if (std::fabs(twice_area) > 2.0 * kBezEpsilon * reach) return false;
  return BezContourIsHollow(c, kBezEpsilon);
}

void BuildGraph(BezPath* path) {
  BezEngine().overlap_graph = new OverlapGraph;
  BezRegisterScratchRelease(&OverlapRelease);
  size_t contours = 0;
  size_t segments = 0;
  for (const BezContour* c = path->first; c != nullptr; c = c->next) {
    ++contours;
    segments += static_cast<size_t>(std::max(c->segment_count, 0));
  }
  Graph().regions.reserve(contours);
  Graph().edges.reserve(segments);
  OverlapRegion* last = nullptr;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->segment_count < 2 || c->last->end != c->first->end) continue;
    if (EnclosesNothing(c)) continue;
    OverlapRegion* region = new OverlapRegion{c->bounds, nullptr, nullptr, nullptr, false};
    Graph().regions.push_back(region);
    OverlapEdge* previous_edge = nullptr;
    BezPoint previous = c->first->end;
    for (BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      OverlapEdge* e = NewEdge(region, BezSegmentCurveFrom(previous, s));
      if (previous_edge == nullptr) {
        region->first = e;
      } else {
        previous_edge->next = e;
        e->previous = previous_edge;
      }
      previous_edge = e;
    }
    previous_edge->next = region->first;
    region->first->previous = previous_edge;
    region->previous = last;
    if (last != nullptr) last->next = region;
    last = region;
  }
  if (!Graph().regions.empty()) {
    Graph().first = Graph().regions.front();
    Graph().first->previous = last;
    last->next = Graph().first;
  }
}

BezPath* ReferenceOutline() {
  BezPath* q = BezPathNew();
  for (OverlapRegion* r : Graph().regions) {
    OverlapEdge* e = r->first;
    if (e == nullptr) continue;
    BezPathMoveTo(q, e->curve.p0.x, e->curve.p0.y);
    do {
      BezPathCurveTo(q, e->curve.p1.x, e->curve.p1.y, e->curve.p2.x, e->curve.p2.y, e->curve.p3.x,
                     e->curve.p3.y);
      e = e->next;
    } while (e != r->first);
  }
  return q;
}

bool EdgesCoincide(const OverlapEdge* a, const OverlapEdge* b) {
  BezCurve ka = a->curve;
  BezCurve kb = b->curve;
  BezCurveStraighten(&ka);
  BezCurveStraighten(&kb);
  return BezCurvesCoincide(ka, kb);
}

bool SidesDiffer(const OverlapEdge* e, const BezPathIndex& q, int rule, double d, bool* probed) {
  BezCurve k = e->curve;
  BezPoint left;
  BezPoint right;
  *probed = BezCurveProbePoints(&k, &left, &right, 0.5, d);
  if (!*probed) return true;
  return FillRuleTest(rule, q.Winding(left)) != FillRuleTest(rule, q.Winding(right));
}

// Probe distance of the second classification probe; where another edge comes nearer to an
// edge's middle than twice this, the edge has a close neighbour.
constexpr double kFarProbe = 10.0 * kBezEpsilon;
// Below this clearance the leaf polygons of the winding count are no longer fine enough to
// tell the two sides of an edge apart.
constexpr double kLeastClearance = 2e-5;

// The point of the curve at t = 0.5 and the unit vector to the right of its direction there.
// False when the curve has no direction.
bool MiddleAndRightNormal(const BezCurve& curve, BezPoint* middle, BezPoint* right_normal) {
  BezCurve k = curve;
  BezCurveStraighten(&k);
  BezCurve first;
  BezCurve second;
  BezierSplitDouble(0.5, k, &first, &second);
  *middle = second.p0;
  BezPoint dir = BezVecAdd(BezVecSub(first.p3, first.p2), BezVecSub(second.p1, second.p0));
  if (BezVecNormalize(dir) == 0.0) {
    dir = BezVecSub(k.p3, k.p0);
    if (BezVecNormalize(dir) == 0.0) return false;
  }
  *right_normal = {dir.y, -dir.x};
  return true;
}

BezPoint Offset(BezPoint p, BezPoint unit, double d) {
  return {p.x + unit.x * d, p.y + unit.y * d};
}

// Distance from p to the nearest edge other than e and its exact duplicates, looked for up to
// `reach` (answered when nothing is nearer).
double Clearance(const OverlapEdge* e, BezPoint p, double reach) {
  double best = reach;
  for (OverlapRegion* r : Graph().regions) {
    const OverlapEdge* d = r->first;
    // Snapping moves points by less than three tolerances beyond the region's first bounds.
    if (d == nullptr || BezBoxBeyond(p, r->bounds, best + 3.0 * kBezEpsilon)) continue;
    do {
      if (d != e && !BezBoxBeyond(p, d->bounds, best) && !EdgesCoincide(e, d)) {
        best = BezCurveDistance(d->curve, p, best);
      }
      d = d->next;
    } while (d != r->first);
  }
  return best;
}

// Classification of one edge: whether exactly one of its sides is inside. An edge with no
// other edge near its middle is probed at half a tolerance and, when that is not decisive, at
// ten. Next to a nearly parallel edge those probes would reach across it, so there the probes
// stay within half the distance to the nearest other edge and the winding is counted exactly.
// Edges so close that neither works are probed the plain way, and the graph is marked so
// that the result is checked against the reference outline.
bool EdgeBoundsFill(const OverlapEdge* e, const BezPathIndex& q, int rule) {
  BezPoint middle;
  BezPoint normal;
  if (!MiddleAndRightNormal(e->curve, &middle, &normal)) return true;
  const double clearance = Clearance(e, middle, 2.0 * kFarProbe);
  if (clearance < 2.0 * kFarProbe) Graph().close_edges = true;
  if (clearance < kLeastClearance || clearance >= 2.0 * kFarProbe) {
    bool probed = false;
    return SidesDiffer(e, q, rule, 0.0, &probed) || SidesDiffer(e, q, rule, kFarProbe, &probed);
  }
  const double d = clearance / 2.0;
  const BezPoint right = Offset(middle, normal, d);
  const BezPoint left = Offset(middle, normal, -d);
  return FillRuleTest(rule, q.WindingExact(left)) != FillRuleTest(rule, q.WindingExact(right));
}

// A contour that no other edge crosses or touches (nothing on it was split, moved or joined)
// has the same inside on each side all along, so all its edges share one classification. Three
// edges spread along it decide; when they disagree (a crossing was missed), every edge is
// classified on its own. Answers whether the region was classified.
bool ClassifyUntouchedRegion(OverlapRegion* r, const BezPathIndex& q, int rule) {
  if (r->touched) return false;
  thread_local std::vector<OverlapEdge*> edges;
  edges.clear();
  OverlapEdge* e = r->first;
  do {
    edges.push_back(e);
    e = e->next;
  } while (e != r->first);
  const size_t n = edges.size();
  const bool bounds = EdgeBoundsFill(edges[0], q, rule);
  for (const size_t i : {n / 3, 2 * n / 3}) {
    if (i != 0 && EdgeBoundsFill(edges[i], q, rule) != bounds) return false;
  }
  if (!bounds) {
    for (OverlapEdge* x : edges) x->flags |= kOverlapExcluded;
  }
  return true;
}

void OverlapClassifyEdges(int rule, const BezPathIndex& q) {
  for (OverlapRegion* r : Graph().regions) {
    OverlapEdge* e = r->first;
    if (e == nullptr || ClassifyUntouchedRegion(r, q, rule)) continue;
    do {
      if (!(e->flags & kOverlapExcluded) && !EdgeBoundsFill(e, q, rule)) {
        e->flags |= kOverlapExcluded;
      }
      if (!(e->flags & kOverlapExcluded)) {
        for (OverlapEdge* d = e->vertex_ring; d != e; d = d->vertex_ring) {
          if (d->flags & kOverlapExcluded) continue;
          if (EdgesCoincide(e, d)) d->flags |= kOverlapExcluded;
          if (!(d->next->flags & kOverlapExcluded) && d->next != e && EdgesCoincide(e, d->next)) {
            d->next->flags |= kOverlapExcluded;
          }
        }
      }
      e = e->next;
    } while (e != r->first);
  }
}

struct Step {
  OverlapEdge* edge;
  bool forward;
};

Step OverlapNextEdge(int preference, Step current) {
  OverlapEdge* e = current.edge;
  const Step fallback = current.forward ? Step{e->next, true} : Step{e->previous, false};
  if (e->flags & kOverlapExcluded) return fallback;
  OverlapEdge* owner = current.forward ? e : e->previous;  // the edge ending at the vertex
  // Alone at its vertex, the edge can only go on along its own contour.
  if (owner->vertex_ring == owner) return fallback;
  const BezPoint vertex = owner->curve.p3;
  thread_local std::vector<Step> candidates;
  candidates.clear();
  if (!(fallback.edge->flags & kOverlapExcluded)) candidates.push_back(fallback);
  for (OverlapEdge* q = owner->vertex_ring; q != owner; q = q->vertex_ring) {
    if (!(q->flags & kOverlapExcluded)) candidates.push_back({q, false});
    if (!(q->next->flags & kOverlapExcluded)) candidates.push_back({q->next, true});
  }
  if (candidates.empty()) return fallback;
  if (candidates.size() == 1 && candidates[0].edge == fallback.edge &&
      candidates[0].forward == fallback.forward) {
    return fallback;
  }
  thread_local std::vector<BezCurve> curves;
  curves.clear();
  for (const Step& c : candidates) {
    curves.push_back(c.forward ? BezCurveReversed(c.edge->curve) : c.edge->curve);
  }
  const BezCurve incoming = current.forward ? e->curve : BezCurveReversed(e->curve);
  const int chosen = BezChooseTurn(incoming, static_cast<int>(curves.size()), curves.data(), vertex,
                                   preference == 1);
  if (chosen == kBezNoTurn) return fallback;
  const Step pick = candidates[static_cast<size_t>(chosen)];
  if (pick.edge->flags & kOverlapExcluded) return fallback;
  return pick;
}

// Appends one trace starting at e; false (after raising 8202) when it ran away.
bool TraceFrom(BezPath* r, OverlapEdge* e, int pass) {
  const uint32_t start_mark = pass == 1 ? kOverlapMark1 : kOverlapMark2;
  const uint32_t forward_mark = start_mark;
  const uint32_t backward_mark = pass == 1 ? kOverlapMark2 : kOverlapMark1;
  const int preference = pass == 1 ? 1 : 0;
  e->flags |= start_mark;
  BezPathMoveTo(r, e->curve.p0.x, e->curve.p0.y);
  BezPathCurveTo(r, e->curve.p1.x, e->curve.p1.y, e->curve.p2.x, e->curve.p2.y, e->curve.p3.x,
                 e->curve.p3.y);
  Step current{e, true};
  int steps = 0;
  for (;;) {
    const Step next = OverlapNextEdge(preference, current);
    if (next.edge == e || (next.edge->flags & kOverlapExcluded)) return true;
    if (++steps > Graph().live_edges) {
      BezRaise(kBezErrTooComplex);
      return false;
    }
    const BezCurve& k = next.edge->curve;
    if (next.forward) {
      BezPathCurveTo(r, k.p1.x, k.p1.y, k.p2.x, k.p2.y, k.p3.x, k.p3.y);
      next.edge->flags |= forward_mark;
    } else {
      BezPathCurveTo(r, k.p2.x, k.p2.y, k.p1.x, k.p1.y, k.p0.x, k.p0.y);
      next.edge->flags |= backward_mark;
    }
    current = next;
  }
}

bool OverlapTrace(BezPath* r) {
  for (OverlapRegion* region : Graph().regions) {
    OverlapEdge* e = region->first;
    if (e == nullptr) continue;
    BezCheckAbort();
    do {
      if (!(e->flags & (kOverlapMark1 | kOverlapExcluded)) && !TraceFrom(r, e, 1)) return false;
      if (!(e->flags & (kOverlapMark2 | kOverlapExcluded)) && !TraceFrom(r, e, 2)) return false;
      e = e->next;
    } while (e != region->first);
  }
  return true;
}

void UnlinkContour(BezPath* path, BezContour* contour) {
  BezContour** link = &path->first;
  while (*link != nullptr && *link != contour) link = &(*link)->next;
  if (*link == nullptr) return;
  *link = contour->next;
  contour->next = nullptr;
  --path->contour_count;
}

void RemoveAndFree(BezPath* path, BezContour* contour) {
  UnlinkContour(path, contour);
  BezContourFree(contour);
}

void TidyTraces(BezPath* r) {
  thread_local std::vector<BezContour*> contours;
  contours.clear();
  for (BezContour* c = r->first; c != nullptr; c = c->next) contours.push_back(c);
  for (BezContour* c : contours) {
    if (!BezContourIsClosed(c)) RemoveAndFree(r, c);
  }
  contours.clear();
  for (BezContour* c = r->first; c != nullptr; c = c->next) contours.push_back(c);
  // Both passes trace a contour that meets no other edge the same way, so traces often come
  // in identical pairs; the second of a pair takes the first's orientation.
  thread_local std::vector<int> orientations;
  orientations.resize(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    orientations[i] = i > 0 && BezContoursIdentical(contours[i], contours[i - 1])
                          ? orientations[i - 1]
                          : BezContourOrientation(contours[i]);
  }
  for (size_t i = 0; i < contours.size(); ++i) {
    BezContour* c = contours[i];
    if (orientations[i] == kBezCounterclockwise) {
      BezContourReverse(c);
    } else if (orientations[i] == kBezUndetermined) {
      RemoveAndFree(r, c);
    }
  }
}

// Samples the contour's interior (on the right of each segment) in two distances; calls
// `sample(w)` with the winding against q of every stable sample until it answers false.
template <class Sample>
void SampleInterior(const BezContour* contour, const BezPathIndex& q, Sample sample) {
  BezPoint previous = contour->first->end;
  for (const BezSegment* s = contour->first->next; s != nullptr; previous = s->end, s = s->next) {
    const BezCurve k = BezSegmentCurveFrom(previous, s);
    BezCurve probe = k;
    BezPoint left;
    BezPoint right;
    if (!BezCurveProbePoints(&probe, &left, &right, 0.5, 2.0 * kBezEpsilon)) continue;
    if (BezContourWinding(contour, right.x, right.y) != 1) continue;
    const int w = q.Winding(right);
    sample(w, false);
    probe = k;
    if (!BezCurveProbePoints(&probe, &left, &right, 0.5, 10.0 * kBezEpsilon)) continue;
    if (BezContourWinding(contour, right.x, right.y) != 1) continue;
    if (q.Winding(right) != w) continue;
    if (!sample(w, true)) return;
  }
}

struct TreeContext {
  BezPath* r;
  const BezPathIndex& q;
  int rule;
  int mode;
  int32_t counter;
};

void AssignLevel(TreeContext& ctx, ContourNode* first, bool parent_filled, int32_t parent_group) {
  for (ContourNode* n = first; n != nullptr; n = n->next_sibling) {
    bool f = FillRuleTest(ctx.rule, n->winding);
    if (ctx.mode == 0 && n->touching && f != parent_filled &&
        ContourInsideMixed(n->contour, ctx.q, ctx.rule)) {
      f = parent_filled;
    }
    if ((ctx.mode == 1 && n->touching) || f == parent_filled) {
      RemoveAndFree(ctx.r, n->contour);
      n->contour = nullptr;
      AssignLevel(ctx, n->first_child, parent_filled, parent_group);
    } else if (f) {
      n->contour->group = ++ctx.counter;
      AssignLevel(ctx, n->first_child, true, n->contour->group);
    } else {
      BezContourReverse(n->contour);
      n->contour->group = parent_group;
      AssignLevel(ctx, n->first_child, false, parent_group);
    }
  }
}

const ContourTreeRules& OverlapTreeRules() {
  static const ContourTreeRules rules{&BezContourRelationQuick, false, true, true};
  return rules;
}

void OverlapTreeBuildAndAssign(BezPath* r, const BezPathIndex& q, int rule, int mode) {
  FreeTree();
  ContourNode* root = ContourNodeNew(nullptr);
  BezEngine().overlap_tree = root;
  const BezContour* previous = nullptr;
  int16_t previous_winding = 0;
  for (BezContour* c = r->first; c != nullptr; previous = c, c = c->next) {
    ContourNode* node = ContourNodeNew(c);
    // The second of two identical traces has the first's sample winding.
    node->winding = previous != nullptr && BezContoursIdentical(c, previous)
                        ? previous_winding
                        : static_cast<int16_t>(ContourSampleWinding(c, q));
    previous_winding = node->winding;
    if (!ContourTreeInsertWith(OverlapTreeRules(),
                               root->first_child != nullptr ? root->first_child : root, node)) {
      ContourTreeFree(node);
    }
  }
  TreeContext ctx{r, q, rule, mode, 0};
  AssignLevel(ctx, root->first_child, false, 0);
  FreeTree();
}

void SortByGroup(BezPath* r) {
  thread_local std::vector<BezContour*> contours;
  contours.clear();
  for (BezContour* c = r->first; c != nullptr; c = c->next) contours.push_back(c);
  std::stable_sort(contours.begin(), contours.end(),
                   [](const BezContour* a, const BezContour* b) { return a->group < b->group; });
  BezContour* next = nullptr;
  for (auto it = contours.rbegin(); it != contours.rend(); ++it) {
    (*it)->next = next;
    next = *it;
  }
  r->first = next;
}

// Points farther than this from every edge of the reference outline and of the result must
// be inside both or outside both; nearer ones may differ by the snapping of ends.
constexpr double kCheckMargin = 5.0 * kBezEpsilon;

// One place the final check samples: the middle of a segment and the unit normal there, taken
// with whichever sign leaves the normal's x without a sign bit. The check samples both sides,
// and middle + normal * (side * d) is bit for bit the same point whichever sign the normal
// carries (a product's sign never changes its magnitude), so two segments with the same middle
// and opposite normals (a segment of the result running along a piece of the reference, either
// way round) are sampled at the same points.
struct CheckSite {
  uint64_t key[4];
  BezPoint middle;
  BezPoint normal;
};

bool SiteBefore(const CheckSite& a, const CheckSite& b) {
  return std::lexicographical_compare(std::begin(a.key), std::end(a.key), std::begin(b.key),
                                      std::end(b.key));
}

bool SameSite(const CheckSite& a, const CheckSite& b) {
  return std::equal(std::begin(a.key), std::end(a.key), std::begin(b.key));
}

// Whether the result fills what the reference outline fills under the rule, without contours
// that overlap, sampled on both sides of the middle of every segment of both paths at the
// first of a few distances that is clear of all edges. The answer depends only on the set of
// points sampled, so each distinct site is sampled once.
bool ResultMatchesReference(const BezPath* r, const BezPath* q, const BezPathIndex& q_index,
                            int rule) {
  static constexpr double kDistances[] = {10.0 * kBezEpsilon, 0.1, 0.5, 2.0};
  BezPathIndex r_index(r, kCheckMargin);
  // Most segments of the result are pieces of the reference taken the same way round; where
  // the reference comes near nothing, they do not either.
  r_index.MarkCurvesOf(q_index);
  thread_local std::vector<CheckSite> sites;
  sites.clear();
  for (const BezPath* path : {q, r}) {
    for (const BezContour* c = path->first; c != nullptr; c = c->next) {
      if (c->first == nullptr) continue;
      BezPoint previous = c->first->end;
      for (const BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
        CheckSite site;
        if (!MiddleAndRightNormal(BezSegmentCurveFrom(previous, s), &site.middle, &site.normal)) {
          continue;
        }
        if (std::signbit(site.normal.x)) site.normal = {-site.normal.x, -site.normal.y};
        site.key[0] = std::bit_cast<uint64_t>(site.middle.x);
        site.key[1] = std::bit_cast<uint64_t>(site.middle.y);
        site.key[2] = std::bit_cast<uint64_t>(site.normal.x);
        site.key[3] = std::bit_cast<uint64_t>(site.normal.y);
        sites.push_back(site);
      }
    }
  }
  std::sort(sites.begin(), sites.end(), SiteBefore);
  sites.erase(std::unique(sites.begin(), sites.end(), SameSite), sites.end());
  for (const CheckSite& site : sites) {
    for (double side : {1.0, -1.0}) {
      for (double d : kDistances) {
        const BezPoint p = Offset(site.middle, site.normal, side * d);
        if (q_index.ComesWithin(p, kCheckMargin) || r_index.ComesWithinUnmarked(p, kCheckMargin)) {
          continue;
        }
        // Contours of the result neither overlap nor cross: they wind 0 or 1 times.
        const int w = r_index.WindingExact(p);
        const bool filled = FillRuleTest(rule, q_index.WindingExact(p));
        if ((w != 0 && w != 1) || filled != (w == 1)) {
          return false;
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool FillRuleTest(int rule, int winding) {
  switch (rule) {
    case kFillNonZero:
      return winding != 0;
    case kFillPositive:
      return winding > 0;
    case kFillOverlapped:
      return winding >= 2 || winding <= -2;
    default:
      return (winding % 2) != 0;
  }
}

void OverlapRelease() {
  FreeGraph();
  FreeTree();
}

int ContourSampleWinding(const BezContour* contour, const BezPathIndex& q) {
  int last = 0;
  int answer = 0;
  bool stable = false;
  SampleInterior(contour, q, [&](int w, bool is_stable) {
    last = w;
    if (is_stable) {
      answer = w;
      stable = true;
      return false;
    }
    return true;
  });
  return stable ? answer : last;
}

bool ContourInsideMixed(const BezContour* contour, const BezPathIndex& q, int rule) {
  bool seen_inside = false;
  bool seen_outside = false;
  SampleInterior(contour, q, [&](int w, bool is_stable) {
    if (!is_stable) return true;
    (FillRuleTest(rule, w) ? seen_inside : seen_outside) = true;
    return !(seen_inside && seen_outside);
  });
  return seen_inside && seen_outside;
}

namespace {

// One run of the method. A result that does not fill what the input fills is freed and
// reported through *wrong instead of being returned.
BezPath* ResolveOnce(BezPath* path, int rule, int mode, bool* wrong) {
  OverlapRelease();
  BuildGraph(path);
  if (Graph().regions.empty()) {
    OverlapRelease();
    return nullptr;
  }
  OverlapSplitAll();
  OverlapDropPointEdges();
  OverlapCompleteVertexRings();
  BezPath* q = ReferenceOutline();
  const BezPathIndex q_index(q, kCheckMargin);
  OverlapClassifyEdges(rule, q_index);
  BezPath* r = BezPathNew();
  r->non_zero = path->non_zero;
  if (!OverlapTrace(r)) {
    // Reached only when no failure frame caught the failure.
    OverlapRelease();
    BezPathFree(r);
    BezPathFree(q);
    return nullptr;
  }
  TidyTraces(r);
  const bool close_edges = Graph().close_edges;
  FreeGraph();
  OverlapTreeBuildAndAssign(r, q_index, rule, mode);
  SortByGroup(r);
  BezPathComputeBounds(r);
  // Nearly parallel edges closer than the tolerances of splitting and classification can
  // leave a wrong outline; such a result is refused rather than returned. Mode 1 drops
  // touching contours on purpose, so only mode 0 must fill exactly what the input fills.
  if (mode == 0 && close_edges && !ResultMatchesReference(r, q, q_index, rule)) {
    BezPathFree(r);
    BezPathFree(q);
    *wrong = true;
    return nullptr;
  }
  BezPathFree(q);
  return r;
}

// Appends the contours of `from` to `to`, every coordinate passed through `map`.
template <class Map>
void AppendMapped(BezPath* to, BezPath* from, Map map) {
  BezWalkCallbacks cb;
  cb.move_to = [&](double x, double y) { BezPathMoveTo(to, map(x), map(y)); };
  cb.line_to = [&](double x, double y) { BezPathLineTo(to, map(x), map(y)); };
  cb.curve_to = [&](double a, double b, double c, double d, double e, double f) {
    BezPathCurveTo(to, map(a), map(b), map(c), map(d), map(e), map(f));
  };
  cb.close_path = [&] { BezPathClosePath(to); };
  BezPathWalk(from, cb);
}

// A copy of the path with every point rounded to the grid.
BezPath* RoundedCopy(BezPath* path, double grid) {
  BezPath* copy = BezPathNew();
  copy->non_zero = path->non_zero;
  AppendMapped(copy, path, [grid](double v) { return std::round(v / grid) * grid; });
  return copy;
}

}  // namespace

BezPath* OverlapResolve(BezPath* path, int rule, int mode) {
  if (!BezPathCheck(path)) return nullptr;
  bool wrong = false;
  BezPath* r = ResolveOnce(path, rule, mode, &wrong);
  // Edges nearly parallel and closer than the tolerances of splitting and classification
  // left a wrong outline. On the outline rounded to a grid coarser than those tolerances,
  // ends that lay a hair apart coincide or lie clear of each other; the result then differs
  // from the input by at most half the grid.
  for (double grid : kOverlapRetryGrids) {
    if (!wrong) return r;
    BezPath* rounded = RoundedCopy(path, grid);
    wrong = false;
    try {
      r = ResolveOnce(rounded, rule, mode, &wrong);
    } catch (...) {
      BezPathFree(rounded);
      throw;
    }
    BezPathFree(rounded);
  }
  if (wrong) {
    BezRaise(kBezErrTooComplex);
    return nullptr;
  }
  return r;
}

BezPath* BezPathRemoveOverlap(BezPath* path, int mode) {
  if (!BezPathCheck(path)) return nullptr;
  return OverlapResolve(path, path->non_zero == 1 ? kFillNonZero : kFillEvenOdd, mode);
}

BezPath* OverlapInnerBoundaries(BezPath* path) { return OverlapResolve(path, kFillOverlapped, 0); }

BezPath* OverlapSubtract(BezPath* path, int rule, BezPath* cutter, int cutter_rule) {
  BezPath* kept = OverlapResolve(path, rule, 0);
  if (kept == nullptr) return nullptr;
  BezPath* cut = OverlapResolve(cutter, cutter_rule, 0);
  if (cut == nullptr) return kept;
  // Both outlines cleaned have their filled contours clockwise (winding 1 inside) and holes
  // counterclockwise; turned round, the cutter winds -1 inside, so the part of the outline it
  // covers winds 0 and what is left winds 1.
  for (BezContour* c = cut->first; c != nullptr; c = c->next) BezContourReverse(c);
  BezPath* both = BezPathNew();
  for (BezPath* part : {kept, cut}) AppendMapped(both, part, [](double v) { return v; });
  BezPathFree(kept);
  BezPathFree(cut);
  BezPath* r = OverlapResolve(both, kFillPositive, 0);
  BezPathFree(both);
  return r;
}
