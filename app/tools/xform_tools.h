// The two-dimensional transform tools: a drag turns (RotateTool), mirrors (ReflectTool),
// scales (ScaleTool) or skews (ShearTool) the selection, or the whole glyph when the first
// edited character has nothing selected, about the point where the drag began. The matrix
// follows the pointer; on release it becomes one undoable "Transform" command over every
// character being edited, refused with failure 12060 when the result would leave ten ems
// around the origin.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

namespace app::tools {

// The matrix of a drag from `start` (the centre) to `current` for one of the four tool
// classes (the identity for any other class):
// rotate by the angle of current − start; reflect about the line through start at that
// angle (90 degrees when the two points meet); scale by ((d × 8 + 250) / 250) per axis;
// skew by d / 42 per axis.
void XformDragMatrix(ClassId tool, FixedPoint start, FixedPoint current, XformRecord& out);

// The angle the rotate and reflect tools show for a drag (degrees, 16.16).
Fixed XformDragAngle(ClassId tool, FixedPoint start, FixedPoint current);

// The scale factors of a scale drag and the skew factors of a shear drag (16.16).
FixedPoint ScaleDragFactors(FixedPoint start, FixedPoint current);
FixedPoint ShearDragFactors(FixedPoint start, FixedPoint current);

// The tool's state: whether the whole glyph is transformed and the current matrix.
struct XformToolState {
  bool whole_glyph = false;
  XformRecord matrix{};
};
XformToolState GetXformToolState(ObjRef tool);

// Attaches the methods of XformTool, RotateTool, ReflectTool, ScaleTool and ShearTool.
void InstallXformToolMethods();

}  // namespace app::tools
