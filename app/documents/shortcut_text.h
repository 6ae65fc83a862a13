// The keystroke that types a glyph's character on the keyboard layout, as the font window's
// selection information and tool tips show it: the modifiers and the key ("Shift+a"), or the
// Alt+0 code of the Windows character set for a character no key types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/core/object.h"

namespace app::documents {

// With a character its `charNum` and `Unicode` tag count; without one the code's glyph name in
// encoding slot 1000 gives the Unicode value. Writes the text (cut to `size`) and answers true,
// or writes "**" and answers false when neither a key nor the Windows character set has it. No
// buffer, or one of 2 bytes or less, answers false.
bool FormatShortcutText(ObjRef character, int32_t code, char* buffer, size_t size);

}  // namespace app::documents
