// The library's own PostScript-style autohinter: finds horizontal and vertical stems of one
// master from the outline's straight pieces, adds ghost stems at alignment zones and at the
// glyph's top and bottom, and tells whether stems in force together overlap.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/option_fields.h"

namespace fontlib {

class GLYPH;

// A zone: the closed interval between position and position + width.
struct HINT_ZONE {
  int16_t position;
  int16_t width;  // <= 0 marks a top edge
};

constexpr int32_t kMostAutohintNodes = 1000;
constexpr int32_t kMostZones = 30;
constexpr int32_t kMostCollectedStems = 1000;

// What AutohintGlyph had to leave out (bits of its result; 0 when nothing).
enum : int32_t {
  kAutohintZonesCapped = 1,  // more than 28 zones were passed: the rest were not used
  kAutohintStemsCapped = 2,  // the collected stem table was full: later stems were not
                             // looked at for ghost edges (they are still stored)
};

// Hints master `master` of the glyph. At most 28 caller zones are used (the analysis adds
// two of its own to a table of 30); glyphs of more than 1000 nodes are left alone. A glyph it
// hints leaves with its stem-conflict and program flags set as UpdateHintFlags sets them.
// `counterclockwise`: the caller knows that the outline runs counterclockwise in the master
// (its GetOuterDirection is 0), which is then not worked out again.
int32_t AutohintGlyph(GLYPH* glyph, int32_t master, const HINT_ZONE* zones, int32_t zoneCount,
                   int32_t unitsPerEm, const AUTOHINT_PARAMS& params, int replaceHints,
                   bool counterclockwise = false);

// 1 when two stems of one direction that are in force together overlap.
int HasConflictingHints(const GLYPH* glyph);

// Per direction, every stem of the glyph as per-master values, a row of `rowWidth` per stem
// (16 holds every master; fewer leave the masters beyond them out): the other record's first,
// then the explicit stems, then the links read on the outline (the mask when it stands in).
// normalise flips negative widths except horizontal ghosts.
void CollectStems(const HINTS& hints, const GLYPH* glyph, std::vector<STEM>* horizontal,
                  std::vector<STEM>* vertical, const HINTS* other, bool normalise, int32_t rowWidth = 16);

}  // namespace fontlib
