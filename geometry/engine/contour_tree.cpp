/*
 * Sorts a path's contours into a tree by which lies inside which, then sets their directions so
 * that they alternate with nesting depth. ContourDirectionNormalise runs the steps in order: turn
 * the contours one way, build the tree, reverse those at even depth, free the tree. Insert grows
 * the tree one contour at a time, asking a relation function at each node and measuring lengths
 * when two contours cross. The nodes only point at the path's contours, and the tree under
 * construction hangs in the engine state, which holds one at a time.
 */
#include "geometry/engine/contour_tree.h"

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_intersect.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_relation.h"
#include "geometry/engine/bez_winding.h"
#include "geometry/engine/engine_state.h"

namespace {

// The parent must have no child yet: its first_child is overwritten, and a former child would be
// lost. The node's own children stay with it.
void AttachChild(ContourNode* parent, ContourNode* node) {
  parent->first_child = node;
  node->parent = parent;
  node->previous_sibling = nullptr;
  node->next_sibling = nullptr;
}

// The sibling must be the last of its chain, since whatever followed it would be cut off.
void AttachAfter(ContourNode* sibling, ContourNode* node) {
  sibling->next_sibling = node;
  node->previous_sibling = sibling;
  node->next_sibling = nullptr;
  node->parent = sibling->parent;
}

// Clears only the node's own links; the caller must mend those of its neighbours. The first_child
// link stays, so a whole subtree moves with its node.
void Unlink(ContourNode* node) {
  node->parent = nullptr;
  node->previous_sibling = nullptr;
  node->next_sibling = nullptr;
}

// Restructurings nested deeper than this treat "inside" answers as "beside": relations of
// nearly coincident contours need not be symmetric, and two contours that each claim to lie
// inside the other would otherwise swap places forever.
constexpr int kMaxRestructureDepth = 16;

bool Insert(const ContourTreeRules& rules, ContourNode* n, ContourNode* x, int depth);

// Inserts and frees the node when the rules leave it out.
void InsertOrFree(const ContourTreeRules& rules, ContourNode* start, ContourNode* node, int depth) {
  if (!Insert(rules, start, node, depth)) ContourTreeFree(node);
}

}  // namespace

const ContourTreeRules& ContourTreeDirectionRules() {
  static const ContourTreeRules rules{&BezContourRelationFull, true, false, false};
  return rules;
}

ContourNode* ContourNodeNew(BezContour* contour) {
  ContourNode* node = new ContourNode{};
  node->contour = contour;
  return node;
}

bool ContourTreeInsertWith(const ContourTreeRules& rules, ContourNode* n, ContourNode* x) {
  return Insert(rules, n, x, 0);
}

namespace {

// Walks from n to a free place for x: down when n holds x, sideways when they lie apart, and round
// n when x holds it. False means x was left out as crossing and still belongs to the caller.
bool Insert(const ContourTreeRules& rules, ContourNode* n, ContourNode* x, int depth) {
  for (;;) {
    // A node without a contour is the root, which holds everything.
    int r = n->contour == nullptr ? kBezBInsideA : rules.relation(n->contour, x->contour);
    if (r == kBezCrossing) {
      if (rules.crossing_tie_break) {
        const bool c = ContourMostlyInside(n->contour, x->contour);
        const bool d = ContourMostlyInside(x->contour, n->contour);
        // One contour goes inside the other only when exactly one claim holds; if both or neither
        // do, they stay side by side.
        r = (c && !d) ? kBezAInsideB : ((d && !c) ? kBezBInsideA : kBezUnrelated);
      } else if (rules.drop_crossing) {
        return false;
      }
    }
    if ((r == kBezAInsideB || r == kBezAInsideBTouching) && depth >= kMaxRestructureDepth) {
      r = kBezUnrelated;
    }
    if (r == kBezBInsideATouching && rules.mark_touching) n->touching = 1;
    switch (r) {
      case kBezCoincident:
      case kBezBInsideA:
      case kBezBInsideATouching:
        if (n->first_child == nullptr) {
          AttachChild(n, x);
          return true;
        }
        n = n->first_child;
        continue;
      case kBezAInsideB:
      case kBezAInsideBTouching: {
        // X takes the place of n. With siblings P, n, F and only n inside X, P's chain is cut
        // behind it, X is linked after P, n goes below X, and F walks again from P to end up after
        // X.
        ContourNode* previous = n->previous_sibling;
        ContourNode* parent = n->parent;
        ContourNode* following = n->next_sibling;
        if (previous != nullptr) {
          previous->next_sibling = nullptr;
        } else if (parent != nullptr) {
          parent->first_child = nullptr;
        }
        Unlink(n);
        if (following != nullptr) following->previous_sibling = nullptr;
        ContourNode* place = previous != nullptr ? previous : parent;
        if (place == nullptr) place = x;  // only for a node cut from nowhere: keep it below X
        // X takes its place first, so that every node placed below or beside it afterwards
        // finds it linked into the tree.
        if (place != x) InsertOrFree(rules, place, x, depth + 1);
        InsertOrFree(rules, x, n, depth + 1);
        // Later siblings were never compared with X and may lie inside it too, so each is inserted
        // afresh. Its successor is read first because Unlink clears that link.
        while (following != nullptr) {
          ContourNode* next = following->next_sibling;
          Unlink(following);
          if (next != nullptr) next->previous_sibling = nullptr;
          InsertOrFree(rules, place, following, depth + 1);
          following = next;
        }
        return true;
      }
      default:  // unrelated, touching, or crossing without a decision: beside each other
        if (n->next_sibling == nullptr) {
          AttachAfter(n, x);
          return true;
        }
        n = n->next_sibling;
        continue;
    }
  }
}

}  // namespace

bool ContourTreeInsert(ContourNode* start, ContourNode* node) {
  return ContourTreeInsertWith(ContourTreeDirectionRules(), start, node);
}

// Frees the node, its subtree and all siblings after it, so a single node must be unlinked before
// it is passed here. Recursion goes down the children only; siblings are looped over.
int ContourTreeFree(ContourNode* node) {
  while (node != nullptr) {
    ContourNode* next = node->next_sibling;
    ContourTreeFree(node->first_child);
    delete node;
    node = next;
  }
  return 0;
}

void ContourTreeRelease() {
  ContourTreeFree(BezEngine().direction_tree);
  BezEngine().direction_tree = nullptr;
}

ContourNode* ContourTreeBuild(BezPath* path) {
  ContourTreeRelease();
  BezRegisterScratchRelease(&ContourTreeRelease);
  ContourNode* root = ContourNodeNew(nullptr);
  // Stored before the insertions, so that ContourTreeRelease can reach a partly built tree. The
  // engine state keeps ownership of the returned root, which lasts until the next build or
  // release.
  BezEngine().direction_tree = root;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    ContourNode* node = ContourNodeNew(c);
    // The first child is read anew for each contour, because an insertion may have put another
    // node in its place.
    InsertOrFree(ContourTreeDirectionRules(),
                 root->first_child != nullptr ? root->first_child : root, node, 0);
  }
  return root;
}

// Cuts the curve where it meets b and judges each piece by its midpoint alone. Cutting stops at
// depth 4, so one curve gives at most 16 pieces. A curve cut once into lengths 4 and 6, with only
// the first piece's midpoint in b, adds 4 to inside and 6 to outside.
void CurveLengthInside(const BezCurve& curve, const BezContour* b, double* inside, double* outside,
                       int depth) {
  if (depth < 4) {
    BezPoint previous = b->first->end;
    for (const BezSegment* s = b->first->next; s != nullptr; previous = s->end, s = s->next) {
      BezCurve p = curve;
      BezCurve q = BezSegmentCurveFrom(previous, s);
      BezCurve p1, p2, q1, q2;
      if (!BezierIntersect(&p, &q, &p1, &p2, &q1, &q2)) continue;
      // A hit at an end of the curve leaves one piece without extent; splitting there would repeat
      // the same curve without progress.
      if (p1.p3 != p1.p0 && p2.p3 != p2.p0) {
        CurveLengthInside(p1, b, inside, outside, depth + 1);
        CurveLengthInside(p2, b, inside, outside, depth + 1);
        return;
      }
    }
  }
  const BezPoint mid = BezCurvePointAt(curve, 0.5);
  const double length = BezApproxLength(curve);
  if (BezContourWinding(b, mid.x, mid.y) != 0) {
    *inside += length;
  } else {
    *outside += length;
  }
}

bool ContourMostlyInside(const BezContour* a, const BezContour* b) {
  double inside = 0.0;
  double outside = 0.0;
  BezPoint previous = a->first->end;
  for (const BezSegment* s = a->first->next; s != nullptr; previous = s->end, s = s->next) {
    CurveLengthInside(BezSegmentCurveFrom(previous, s), b, &inside, &outside, 0);
  }
  // Equal lengths answer false, as does a contour with no segments after its start.
  return outside < inside;
}

// Gives the depth pass a common starting direction. Contours of undetermined orientation keep the
// direction they have.
void ContourOrientAll(BezPath* path) {
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    c->reversed = 0;
    if (BezContourOrientation(c) == kBezCounterclockwise) {
      BezContourReverse(c);
      c->reversed = 1;
    }
  }
}

// Takes the root's children, not the root, whose contour is null. Starting from depth 1, outermost
// contours stay as they are and those directly inside them are reversed.
void ContourTreeMarkDepth(BezPath* path, ContourNode* first, int depth) {
  for (ContourNode* n = first; n != nullptr; n = n->next_sibling) {
    if (depth % 2 == 0) {
      BezContourReverse(n->contour);
      // The flag compares with the direction before ContourOrientAll: a counterclockwise contour
      // at depth 2 is turned twice, so it goes from 1 back to 0.
      n->contour->reversed = static_cast<uint8_t>(n->contour->reversed ? 0 : 1);
    }
    n->contour->depth = static_cast<int16_t>(depth);
    ContourTreeMarkDepth(path, n->first_child, depth + 1);
  }
}

void ContourDirectionNormalise(BezPath* path) {
  if (!BezPathCheck(path)) return;
  ContourOrientAll(path);
  ContourNode* root = ContourTreeBuild(path);
  ContourTreeMarkDepth(path, root->first_child, 1);
  ContourTreeRelease();
}
