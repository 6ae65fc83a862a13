// The curve engine's process-wide state in one object: the list of live paths, the abort hook,
// the releases of scratch state, and the scratch state itself (the overlap graph and trees,
// the direction tree, the fitting sample buffer). Main thread only. Tests reset it between
// cases with BezEngineReset.
#pragma once

#include <vector>

#include "geometry/engine/bez_path.h"

struct ContourNode;
struct FitPoint;
struct OverlapGraph;

struct BezEngineState {
  BezPath* live_head = nullptr;
  BezAbortHook abort_hook = nullptr;
  std::vector<void (*)()> scratch_releases;
  OverlapGraph* overlap_graph = nullptr;  // the graph of the overlap removal under way
  ContourNode* overlap_tree = nullptr;    // its containment tree of traced contours
  ContourNode* direction_tree = nullptr;  // the tree of direction normalisation
  FitPoint* samples = nullptr;            // the sample buffer of a fitting run
};

BezEngineState& BezEngine();

// Frees every live path and all scratch state (as BezPathFreeAll) and clears the abort hook:
// the engine is as it was at start-up.
void BezEngineReset();
