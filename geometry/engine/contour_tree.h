// Containment trees of contours and the normalisation of contour directions.
//
// A node's children are the contours directly inside its contour, its siblings the contours
// beside it; the root carries no contour. Direction normalisation reverses contours so that
// outer contours run clockwise (interior on the right), holes counterclockwise, islands inside
// holes clockwise again, and records each contour's nesting depth and whether it was reversed.
#pragma once

#include "geometry/engine/bez_types.h"

struct ContourNode {
  ContourNode* parent;
  ContourNode* previous_sibling;
  ContourNode* next_sibling;
  ContourNode* first_child;
  BezContour* contour;  // none for the root
  int16_t winding;      // sample winding (overlap removal only)
  uint8_t touching;     // a contour placed below touches this one (overlap removal only)
  BEZ_BLOCK_STORAGE
};

// How a tree places contours.
struct ContourTreeRules {
  int (*relation)(const BezContour* a, const BezContour* b);
  bool crossing_tie_break;  // crossing contours nest when one lies mostly inside the other
  bool mark_touching;       // relation 7 marks the compared node as touching
  bool drop_crossing;       // crossing contours are left out of the tree
};

// The rules of the direction-normalisation tree: full relations with the tie-break.
const ContourTreeRules& ContourTreeDirectionRules();

ContourNode* ContourNodeNew(BezContour* contour);
// Places `node` in the tree starting the comparison at `start`. False when the rules left the
// node out; the caller then still owns it.
bool ContourTreeInsertWith(const ContourTreeRules& rules, ContourNode* start, ContourNode* node);
// The same with the direction-normalisation rules.
bool ContourTreeInsert(ContourNode* start, ContourNode* node);
// Frees the node, its children and its following siblings. Returns 0.
int ContourTreeFree(ContourNode* node);

// Frees the current tree and builds a new one over the path's contours in list order.
ContourNode* ContourTreeBuild(BezPath* path);
void ContourTreeRelease();

void CurveLengthInside(const BezCurve& curve, const BezContour* b, double* inside, double* outside,
                       int depth);
bool ContourMostlyInside(const BezContour* a, const BezContour* b);

void ContourOrientAll(BezPath* path);
void ContourTreeMarkDepth(BezPath* path, ContourNode* first, int depth);
void ContourDirectionNormalise(BezPath* path);
