// Runs an independent program with an argument vector (no shell) and gives its standard
// output; standard input is the given text.
#pragma once

#include <string>
#include <vector>

// Returns false when the program could not be started or did not exit with status 0.
bool ProgramOutput(const std::vector<std::string>& argv, const std::string& input,
                   std::string& output);
