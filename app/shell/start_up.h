// The program's start-up and run: global initialisation inside a failure frame (a failure
// there is reported and ends the program), then the run itself. The editor's windows are not
// built yet, so a run initialises what exists, says so and names the documents it was given.
#pragma once

#include <cstdio>

namespace app::shell {

// What global initialisation did.
struct StartUpResult {
  bool initialised = false;   // false: a failure was raised and reported
  int initialisers_run = 0;   // class initialisers run by this start-up
};

// Attaches the areas' class methods and runs the class initialisers once, in ascending class
// order, inside a failure frame. A reportable failure is reported (extra 0xC80001 when the
// failure carried none).
StartUpResult InitialiseGlobals();

// The whole program: start-up, the run with the documents named in argv[1…], and the
// freeing of the process-wide objects. Messages go to `out`. Returns the process exit code.
int RunProgram(int argc, char** argv, std::FILE* out);

}  // namespace app::shell
