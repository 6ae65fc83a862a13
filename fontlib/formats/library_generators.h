// Installs the font library's generators into its write entry (DKF kind 1, Type 1 kinds 2
// and 3, TrueType kind 4, OpenType kind 7 and the TrueType rebuild) and the font development
// kit as the TrueType generator's layout service, together with the layout model's feature
// texts. Called once at start-up.
#pragma once

namespace fontlib {

void InstallLibraryGenerators();

}  // namespace fontlib
