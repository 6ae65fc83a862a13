// The tools registry: the tool instance of each palette tool number and the name of every
// number a palette cell shows (its key in the "Help" catalogue), handed to the palettes.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

namespace app::shell {

// The tool made at start-up for a palette number; null for a number without a tool.
ObjRef ToolOfNumber(int16_t number);
// The help name of a tool or display number; empty when unknown.
std::string ToolNameOfNumber(int16_t number);

// Installs the registry as the palettes' tool services.
void InstallToolTable();

}  // namespace app::shell
