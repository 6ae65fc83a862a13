// The Auto Space dialog (151): three tab pages (Spacing, Glyphs, Technique), easy mode showing
// only the first; and the command that shows it and spaces the font with its choices.
#pragma once

#include "app/metrics/auto_space_run.h"
#include "runtime/core/object.h"

namespace app::metrics {

// Runs the dialog on the record; false when cancelled (the record unchanged). On "Space" every
// item is read back into the record and both glyph texts keep only the font's glyphs.
bool ReadAutoSpaceDialog(AutoSpaceSettings& record, ObjRef font);

// The command: without a font a warning beep; otherwise the dialog with the record (the
// defaults first unless `initialised`), then the run on the font as one undoable step. The
// font's units are current while the dialog and the run work. True when the font changed.
bool RunAutoSpace(ObjRef font, AutoSpaceSettings& record, bool initialised);

}  // namespace app::metrics
