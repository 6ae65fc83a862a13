// The INF side file of a generated PostScript font: the keyword lines font installers read,
// written from the template "INFStrings". Its texts sit inside parentheses: names keep
// PostScript name characters only and the other texts are escaped as string bodies.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

namespace generate {

// The file kind of an INF side file.
inline constexpr int32_t kInfFileKind = 20;

// The file's text, from the generation context as prepared for INF output.
std::string INFText(ObjRef font);
// Prepares the context and writes the font's INF side file with the line ends of the
// generation. Answers the path written.
std::string WriteINFFile(ObjRef font);

}  // namespace generate
