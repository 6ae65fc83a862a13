// The document view's information commands: "Font info..." runs the font information dialog
// on the current font, with the dialogs' "Remember values" preference; the licence-metadata
// command opens the full licence editor for it. Each dialog is installed by its owner; until
// then the command raises a failure naming the missing service.
#pragma once

#include <functional>

#include "runtime/core/object.h"

namespace app::documents {

using FontInfoRunner = std::function<void(ObjRef font, bool remember_values)>;
void SetFontInfoRunner(FontInfoRunner runner);
using LicenceEditor = std::function<void(ObjRef font)>;
void SetLicenceEditor(LicenceEditor editor);

// `DoFontInfo` and `DoEULAInfo`: nothing without a current font.
void DoFontInfo(ObjRef view);
void DoEULAInfo(ObjRef view);
void InstallInfoCommandMethods();

}  // namespace app::documents
