// The program's start and end: the single-instance claim (a later start hands its command
// line to the running instance and ends), global initialisation inside a failure frame (a
// failure there is reported and ends the program), the application object with its main
// frame and menu bar, the event loop, and the freeing of everything at the end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace app::shell {

// What global initialisation did.
struct StartUpResult {
  bool initialised = false;   // false: a failure was raised and reported
  int initialisers_run = 0;   // class initialisers run by this start-up
};

// Attaches every area's class methods, runs the class initialisers once (ascending class
// order) and the rest of global initialisation, inside a failure frame. A reportable
// failure is reported (extra 0xC80001 when the failure carried none).
StartUpResult InitialiseGlobals();

// The command line handed to the running instance for these arguments: each name in double
// quotes (names may hold blanks). A name holding a double quote cannot be written that way
// and is left out.
std::string JoinCommandLine(const std::vector<std::string>& names);

// The whole program: the instance claim, start-up, the run with the documents named in
// argv[1…], and the freeing of the process-wide objects. Messages go to `out`. Returns the
// process exit code: 0, or 1 when start-up failed.
int RunProgram(int argc, char** argv, std::FILE* out);

// Set once global initialisation has run.
bool StartUpComplete();

// Frees the process-wide objects of every area (the end of the program).
void FreeGlobals();

}  // namespace app::shell
