// Glyph outlines converted for a TrueType font, remembered by what they were converted from.
// A glyph converted from its outline goes through the same steps at every generation: its
// overlaps removed, its curves made quadratic, its paths turned to run clockwise, its points
// scaled to the font's units and walked into TrueType points. The result is a function of the
// glyph's outline (points and flags), its hints (which the edits renumber), its flags, the
// scale, whether marked paths are protected or left out, and the overlap service. A generation
// that meets a glyph converted in this generation or the last one with the same input takes
// the remembered outline, hints, flags and TrueType points instead of converting it again.
// Entries are found by the complete input, never by glyph, so nothing can go stale.
//
// Only glyphs whose conversion depends on nothing else are remembered: no components (they
// read other glyphs), no stored TrueType glyph, no mask, no slant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/outline/contour.h"
#include "truetype/tt_glyph.h"

namespace fontlib {
class GLYPH;
}

namespace truetype {

// What the conversion leaves: the glyph's outline, hints and flags as the TrueType points were
// walked from them, and those points.
struct ConvertedOutline {
  fontlib::CONTOUR outline{1};
  std::unique_ptr<fontlib::HINTS> hints;
  uint32_t flags = 0;
  std::vector<TTPoint> points;
  std::vector<uint16_t> endPoints;
};

// The input of a glyph's conversion as the key of the memo: the glyph as it stands before
// its overlaps are removed, with the generation's scale and whether marked paths are left out.
// The key is held in a scratch string until the next call.
const std::string& ConvertedOutlineKey(const fontlib::GLYPH& glyph, double scale,
                                       bool markedContoursLeftOut);

// Starts a generation's round: the conversions the last generation did not use are dropped.
void BeginConvertedOutlineRound();

// The conversion remembered for the key in this round or the last one; null when there is none.
const ConvertedOutline* FindConvertedOutline(const std::string& key);

// Remembers the converted glyph and its TrueType points for the key.
void RememberConvertedOutline(const std::string& key, const fontlib::GLYPH& glyph,
                              const TTGLYPH& converted);

// Leaves the glyph as its conversion would: edited as an outline edit leaves a glyph (no
// highlight, no TrueType data), with the remembered outline, hints and flags.
void RestoreConvertedOutline(const ConvertedOutline& kept, fontlib::GLYPH& glyph);

// Fills the TrueType glyph's points and contours as the walk of the outline filled them.
void RestoreConvertedPoints(const ConvertedOutline& kept, TTGLYPH& converted);

// Forgets every conversion (for tests).
void ForgetConvertedOutlines();

}  // namespace truetype
