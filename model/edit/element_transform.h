// Transforms of the elements of an edit copy, named by an element kind and code: the
// selection, everything, the outline or one of its triples, handles or components, the
// guides, the basepoint and the metric lines (width, vertical origin and advance). The
// metric lines are clamped: the width never goes below 0, the vertical origin never below
// the bottom of the vertical metrics nor the vertical advance's line above their top. The
// font's zones move on the font itself; hint markers are reordered by whole rows.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

struct CubicPointsSeen;

// Answers true when the hints went with the outline because every point of it is selected.
// `seen`, when given, takes what the transform of a whole outline saw of its points
// (OutlineTransformAndRefresh).
bool CharTransformElements(ObjRef copy, int32_t kind, uint32_t code, const XformRecord& transform,
                           CubicPointsSeen* seen = nullptr);

// After CharTransformElements transformed the outline (OutlineTransformElements answering
// `contours_alone`, `look` taking what it saw): whether hints, when the glyph has them
// (`has_hints`), are to follow because every point of the outline moved.
bool HintsFollowOutline(ObjRef outline, bool contours_alone, const CubicPointsSeen& look, bool has_hints);

// The outline part: the whole outline, one triple (part 1 all three points, parts 0 and 2 a
// constrained handle move), one component (part 4 whole, 0-3 a corner of its box dragged
// while the opposite corner stays) or the selection; the automatic handles are then
// refreshed. Answers whether the outline was found to be a composite of distinct cubic contours
// alone (OutlineTransformAndRefresh, which a whole outline's transform hands `seen`).
bool OutlineTransformElements(ObjRef outline, int32_t kind, uint32_t code,
                              const XformRecord& transform, CubicPointsSeen* seen = nullptr);
