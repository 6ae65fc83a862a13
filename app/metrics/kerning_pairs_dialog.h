// The Kerning Pairs dialog: every pair of the font in a table sorted by glyph name, two glyph
// choosers, an offset with arrows, Add and Remove, and a preview of the chosen pair. It works
// on copies of the font's pairs; OK writes them back (the vertical pairs too when vertical
// kerning is on), Cancel leaves the font as it was.
#pragma once

#include "runtime/core/object.h"

namespace app::metrics {

class KerningPairsSource;

// Runs the dialog for the font; true when it was accepted.
bool EditKerningPairs(ObjRef font);

// The source the dialog's table shows (the horizontal one while no dialog runs).
KerningPairsSource& CurrentKerningPairsSource();

}  // namespace app::metrics
