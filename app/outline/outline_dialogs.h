// Installs the outline window's dialogs where the document view's commands look for them: the
// information dialogs Selection info chooses among, Hinting Parameters, and the document
// view's Recalculate Bitmaps command.
#pragma once

namespace app::outline {

void InstallOutlineDialogs();

}  // namespace app::outline
