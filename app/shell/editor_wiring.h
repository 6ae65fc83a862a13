// Joins the editor's libraries at start-up. Each library below the shell offers one hook for
// what it needs of a library beside it (the documents need a font reader and a window maker,
// the font window needs an outline window opener, the shell's own open road needs the
// documents); only the shell sees them all, so it is the one place that connects them.
#pragma once

namespace app::shell {

// Attaches the methods of the documents, the menu bar, the font reader and writer, and the
// windows' classes (before the class initialisers run).
void AttachEditorClassMethods();
// Installs the hooks between the libraries (after global initialisation).
void ConnectEditorServices();
// Frees what connecting made for the run (the tool instances), at the end of the program.
void ReleaseEditorServices();

}  // namespace app::shell
