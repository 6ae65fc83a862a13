// Installs the outline window's dialogs where the document view's commands look for them: the
// information dialogs Selection info chooses among, and Hinting Parameters.
#pragma once

namespace app::outline {

void InstallOutlineDialogs();

}  // namespace app::outline
