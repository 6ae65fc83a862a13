// Reading a Type 1 or Multiple Master font program into a library FONT: the walk over the
// font, FontInfo and Private dictionaries with their Subrs and CharStrings, then the
// completion of the font (master names, derived values, seac components, scaling).
#pragma once

#include <cstdint>

#include "fontlib/formats/t1_parser.h"

namespace fontlib {

class FONT;

// The import's own state, shared by the walk and the completion.
struct T1_IMPORT {
  bool created = false;
  bool seenFontInfo = false;
  bool secondFontInfo = false;
  bool inPrivate = false;
  bool inBlendPrivate = false;
  bool haveStdHW = false;
  bool haveStdVW = false;
  double scale = 1.0;
};

namespace Type1Reader {

// Reads the parser's font into *font (a one-master FONT is made when *font is null). 1 on
// success (parser error 0 or 10), else 0. The FONT is kept unless the input held no token
// at all or design positions that are not integers; then a FONT made here is deleted and
// *font is null.
int ImportFont(T1_PARSER* parser, FONT** font, const T1Progress& progress);

// The completion after the walk (t1_completion.cpp).
void NameMasters(FONT* font, int32_t masters);
void FinishFont(FONT* font, const T1_IMPORT& state);
void MakeSeacComponents(FONT* font, const T1_PARSER& parser);
void ScaleGlyphs(FONT* font, double scale);

}  // namespace Type1Reader

}  // namespace fontlib
