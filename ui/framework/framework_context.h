// Start-up and the resettable state of the window framework: the classes' methods are
// attached before the runtime's class initialisers run, the window list is made once, and
// tests reset the whole state so that each starts clean.
#pragma once

namespace ui::framework {

// Attaches the methods and class initialisers of the framework's classes (responders, the
// application, cursors). Safe to call more than once.
void RegisterFrameworkClasses();
// Makes the process-wide window list (capacity 32).
void InitFrameworkState();
// Forgets the application, its windows, menu bar, command line, cursors and services.
void ResetFrameworkState();

}  // namespace ui::framework
