// The geometry of a component in an outline: its box in its own space (the referenced
// character's outline) and the four corners of that box placed by its matrix, numbered
// 0 (left, bottom), 1 (right, bottom), 2 (right, top), 3 (left, top).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

// The component at `position` of the outline's own path list, or none.
ObjRef OutlineComponentAt(ObjRef outline, int32_t position);
// False when the component's character has no outline to measure.
bool ComponentOwnBox(ObjRef component, Rect& out);
bool ComponentCorners(ObjRef component, FixedPoint out[4]);
// The transform that moves corner `corner` of the component's box by `drag` while the
// opposite corner stays (not proportional); `out` must be TransformRecord storage.
void ComponentCornerTransform(ObjRef component, uint16_t corner, const XformRecord& drag, XformRecord& out);
