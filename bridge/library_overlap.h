// The font library's overlap service on the program's curve engine: the library's glyphs
// remove their overlaps with the same engine as the editor's own outlines.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/glyph/glyph_overlap.h"

namespace bridge {

// The overlap service (fontlib::OverlapService) on the curve engine; 0, or the engine's
// failure code (8202 "the path is too complex") with nothing in `out`.
int32_t RunOverlapJob(const std::vector<fontlib::OverlapPath>& in, const fontlib::OverlapRequest& request,
                      std::vector<fontlib::OverlapPath>* out);

// Installs it as the library's overlap service.
void InstallLibraryOverlap();

}  // namespace bridge
