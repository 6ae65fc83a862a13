// The program's side of the font library's write reporting: a generator the library does not
// have yet raises the program's pending-service failure naming it, and the program's failures
// thrown through a writer (the user's Cancel in a progress callback) pass on to the caller
// instead of being taken as the writer's error. Installed once at start-up.
#pragma once

namespace bridge {

void InstallLibraryWriteReports();

}  // namespace bridge
