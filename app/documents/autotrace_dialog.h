// The Auto Trace dialog (139): Easy, with one curve-fit slider, or Advanced, with a preset list,
// five level sliders and two switches. Moving a level or a switch makes the preset Custom and
// stores the levels into the custom record; choosing a preset shows its levels.
#pragma once

#include "model/paths/autotrace_options.h"

inline constexpr int16_t kAutotraceDialog = 139;

// Runs the dialog over the options (reset to the defaults first when `keep` is false); true
// with the answers stored in the options when it ends with Trace.
bool AutotraceDialog(AutotraceOptions* options, bool keep);
