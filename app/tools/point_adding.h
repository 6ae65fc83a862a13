// Adding a point with the point tools: a click continues the open contour whose end is
// selected (or closes it on its other end, or turns the selected end itself into a corner),
// inserts a point into the segment under the click, or starts a new contour. Each way works
// on copies; the character changes only when the tool's edit command is performed.
#pragma once

#include <cstdint>

#include "model/edit/element_refs.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct AddPointRequest {
  ObjRef outline = kNullObject;
  FixedPoint click{0, 0};
  uint32_t word = 0;        // the tool's point-type request word
  bool reuse_end = false;   // a click on the selected end rebuilds that end
  ElementRef* ref = nullptr;
};

// The other free end of the open contour that triple `end` ends, or -1.
int32_t PathOtherOpenEnd(ObjRef outline, int32_t end);
// Whether the click lies within the tool tolerance of the point.
bool PointNearPoint(FixedPoint point, FixedPoint click);

// Each answers a new outline (the caller owns it) or none.
ObjRef OutlineExtendOpenEnd(const AddPointRequest& request);
ObjRef OutlineInsertPointOnSegment(const AddPointRequest& request);
ObjRef OutlineStartNewContour(ObjRef outline, FixedPoint click, uint32_t word, ElementRef& ref);

// An edit copy of the character holding the new outline, or none (nothing to add to and no
// new contour allowed). `on_segment` says whether the point went into a segment.
ObjRef CharAddPointEdit(ObjRef character, FixedPoint click, uint32_t word, bool reuse_end, bool allow_new_contour,
                        ElementRef& ref, bool* on_segment);
