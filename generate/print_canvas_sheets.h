// The proof sheets drawn on the canvas of the print job (every sheet that is not PostScript):
// the glyph set (all glyphs or the selected ones), a text sample, a text file, a key map, the
// kerning pairs and single glyphs. Each draws its pages' headers, ends every page but the
// last (the job ends that one) and advances the progress window as it goes.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

namespace generate {

// `selection` is the font window's selected glyphs (an MList, or none).
void PrintCharSetCanvas(ObjRef font, double size, ObjRef selection, bool selected_only);
void PrintTextCanvas(ObjRef font, double size, const std::string& glyph_text, const std::string& display_text);
void PrintFileCanvas(ObjRef font, const FileRef& file, double size);
void PrintKeyMapCanvas(ObjRef font, ObjRef selection, int radix, double size, bool selected_only, bool show_undefined);
void PrintKerningCanvas(ObjRef font, bool with_font, double size);
// Mode 0 full page, 1 assorted sizes, 2 show points, 3 show points and coordinates.
void PrintGlyphCanvas(ObjRef font, int32_t code, int mode);

}  // namespace generate
