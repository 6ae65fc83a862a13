// The process-wide state of the outline tools: the segment hit limit, the last click point,
// the point marks' memory of the previous triple, and the tool instances made at start-up.
// Main thread only; tests put it back with ResetToolsContext.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct ToolsContext {
  Fixed segment_hit_limit = 0;
  FixedPoint last_click{0, 0};
  // The triple the nearly-coincident ring test saw last.
  ObjRef ring_path = kNullObject;
  int32_t ring_index = -1;
  FixedPoint ring_point{0, 0};
  // The rectangle tool's corner radius in use and the one its setup dialog edits (16.16 em).
  Fixed rcrect_radius = 0;
  Fixed rcrect_dialog_radius = 0;
};

ToolsContext& ToolsState();
// Releases the tool instances and forgets everything above.
void ResetToolsContext();
