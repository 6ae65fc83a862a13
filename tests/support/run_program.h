// Runs an independent tool for a test: an argument vector (never a shell string), optionally in
// a working folder and with text on standard input, with what it prints collected.
#pragma once

#include <string>
#include <vector>

namespace quill::testing {

struct ProgramRun {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH
  std::string folder;             // working folder; empty: the test's own
  std::string input;              // standard input
  bool separateErrors = false;    // standard error to `errors` instead of with the output
};

struct ProgramResult {
  int status = -1;     // the exit status, or -1 when the program could not run or was killed
  std::string output;  // standard output (and standard error unless kept apart)
  std::string errors;  // standard error when kept apart
};

ProgramResult RunProgram(const ProgramRun& run);
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder = "");
// The same, answering the exit status and giving the output through `output` (may be null).
int RunProgram(const std::vector<std::string>& argv, std::string* output);

}  // namespace quill::testing
