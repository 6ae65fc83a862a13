// The Auto Kern dialog (150): four tab pages (Kerning, Glyphs, Technique, Exceptions), easy
// mode showing only the first with its own "Change existing kerning pairs" box; the pairs file
// chosen with Browse; and the command that shows the dialog and kerns the font.
#pragma once

#include <string>

#include "app/metrics/auto_kern_run.h"
#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

namespace app::metrics {

// Runs the dialog on the record; false when cancelled (the record unchanged). On "Kern" every
// item is read back into the record (keeping existing pairs is the inverse of "Change existing
// kerning pairs") and both glyph texts keep only the font's glyphs.
bool ReadAutoKernDialog(AutoKernSettings& record, ObjRef font);

// The pairs file Browse chose: it stays chosen across auto kern runs; an auto space run
// forgets it.
const FileRef& RememberedKernPairsFile();
void ForgetKernPairsFile();

// The command: without a font a warning beep; otherwise the dialog with the record (the
// defaults first unless `initialised`), then the run on the font as one undoable step. The
// font's units are current while the dialog and the run work. True when the font changed.
bool RunAutoKern(ObjRef font, AutoKernSettings& record, bool initialised);

}  // namespace app::metrics
