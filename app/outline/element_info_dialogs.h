// Installs the outline window's information dialogs where Selection info chooses among them.
#pragma once

namespace app::outline {

void InstallElementInfoDialogs();

}  // namespace app::outline
