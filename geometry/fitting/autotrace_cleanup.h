// The pixel clean-up of traced outlines: nine passes over the classified sample points that
// square stems and bars, drop jogs and notches left by the pixel grid, merge points that lie too
// close and give parallel edges one common position.
#pragma once

#include "geometry/fitting/sample_types.h"

void AutotraceCleanup(SampleFitContext& cx);

// The passes, in the order AutotraceCleanup runs them.
void ValidateExtremes(SampleFitContext& cx);
void MergeClosePairs(SampleFitContext& cx, bool secondRule);
void JoinAxisRuns(SampleFitContext& cx);
void DropShortEdges(SampleFitContext& cx);
void MatchStems(SampleFitContext& cx);
void BalanceLines(SampleFitContext& cx);
void SquareFlatEdgeEnds(SampleFitContext& cx);
void DropAxisTriples(SampleFitContext& cx);
