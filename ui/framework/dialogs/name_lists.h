// Splitting a text at a separator into a list of interned names.
#pragma once

#include "runtime/core/object.h"

namespace ui::framework {

// A retained OidArray of MName objects, one per piece (runs of separators count as one; a
// leading separator gives an empty first piece); null when the separator does not occur.
// The text is changed in place (separators become zeros).
ObjRef SplitIntoNames(char* text, char separator);

}  // namespace ui::framework
