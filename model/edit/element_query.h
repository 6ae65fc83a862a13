// The geometry of a picked element and moving the point selection: where an element is (the
// point a drag starts from), its anchor (the fixed point of the drag) and a neighbour, the
// first selected triple, and Next point / Previous point.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct ElementGeometry {
  FixedPoint point{};   // for a triple: its on-curve point; for a box corner: the opposite one
  FixedPoint anchor{};  // the part itself (a handle, the on-curve point, the dragged corner)
  FixedPoint neighbour{};
};

// False when the element named by kind and code does not exist (or has no geometry: a
// component or bitmap as a whole).
bool CharPointQuery(ObjRef character, int32_t kind, uint32_t code, ElementGeometry& out);
bool OutlinePartGeometry(ObjRef outline, uint32_t code, ElementGeometry& out);

// The index of the first triple whose point is selected; false when none is.
bool PathFirstSelectedTriple(ObjRef path, int32_t* index);
// The first selected point gives its selection to the next (or previous) triple of the whole
// outline, wrapping at the ends; with nothing selected triple 0 is selected.
void PathSelectNextPoint(ObjRef path, bool forward);
