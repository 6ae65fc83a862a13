// Hints ▸ Hinting Parameters… and the menu bar's command 915: the hinting parameters dialog
// edits the font's alignment zones in place while it is open; OK keeps them and tells the
// font's watchers, Cancel (or a failure) puts the zones back exactly as they were and redraws
// the view. The change is not undoable. The dialog is installed by its owner; until then the
// commands raise a failure naming it.
#pragma once

#include <functional>

#include "runtime/core/object.h"

namespace app::documents {

// Runs the dialog over the font for the view; true when the user accepted the zones.
using HintingParamsDialog = std::function<bool(ObjRef font, ObjRef view)>;
void SetHintingParamsDialog(HintingParamsDialog dialog);

// The installed dialog over the font's zones as they stand, or the failure naming it.
bool RunHintingParamsDialog(ObjRef font, ObjRef view);

// Invalidates the view and updates it at once (after an edit in place was undone).
void RedrawView(ObjRef view);

// `DoCharHintBehavior` and `DoBlueZones`: nothing without a current font.
void DoZoneDialog(ObjRef view);
void InstallZoneCommandMethods();

}  // namespace app::documents
