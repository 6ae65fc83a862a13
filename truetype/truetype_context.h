// The TrueType library's process-wide state in one object, so that a test can put it back as a
// fresh program has it: the em size glyphs are scaled to, the clock that dates fonts, and the
// records of the name-numbers table; ResetTrueTypeContext also clears the glyph state of the
// TrueType autohinter (AutohintState). Main thread only.
#pragma once

#include <cstdint>

#include "fontlib/outline/item_array.h"
#include "truetype/mac_date.h"
#include "truetype/name_numbers.h"

namespace truetype {

struct TrueTypeContext {
  int32_t targetUnitsPerEm = 0;   // see SetTargetUnitsPerEm
  ClockFunction clock = nullptr;  // null: the system clock
  fontlib::ITEMARRAY<NAME_NUMBERS_RECORD> nameNumbers;
};

TrueTypeContext& TrueType();

void ResetTrueTypeContext();

}  // namespace truetype
