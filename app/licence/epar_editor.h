// The licence-metadata editor: a modal dialog of eleven panes over a copy of a font's licence
// metadata. Save writes the copy back into the font and marks its document changed; Cancel
// leaves the font as it was. A password kept in the metadata locks the panes until it is typed.
// One editor at a time, on the main thread.
#pragma once

#include "runtime/core/object.h"

namespace licence {

void ShowEparEditor(ObjRef font);
// Opens the editor from the licence-information command and the font information dialog.
void InstallEparEditor();

}  // namespace licence
