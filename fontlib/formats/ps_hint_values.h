// The finishing of PostScript hinting values that the Type 1 and CFF readers share: the
// per-master arrays sorted, and the stem-snap lists led by the standard stem, which also
// become the font's named standard stems.
#pragma once

#include <cstdint>

#include "fontlib/font/font.h"

namespace fontlib {

class GLYPH;

// The glyph's hint-state bits: a stem conflict, or else a replacement program.
void UpdateGlyphHintFlags(GLYPH* glyph);

// An accessor of one per-master array of a master record.
using MasterArray = int32_t* (*)(MASTER_INFO&);

// Sorts the first `count` values of the array in each of the first `masters` records.
void SortMasterArrays(FONT* font, MasterArray values, int32_t count, int32_t masters);

// One direction of standard stems: the stem-snap list (its count in `count`) sorted, with
// repeated values dropped when `dropRepeats`, then led by the standard stem once when one was
// given (a full list loses its last value for it), or the standard stem alone when the list
// is empty; each value of master 0 then becomes a standard stem named by `label` ("%d").
void FinishStemSnap(FONT* font, int32_t MASTER_INFO::*standard, MasterArray snap, int32_t FONT_INFO::*count,
                    bool haveStandard, bool dropRepeats, ITEMARRAY<TT_STEM>* out, const char* label, int32_t masters);

}  // namespace fontlib
