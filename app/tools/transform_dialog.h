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

}  // namespace app::tools
