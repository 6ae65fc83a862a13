// Interpolation of untouched points: after some nodes were given new positions, the other
// nodes of their paths follow, coordinate by coordinate, in the way TrueType interpolates
// untouched points between touched ones.
#include <algorithm>
#include <vector>

#include "fontlib/outline/contour.h"

namespace fontlib {

namespace {

// A touched node in the one master being moved, as the two ends of its displacement.
struct Anchor {
  SHORTPOINT old;   // the touched node's point 0 before the move
  SHORTPOINT now;   // its new position
};

int32_t Coord(const SHORTPOINT& p, int axis) { return axis == 0 ? p.x : p.y; }

// One coordinate of a point between touched points a and b.
int32_t InterpolateCoordinate(const SHORTPOINT& p, const Anchor& a, const Anchor& b, int axis) {
  // With a going from 100 to 120 and b from 200 to 260, a point at 150 lands halfway, at 190.
  const int32_t c = Coord(p, axis), oa = Coord(a.old, axis), ob = Coord(b.old, axis);
  const int32_t na = Coord(a.now, axis), nb = Coord(b.now, axis);
  const bool between = (oa <= c && c <= ob) || (ob <= c && c <= oa);
  // Outside the two anchors a point shifts with the nearer one: in the example above 250 becomes
  // 310 and 50 becomes 70. Anchors with equal old coordinates use a's shift.
  if (!between) {
    const bool beyondB = oa < ob ? c > ob : c < ob;
    const Anchor& side = oa != ob && beyondB ? b : a;
    return c + Coord(side.now, axis) - Coord(side.old, axis);
  }
  double t;
  if (oa != ob) {
    t = static_cast<double>(c - oa) / (ob - oa);
  } else {
    // Both anchors and the point share this coordinate, so the place between them is measured
    // along the other axis. For anchors at (100, 0) and (100, 200), a point at (100, 50) takes a
    // quarter of the change in x.
    const int other = 1 - axis;
    const int32_t po = Coord(p, other), oao = Coord(a.old, other), obo = Coord(b.old, other);
    t = oao == obo ? 0.0 : static_cast<double>(po - oao) / (obo - oao);
    t = std::clamp(t, 0.0, 1.0);
  }
  return RoundToInt(na + (nb - na) * t);
}

}  // namespace

// Old positions come from the reference throughout, which must be a separate outline: anchors are
// read after earlier ranges have been written.
void CONTOUR::InterpolateUntouched(const TOUCHED_POINT* entries, int32_t count, int32_t master,
                                   const CONTOUR* reference) {
  if (entries == nullptr || count <= 0 || reference == nullptr) return;
  if (master < 0 || master >= masters || reference->masters != masters ||
      reference->nodeCount != nodeCount) {
    return;
  }
  std::vector<TOUCHED_POINT> touched;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].node >= 0 && entries[i].node < nodeCount) touched.push_back(entries[i]);
  }
  if (touched.empty()) return;
  // The stable order keeps repeated entries for a node as given, so the last of them wins in the
  // final loop.
  std::stable_sort(touched.begin(), touched.end(),
                   [](const TOUCHED_POINT& a, const TOUCHED_POINT& b) { return a.node < b.node; });

  auto anchorOf = [&](const TOUCHED_POINT& e) {
    return Anchor{reference->OnPoint(reference->GetNode(e.node), master), e.position};
  };
  auto moveRange = [&](int32_t first, int32_t last, const SHORTPOINT& delta) {
    for (int32_t i = first; i <= last; ++i) {
      const NODE* from = reference->GetNode(i);
      NODE* to = GetNode(i);
      for (int p = 0; p < from->PointCount(); ++p) {
        to->SetPoint(masters, from->Point(masters, master, p).Sum(delta), master, p);
      }
    }
  };
  auto interpolateRange = [&](int32_t first, int32_t last, const Anchor& a, const Anchor& b) {
    for (int32_t i = first; i <= last; ++i) {
      const NODE* from = reference->GetNode(i);
      NODE* to = GetNode(i);
      for (int p = 0; p < from->PointCount(); ++p) {
        SHORTPOINT old = from->Point(masters, master, p);
        to->SetPoint(masters, SHORTPOINT(InterpolateCoordinate(old, a, b, 0), InterpolateCoordinate(old, a, b, 1)),
                     master, p);
      }
    }
  };

  // A single touched node shifts the whole outline, not just its own path.
  if (touched.size() == 1) {
    const Anchor a = anchorOf(touched[0]);
    moveRange(0, nodeCount - 1, a.now.Difference(a.old));
  } else {
    // Each round takes the touched nodes of one path, k to end; paths without one are skipped.
    size_t k = 0;
    while (k < touched.size()) {
      const int32_t s = GetContourStart(touched[k].node), e = GetContourEnd(touched[k].node);
      size_t end = k;
      while (end + 1 < touched.size() && touched[end + 1].node <= e) ++end;
      if (end == k) {
        const Anchor a = anchorOf(touched[k]);
        moveRange(s, e, a.now.Difference(a.old));
      } else {
        const Anchor first = anchorOf(touched[k]), last = anchorOf(touched[end]);
        // The path is closed, so the nodes before the first touched one and after the last lie
        // between those two. With nodes 0 to 9 and 2 and 6 touched, 0 to 2 and 7 to 9 go here, 3
        // to 6 in the loop below.
        interpolateRange(s, touched[k].node, last, first);
        interpolateRange(touched[end].node + 1, e, last, first);
        for (size_t j = k; j < end; ++j) {
          // The range takes in the next touched node itself, because its handles belong to the
          // segment that ends there.
          interpolateRange(touched[j].node + 1, touched[j + 1].node, anchorOf(touched[j]), anchorOf(touched[j + 1]));
        }
      }
      k = end + 1;
    }
  }
  // Has to come last: the ranges above also wrote point 0 of the touched nodes.
  for (const TOUCHED_POINT& t : touched) GetNode(t.node)->SetPoint(masters, t.position, master, 0);
}

}  // namespace fontlib
