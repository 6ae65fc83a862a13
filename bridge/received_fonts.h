// Releasing what the document receiver built: each font through its document.
#pragma once

#include "runtime/core/object.h"

namespace bridge {

// Frees the document of each font of the list (or of the one font given instead of a list),
// then releases the list. Null does nothing.
void FreeReceivedFonts(ObjRef result);

// Frees one received font through its document: the document goes, and with it the font
// unless another holder (a result list) still retains it.
void FreeFontDocument(ObjRef font);

}  // namespace bridge
