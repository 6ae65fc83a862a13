// The freehand tool: a stroke drawn with the mouse is recorded as samples and, on release,
// fitted with curves: the centre line in plain mode; a click with the variable-weight pen
// makes a disc of the current width and with the calligraphic pen a thin mark across the nib.
// The palette's toggle steps plain → variable weight → calligraphic → calligraphic with
// pressure. The pressure level and the width of the last stroke are kept between strokes.
#pragma once

#include <cstdint>

namespace app::tools {

inline constexpr int16_t kFreehandCommandNumber = 1001;

// The palette's display id for the pen modes.
int32_t FreehandDisplayID(bool pressure, bool calligraphic);
// Forgets the pressure level and the kept width (tests).
void ResetFreehandState();

// Attaches the methods of FreehandTool.
void InstallFreehandToolMethods();

}  // namespace app::tools
