// The licence editor's two password dialogs: "Enter Password", which must be answered with
// the password the metadata keeps before the editor unlocks, and "Change Password".
#pragma once

#include "epar/document.h"

namespace licence {

// True when the dialog ended with OK after the password was accepted.
bool AskEparPassword(const epar::Document& document);
// Replaces (or removes) the password when the dialog ends with "Change password".
bool ChangeEparPassword(epar::Document& document);

}  // namespace licence
