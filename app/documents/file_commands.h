// The document view's File menu commands (save, save as, revert and the imports and exports),
// the metrics commands that open dialogs, and the commands whose work other subsystems do:
// those are present and enabled by the menu rules, and raise a failure naming what is missing
// until their subsystem is built.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::documents {

// The include mode of a metrics import for the choice (1 kerning, 2 spacing, 3 both, 4 ascent
// and descent); a PFM file has no ascent and descent to give and imports both instead.
int32_t ImportMetricsMode(int32_t choice, bool pfmFile);

// The save dialog: answers the path chosen, or empty on Cancel. The framework's save dialog
// (PromptDocumentSavePath) unless another is installed (tests).
using SavePathPrompt = std::function<std::string(ObjRef document)>;
void SetSavePathPrompt(SavePathPrompt prompt);
std::string AskSavePath(ObjRef document);
// The set-width dialog: fills mode and value; false on Cancel. Dialog 141 (RunSetWidthDialog)
// unless another is installed (tests).
using SetWidthPrompt = std::function<bool(int32_t* mode, Fixed* value, Fixed first, Fixed smallest, Fixed largest,
                                          Fixed largestAllowed)>;
void SetSetWidthPrompt(SetWidthPrompt prompt);
// The Transform command: runs its dialog for the view and, on Transform, applies the chosen
// steps to the selected glyphs (whole glyphs when `whole_glyphs`). Installed by the shell.
using TransformRunner = std::function<void(ObjRef view, bool whole_glyphs)>;
void SetTransformRunner(TransformRunner runner);

void DoSave(ObjRef view);
void DoSaveAs(ObjRef view);
void DoRevert(ObjRef view);

void InstallFileCommandMethods();
void ResetFileCommands();

}  // namespace app::documents
