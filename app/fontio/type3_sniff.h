// Telling a PostScript Type 3 font program by its text: the first line begins "%!PS-Adobe"
// and a "/FontType" line with the value 3 comes before any "/Encoding" line.
#pragma once

#include <string>

namespace fontio {

bool IsPostScriptType3FontFile(const std::string& path);

}  // namespace fontio
