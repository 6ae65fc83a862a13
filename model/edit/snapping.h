// Snapping a dragged point: onto the on-curve points of the character's outline, and, when
// that does not snap, onto its metric lines (x = 0, the advance width; y = 0, the ascent,
// minus the descent) and then onto the guides of a guide holder.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Bits of `which`.
inline constexpr uint32_t kSnapToPoints = 0x1;
inline constexpr uint32_t kSnapToMetricsAndGuides = 0x2;

// Preference 16 on: each axis snaps on its own (x to one point, y to another).
inline constexpr int kPrefSnapAxesApart = 16;

// Answers whether the point snapped; `out` holds the result either way.
bool CharSnapPoint(ObjRef character, ObjRef guide_holder, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out,
                   uint32_t which);
// Within the tolerance inclusive.
bool PathSnapToPoint(ObjRef path, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out);
// Strictly closer than the tolerance; `remaining` is the larger of the two distances left
// (the tolerance itself on an axis that did not snap).
bool CharSnapToMetrics(ObjRef character, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out, Fixed& remaining);
