// File ▸ Print…: the "Print Sample" dialog, where the user picks the kind of proof sheet and
// its choices (one pane a kind), then the print job of that sheet. A job the user cancels on
// the way ends with the alert "Printing was canceled."; cancelling the print dialog itself
// ends quietly.
#pragma once

#include "generate/print_settings.h"
#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

namespace generate {

inline constexpr int32_t kPrintSampleDialog = 147;

// Runs the dialog over the settings; true (and the settings read back) when the user chose
// Print.
bool RunPrintSampleDialog(PrintSettings& settings);

// The dialog, then the job. Without `keep_settings` the dialog starts from the defaults.
// `selection` is the font window's selected glyphs (an MList, or none).
void PrintSample(ObjRef font, PrintSettings& settings, bool keep_settings, ObjRef selection);

// The command of the font's view: the settings kept in the preferences (record 48), kept
// between runs when dialogs remember their values, and written back after the dialog.
void PrintFontSample(ObjRef font, ObjRef selection);

// Makes File ▸ Print… run PrintFontSample, and the print dialog this layer's own.
void InstallPrintCommand();
void ReleasePrintCommand();

// The sample text file and the PostScript file last chosen with "Browse...", kept for the
// rest of the run.
const FileRef& RememberedSampleTextFile();
const FileRef& RememberedPostScriptFile();
void RememberSampleTextFile(FileRef file);
void RememberPostScriptFile(FileRef file);

}  // namespace generate
