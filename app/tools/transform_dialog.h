// The "Transform" dialog (167): the transformation centre and up to four consecutive steps,
// each row showing only the fields of its action; the Transform button is enabled while some
// row does something. The settings are those of preference 53; with "Remember values" off each
// opening starts from the defaults (keeping the First step's action), and Cancel leaves the
// settings as the dialog found them.
#pragma once

#include "app/tools/transform_steps.h"

namespace app::tools {

inline constexpr int32_t kTransformDialog = 167;
inline constexpr int16_t kTransformActionList = 73;
inline constexpr int16_t kTransformCentreList = 76;

// Runs the dialog on the settings of preference 53; true (with `out` the chosen settings,
// also stored in the preference) when the user chose Transform.
bool RunTransformDialog(TransformSettings* out);

// The steps a tool's double-click opens the dialog with (its ToolEditParms): the First step
// is the tool's own transformation, the Second and Third do nothing, the Fourth is a
// perspective for the 3D tool and for the arrow with Alt. `modifiers` are the tool modifier
// bits (kToolAlt).
struct TransformPreset {
  uint16_t first;
  uint16_t fourth;
};
TransformPreset TransformPresetFor(ClassId tool, uint32_t modifiers);
// Writes the preset into preference 53, then sends DoTransform to the key view.
void TransformDialogPreset(ObjRef tool, uint32_t modifiers);
// The arrow's and the two-dimensional transform tools' ToolEditParms: the preset dialog with
// the current modifiers.
void InstallTransformPresetMethods();

}  // namespace app::tools
