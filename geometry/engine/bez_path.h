// Engine paths: construction, walking, bounds, the list of live paths, the abort hook and
// the release of all engine state after a failure.
//
// Every operation that takes a path checks its tag first and raises failure 8200 when the path
// is not live. Failures are raised through the application's failure frames.
#pragma once

#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/engine/bez_types.h"

BezPath* BezPathNew();
// Frees the path, its contours and segments (nothing for no path). Returns 0.
int BezPathFree(BezPath* path);
// Frees every live path, newest first, then every piece of registered engine scratch state.
void BezPathFreeAll();

void BezPathMoveTo(BezPath* path, double x, double y);
void BezPathLineTo(BezPath* path, double x, double y);
void BezPathCurveTo(BezPath* path, double x1, double y1, double x2, double y2, double x3,
                    double y3);
void BezPathClosePath(BezPath* path);

// Callbacks of BezPathWalk; empty ones are skipped.
struct BezWalkCallbacks {
  std::function<void(double, double)> move_to;
  std::function<void(double, double)> line_to;
  std::function<void(double, double, double, double, double, double)> curve_to;
  std::function<void()> close_path;
  std::function<void()> group_change;
};
void BezPathWalk(BezPath* path, const BezWalkCallbacks& callbacks);

void BezPathComputeBounds(BezPath* path);
void BezPathSetWidth(BezPath* path, double width);
void BezPathSetNonZero(BezPath* path, uint8_t flag);
// The n-th contour in order of creation: its reversed flag, with its depth in *depth
// (0 and 0 when there is no such contour).
int BezPathContourInfo(BezPath* path, int n, int16_t* depth);

// Raises failure 8200 unless the path is live. Answers whether it is.
bool BezPathCheck(const BezPath* path);

// The abort hook: a routine that answers true when the user asked to stop.
using BezAbortHook = bool (*)();
void BezSetAbortHook(BezAbortHook hook);
// Polls the abort hook; raises failure 8201 when it answers true. Returns 0.
int BezCheckAbort();

// Engine modules that keep scratch state between calls register its release once;
// BezPathFreeAll calls every registered release. Registering twice is harmless.
void BezRegisterScratchRelease(void (*release)());

// Number of live paths (for tests and diagnostics).
int BezLivePathCount();

// Raises an engine failure. Returns only when no failure frame is pushed; callers return at
// once afterwards.
void BezRaise(int16_t code);

// Box helpers.
// Each side is written back whether it moves or not, so that the choice is made without a
// branch.
inline void BezBoxExtend(BezBox* box, BezPoint p) {
  box->min_x = p.x < box->min_x ? p.x : box->min_x;
  box->min_y = p.y < box->min_y ? p.y : box->min_y;
  box->max_x = p.x > box->max_x ? p.x : box->max_x;
  box->max_y = p.y > box->max_y ? p.y : box->max_y;
}
void BezBoxUnion(BezBox* box, const BezBox& other);
// Boxes that only share an edge meet. The four tests are all made, without a branch between
// them: which of them fails follows no pattern in the scans over many boxes. Where the
// processor has vectors of two doubles, each pair of tests (across and down) is one operation.
inline bool BezBoxesMeet(const BezBox& a, const BezBox& b) {
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  const __m128d below = _mm_sub_pd(_mm_loadu_pd(&a.min_x), _mm_loadu_pd(&b.max_x));
  const __m128d above = _mm_sub_pd(_mm_loadu_pd(&b.min_x), _mm_loadu_pd(&a.max_x));
  return _mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(below, zero), _mm_cmpgt_pd(above, zero))) == 0;
#else
  return !((a.min_x - b.max_x > 0.0) | (b.min_x - a.max_x > 0.0) | (a.min_y - b.max_y > 0.0) |
           (b.min_y - a.max_y > 0.0));
#endif
}
