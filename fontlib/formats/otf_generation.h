// OpenType generation: the transfer object's FONT written as an OpenType font with CFF
// outlines. The font goes to a temporary Type 1 font, its values, kerning and layout to a
// temporary feature file; the font development kit compiles both, and the library rewrites
// the result through its sfnt container with the tables the kit does not make. All
// temporaries live in one private folder made for the call and removed at its end; the
// output is replaced in one step, so a failed generation leaves an earlier font as it was.
#pragma once

#include <cstdint>
#include <string>

#include "fontlib/formats/library_write.h"

namespace fontlib {

// Results besides 0.
enum : int32_t {
  kOtfNoFont = -1,
  kOtfNoTempFolder = -2,
  kOtfType1NotOpened = -4,  // kept for callers; the Type 1 font is built in memory, so never given
  kOtfCancelled = -7,
  kOtfNotCompiled = -8,
};

// 0 written; the results above; -1 or -2 when the output could not be replaced (-2 access
// denied). Every failure after the Type 1 stage (-8) writes the problems file.
int32_t GenerateOpenTypeFont(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                             ExportOptions* options);

// The problems file beside an output: "Sans.otf" → "Sans.problems.txt" in the same folder.
std::string ProblemsPath(const std::string& output);
// What the application shows for -8.
inline constexpr const char* kOtfFailureTitle = "Cannot generate font.";
inline constexpr const char* kOtfFailureText =
    "OpenType font cannot be generated. Please see \"%S.problems.txt\" for details.";

// The user's feature file as the generators copy it: lines of at most 4094 characters, each
// ending with a line feed, the copy ending at the first longer line.
std::string CopyUserLines(const std::string& text);

// The font's glyph classes as feature-file class definitions, one line each:
// "@name=[members];". Classes whose name the feature grammar does not take are left out.
void WriteGlyphClassDefinitions(const FONT& font, std::string& out);

// Read flags for the kit: subroutinize below 6000 glyphs only.
bool KitSubroutinizes(bool requested, int32_t glyphCount);

}  // namespace fontlib
