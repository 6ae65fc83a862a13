// Reading PostScript fonts (Type 1 as PFB or PFA, Multiple Master fonts, the program's own
// Type 3 fonts): the file runs as a PostScript program in a restricted interpreter, which
// decrypts the eexec section and defines the font; the font dictionary it leaves is then
// converted into a new `OutlineFont`.
//
// A token hook watches the program as it runs: an "% ADL:" comment gives ascent, descent
// and leading; a "%StemSnapH" comment drops everything up to the next `/BlueScale` or
// `/Subrs`; the name `defaultmatrix` asks which of two outline sets (chosen by device
// resolution) to take.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/core/object.h"

namespace fontio {

// The interpreter's matrices: the scale of a 1200-dpi device (1200/72) and of a 300-dpi one
// (300/72), 16.16.
inline constexpr int32_t kHighResolutionScale = 0x10AAAA;
inline constexpr int32_t kLowResolutionScale = 0x42AAA;
// Failures of font programs the interpreter skips before the next one ends the reading.
inline constexpr int32_t kFontProgramErrorAllowance = 100;

// The "Choose Glyph Outlines" dialog: answers 2 for "High resolution", 1 for "Low
// resolution", 0 for Cancel. Until the shell installs one, asking raises failure -4.
enum class GlyphOutlines { kCancel = 0, kLowResolution = 1, kHighResolution = 2 };
using GlyphOutlinesDialog = GlyphOutlines (*)();
void SetGlyphOutlinesDialog(GlyphOutlinesDialog dialog);

// `FontRead` of `PSFontRead`: the new font (count 0), or none when the bytes are no
// PostScript font (a TrueType or Mac resource-fork signature). Failures of the font program
// past the allowance, a file that defines no font, the user's Cancel and the conversion's
// failures are raised.
ObjRef ReadPostScriptFont(std::span<const uint8_t> file);
// The same for an open stream object positioned at the start of the file; a file that does
// not begin as a PostScript font program (a PFB segment, or "%!") gives none once its first
// bytes are read, without reading the rest.
ObjRef PSFontReadFontRead(ObjRef stream);
// Whether the bytes begin as a PostScript font program: a PFB segment marker, or the text
// "%!" that every PostScript program begins with.
bool BeginsAsPostScriptFont(std::span<const uint8_t> head);

// `XReadFonts` of `FontXecutive`: runs the file in the executive and answers the font
// dictionary it defined (retained for the caller), or none for a TrueType or resource-fork
// signature.
ObjRef XReadFonts(ObjRef executive, std::span<const uint8_t> file);

}  // namespace fontio
