// The document side of importing a character from an installed TrueType font: the contours
// read from the font become cubic contours of the character's outline in one undoable
// command of its document manager, and the source font's notices join the notice trail of
// the character's font.
#pragma once

namespace app::shell {

// Installs the services the framework's character import calls (after global start-up).
void InstallCharacterImportServices();

}  // namespace app::shell
