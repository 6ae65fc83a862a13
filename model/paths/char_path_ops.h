// The path passes run on a whole character: the structure check of its components and the
// clean-up of its paths, each against the character's own font.
#pragma once

#include "runtime/core/object.h"

// The character's outline (tag path), or none. Asked by message, so that an edit command
// standing for the character answers from its edit copy.
ObjRef CharOutline(ObjRef character);

// Raises 11202 when a component of the character's outline would refer back to a character
// that contains it.
void CharRunPathOp(ObjRef character);
// Cleans up every path of the character (CharCleanupPaths); always answers false.
bool CharRunPathOpResult(ObjRef character);
