// The floating palettes as the application sees them: their visibility lives in the facts
// "ToolWinVisible" and "LayerWinVisible" ("Yes" or "No"), which the palette windows and the
// menu check marks follow. Modal windows hide the visible palettes while they are open and
// show them again afterwards.
#pragma once

#include "app/facts/fact_names.h"

namespace app::shell {

// Hides the palettes that are visible, remembering which (false), or shows the remembered
// ones again (true); a show without a preceding hide posts nothing.
void SetPalettesShown(bool show);
// The same around a modal window, unless one is already open (nested dialogs).
void HidePalettesForModal();
void RestorePalettesAfterModal();

// Turns a visibility fact from "Yes" to "No" and from anything else to "Yes".
void ToggleVisibilityFact(facts::Fact fact);

void ResetPalettes();

}  // namespace app::shell
