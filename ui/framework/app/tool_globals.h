// The tool module's globals, made once at start-up after the framework's classes and cursor
// list exist: the "CurTool" name atom (the key under which the editor posts its current tool)
// and the "arrow" cursor, which the application answers as its default cursor.
#pragma once

#include "runtime/core/object.h"

namespace ui::framework {

void InitToolGlobals();
ObjRef CurToolName();   // null before start-up
ObjRef ArrowCursor();   // null before start-up or without an "arrow" cursor resource
void ResetToolGlobals();

}  // namespace ui::framework
