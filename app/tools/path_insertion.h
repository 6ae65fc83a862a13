// The drawing tools' last step: a new path appended to the first edited character's outline,
// every point of it deselected, as one undoable command.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::tools {

// Takes over `path` (a counted reference the caller gives up, also on failure). Raises
// failure (0, 0) without an edited character; nothing changes then.
void AddPathAsCommand(ObjRef manager, ObjRef path, int16_t command_number);

}  // namespace app::tools
