// Sends one library font (FONT with its GLYPHs and CONTOURs) to a receiver of the font
// transfer interface, operation by operation in the interface's order.
#pragma once

#include <cstdint>

#include "fontlib/formats/font_transfer.h"
#include "fontlib/formats/read_flags.h"

namespace fontlib {

class CONTOUR;
class GLYPH;

// progress(what, value) -> non-zero asks the work to stop.
using LibraryProgress = int (*)(int32_t what, int32_t value);

// The receiver's FontComplete answer: true tells the caller to delete the font. A null font
// answers false. A font of several masters is never sent whole: each master (or, with
// kReadMasterDesignOnly, its current design) is walked as a font of its own, and the answer
// is true.
bool WalkFont(int32_t kind, uint32_t flags, FONT* font, zt2qlm_transfer* receiver, int keep,
              LibraryProgress progress);
void WalkGlyph(const FONT* font, const GLYPH* glyph, const char* name, const uint32_t* unicodes,
               int32_t count, zt2qlm_transfer* receiver);
// Nothing for a null contour or receiver or an outline of several masters; quadratic
// segments are sent as cubic curves.
void WalkContour(const CONTOUR* contour, zt2qlm_transfer* receiver);
void WalkGlyphHints(const GLYPH* glyph, zt2qlm_transfer* receiver);

}  // namespace fontlib
