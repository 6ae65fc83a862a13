// TrueType generation through the library: the transfer object's FONT written by the
// TrueType generator with the option word the export options ask for, its messages collected
// into the problems file beside the output, and the finished font put in place in one step
// (a failed generation leaves an earlier output as it was).
#pragma once

#include <cstdint>

#include "fontlib/formats/library_write.h"

namespace fontlib {

// The generator's option word for the export options.
uint32_t TrueTypeGeneratorFlags(const FONT& font, const ExportOptions& options);

// 0 written; -1 no font; -2 no temporary folder; -8 the generator failed (the problems file
// tells why); 1 the output could not be replaced.
int32_t GenerateTrueTypeFont(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                             ExportOptions* options);

}  // namespace fontlib
