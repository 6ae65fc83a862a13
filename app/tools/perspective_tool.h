// The perspective tool (the three-dimensional rotation tool): a drag tilts the selection, or
// the whole glyph when nothing is selected, about the point where the drag began and projects
// it in perspective from the tool's viewing distance about its centre point. On release the
// transform becomes one undoable command for every character being edited.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

namespace app::tools {

// The transform of a drag from `start` to `current`: a vertical drag of one internal unit
// tilts by one degree about the horizontal axis through the start, a horizontal one turns
// about the vertical axis; then the perspective with distance d about `centre`.
void PerspectiveDragMatrix(FixedPoint start, FixedPoint current, FixedPoint centre, Fixed distance,
                           Matrix4Record& out);

// The centre of a transformation by mode (1 base point, 2 centre of the selection or of the
// whole glyph, 3 origin, 4 the last click of the tools).
FixedPoint TransformCentre(int16_t mode, ObjRef character, bool whole_glyph);

// The tool's state as its begin left it.
struct PerspectiveToolState {
  bool whole_glyph = false;
  FixedPoint centre{0, 0};
  Fixed distance = 0;
  int16_t mode = 0;
};
PerspectiveToolState GetPerspectiveToolState(ObjRef tool);

// Attaches the methods of Xform3DTool and Rotate3DTool.
void InstallPerspectiveToolMethods();

// The undo name of the tool's command (the menu command "&Transform...").
inline constexpr int16_t kTransformCommandNumber = 340;

}  // namespace app::tools
