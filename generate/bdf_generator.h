// The application's own BDF writer (the BDF generator class): each requested strike of a
// document written as a BDF 2.1 file from the program's "BDFFontStrings" and
// "BDFCharStrings" templates, with the scalable widths of the outline font in thousandths of
// the em, the strike's extents and its copyright as properties. Each file is written whole to a temporary file and renamed over the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"

class MStream;

namespace generate {

// "w h x y" of an outer box (pixels, 16.16), "0 0 0 0" when it is empty.
std::string FormatBDFBox(const bitmaps::GlyphRect& outer);

// The BDF text of a strike of the document of `font`.
std::string BDFStrikeText(ObjRef font, ObjRef strike);
// One file per size the document has a strike for, named "<font name as a token>.<size>" in `folder`;
// sizes without a strike are skipped. Answers the paths written; a file that cannot be written
// raises kErrShortWrite with the errno and leaves no file of that size.
std::vector<std::string> BDFGenerateFont(ObjRef font, const std::vector<int16_t>& sizes, const std::string& folder);

// GenerateFont and FontWrite of the BDF generator class.
void InstallBDFGeneratorMethods();

}  // namespace generate
