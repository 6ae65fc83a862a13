// The editor's application object: the one instance of `QKApp` (below `ZeruApp`, below the
// window framework's `MApp`). Its class-level New makes the application with its
// blackboards, the program's window classes, the main frame window with its MDI client and
// the menu bar; it runs the event loop, answers the application-wide commands, takes the
// documents the framework hands it and cleans up at the end.
#pragma once

#include "runtime/core/object.h"

namespace app::shell {

// Attaches the methods of `ZeruApp` and `QKApp` (before the class initialisers run).
void InstallApplicationClasses();

// The class-level New of `QKApp`: the application object, stored as the application.
ObjRef NewQKApp();

// Frees the application, its menu bar and its main frame, and clears the globals.
void FreeApplication(ObjRef app);

// The main frame window object and the menu bar (null without an application).
ObjRef MainFrameObject();
ObjRef MenuBarObject();

}  // namespace app::shell
