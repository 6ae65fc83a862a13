// The point tools (PathPointTool: CurveTool, CornerTool, ConnectorTool, and PenTool): a click
// adds a point of the tool's type to the glyphs being edited (continuing the open contour
// whose end is selected, into the segment under the click, or as a new contour) on an edit
// copy; the drag places it (PenTool pulls out its handles instead); the release commits the
// copy as one undoable "Add point".
//
// The tool's record adds to ControlTool's: the reference point of the drag, the character,
// the edit copy (retained), and the new point's element kind and code.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

inline constexpr int32_t kPointToolRecordSize = 72;
inline constexpr int16_t kAddPointNumber = 1004;

// PenTool's drag words: a curve point pulling its outgoing handle, or with Alt a corner.
inline constexpr uint32_t kPenDragWord = 0x292;
inline constexpr uint32_t kPenCornerDragWord = 0x88;

struct PointToolState {
  FixedPoint reference{0, 0};
  ObjRef character = kNullObject;
  ObjRef copy = kNullObject;
  int32_t kind = -1;
  uint32_t code = 0;
};
PointToolState GetPointToolState(ObjRef tool);

void InstallPointToolMethods();
