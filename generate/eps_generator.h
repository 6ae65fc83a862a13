// Glyphs written as one EPS page: a header and an illustration-program procset (the LIST
// template "EPSStrings"), then every glyph as a group of outline operators set like lines
// of text (48 points unless asked otherwise), wrapping at the right margin, each group
// carrying a comment with the glyph's name, position, advance and Unicode value; and the
// bounding box of everything written, in whole points rounded outwards with the exact box
// beside it. The page reads back through the EPS reader and in illustration programs.
//
// Names and texts that reach the page's comments carry no control characters, and glyph
// names only PostScript name characters, so nothing in a font can add lines to the page.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "runtime/numeric/fixed.h"

class MStream;

namespace generate {

struct EPSExportOptions {
  int32_t unused = 0;
  ObjRef selection = kNullObject;  // an MList of characters, or none for every glyph
  Fixed line_height = 48 << 16;
  const char* text = nullptr;      // set instead of the selection when it has bytes
  int16_t text_length = 0;
};

// Page geometry, in points.
inline constexpr Fixed kEpsLeftMargin = 9 << 16;
inline constexpr Fixed kEpsTopLine = 720 << 16;
inline constexpr Fixed kEpsRightMargin = 540 << 16;
inline constexpr Fixed kEpsWrapAfter = 360 << 16;

// Writes the page of `font` to `stream` (options none: every glyph at 48 points).
void EPSFontWrite(ObjRef font, MStream& stream, const EPSExportOptions* options);
// The page as bytes.
std::string EPSPageBytes(ObjRef font, const EPSExportOptions* options);
// Writes the page into `file`, or beside the font's document file under the font's name
// when none is given. The file is replaced only once the page is complete: a failed export
// leaves no partial file and any earlier file as it was. Answers the path written.
std::string EPSGenerateFont(ObjRef font, const FileRef& file, const EPSExportOptions* options);

// The class messages of EPSGenerator: GenerateFont (font, pointer to a file object or none)
// and FontWrite (font, stream object, options or none).
void InstallEPSGeneratorMethods();

}  // namespace generate
