// The documents named on the command line (or handed over by a second start of the
// program): names in double quotes may hold blanks, other names end at a blank.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"

namespace ui::framework {

// The names of a command line, in order: a name in double quotes runs to the closing quote
// (or the end), any other name to the next blank; empty names are dropped.
std::vector<std::string> SplitCommandLine(std::string_view text);
// The full path of a name that exists; null when there is nothing by that name.
std::optional<std::string> ExpandLongPath(const std::string& name);
// Opens each name of the command line with `OpenPathInApp`, expanded to its full path; a
// name with nothing by that name is opened as given, so that its open reports the missing
// file.
void OpenCommandLineFiles(std::string_view text);
// Sends MAppOpenFile with a file object for the path to the application.
void OpenPathInApp(const std::string& path);

}  // namespace ui::framework
