// The state of the complete method tables as one number, for callers that keep an answer
// worked out from the tables (which method a class uses for a message) until a definition
// changes.
#pragma once

#include <cstdint>

// 0 while the tables wait to be completed; a new number after each completion, the same
// number for as long as the completed tables stay as they are.
uint32_t MethodTablesGeneration();
