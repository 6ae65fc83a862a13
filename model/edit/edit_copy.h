// The edit copy of a character: a clone whose outline, style, bitmaps, guides and hints are
// copies of its own, so that a drag or a command can change it freely while the character
// itself is still drawn.
#pragma once

#include "runtime/core/object.h"

// A new object (not retained), freed with SendFree or handed on; a failure frees the partial
// copy and travels on.
ObjRef CharCloneForEdit(ObjRef character);
