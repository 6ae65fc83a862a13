// What the shell gives the rest of the program from the preference record: the folder of the
// preferences file, the store the runtime and the model read through, and the remembered
// window placements (preference 66) the window framework reads and stores.
#pragma once

#include <optional>
#include <string>

namespace app::shell {

// The user's settings folder with a "Quillamander" folder in it (both made when missing,
// the latter private to the user); null when there is no settings folder.
std::optional<std::string> PreferencesFolder();

// Installs the preference store and the placement records, and the palette metrics the
// defaults are computed from.
void InstallPreferenceServices();

}  // namespace app::shell
