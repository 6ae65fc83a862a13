// Runs an independent tool for a test: an argument vector (never a shell string), optionally in
// a working folder, with standard output and error collected.
#pragma once

#include <string>
#include <vector>

namespace quill::testing {

struct ProgramResult {
  int status = -1;     // the exit status, or -1 when the program could not run or was killed
  std::string output;  // standard output and standard error together
};

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder = "");

}  // namespace quill::testing
