// The raster fonts (".fon") of the program's own data folders are added for the process alone
// at start-up and removed at its end. Files of the working folder are never taken: whoever
// starts the program there would decide what its windows show. A damaged file is skipped.
#pragma once

namespace app::shell {

// Answers the number of files added.
int AddPrivateFonts();
void RemovePrivateFonts();

}  // namespace app::shell
