// Multiple-selection string list windows (class MultiSelWindow): the string list window with
// several names selectable at once and a Select All button above the OK and Cancel buttons,
// set off from them by a grey hairline.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace generate {

// As NewStringListWindow, for class MultiSelWindow (or a descendant).
ObjRef NewMultiSelWindow(ClassId cls, ClassId listViewClass, ObjRef strings, int titleNumber, uint8_t option);

void InstallMultiSelWindowMethods();

}  // namespace generate
