// The font-wide hinting values made ready before a font is copied into the font library:
// the steps the document sender runs when the font's "HintingOptions" ask for calculated
// stems (bit 0) or calculated blue zones (bit 1), and the two preparations they build on.
#pragma once

#include "runtime/core/object.h"

namespace app::outline {

// The glyphs' alignment clusters brought up to date, the font's "yZones" rebuilt from them
// (made when missing) and its BlueScale computed from the zones.
void PrepareBlueZones(ObjRef font);
// The user stems ("UserStemSnapH", "UserStemSnapV"; two zeros each when missing) rounded to
// whole user units and written back.
void NormaliseUserStems(ObjRef font);

// Both steps leave a clean document clean: what they calculate is calculated again at every
// export.
// The standard stems calculated from the hints of all glyphs become the user stems, in whole
// user units, for each direction where the calculation finds a stem; a direction without one
// keeps its user stems (rounded), or stays without when it has none.
void HintingOptionsUpdateStems(ObjRef font);
// The blue zones calculated from the glyphs (PrepareBlueZones).
void HintingOptionsUpdateZones(ObjRef font);

// Hands the two steps to the document sender.
void InstallHintingOptionSteps();

}  // namespace app::outline
