// File ▸ Print… on the document view: the proof sheets of the current font, printed by the
// runner the printing code installs with the glyphs selected in the font window; without a
// runner the command raises the failure naming it, and without a font it does nothing.
#pragma once

#include <functional>

#include "runtime/core/object.h"

namespace app::documents {

using PrintRunner = std::function<void(ObjRef font, ObjRef selection)>;
void SetPrintRunner(PrintRunner runner);

void DoPrint();
void InstallPrintMethod();
void ResetPrintCommand();

}  // namespace app::documents
