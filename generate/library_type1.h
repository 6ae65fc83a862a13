// Windows (PFB) and ASCII (PFA) Type 1 fonts of the generate dialog, written by the font
// library: the document font is sent into a library font, the export options come from the
// options word (hints, flex) and the stored generation options (the side files), and the
// library's write entry writes the file by kind.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

namespace generate {

// Writes `font` as the Type 1 font of the options' format code (0x82 PFB, 0x83 PFA) to
// `path`, or beside the font's document when the path is empty; answers the path written.
// A name chosen here while the options forbid overwriting is numbered until neither the font
// nor its AFM, PFM or INF file would replace a file already there.
// A non-zero status of the library is raised as a failure with that code; a walk of the
// document font that ends early (the user's Cancel) ends the generation silently.
std::string GenerateType1FontThroughLibrary(ObjRef font, uint32_t options, const std::string& path);

}  // namespace generate
