// The hint replacement programs the Type 1 writer makes for glyphs whose stems meet,
// remembered by their complete input: the direction the outline is read in, its nodes as the
// group builder reads them (every master's points and flags, as the outline block holds
// them) and what the builder collects the glyph's stems from (its hints' stems and links, and
// the mask the links are read on when it stands in for the outline). Writing a glyph met before
// with the same input (a glyph unchanged since an earlier generation) takes the remembered
// program instead of walking its outline again. Entries are found by the input's bytes, never
// by glyph or font, so nothing can go stale.
//
// The memo keeps the programs as T1WriteMemo keeps its entries (t1_write_memo.h): a round ends
// once it holds a fixed amount of input, so that the glyphs of several fonts written one
// after another are met again while memory stays bounded.
#pragma once

#include <vector>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/hint_groups.h"

namespace fontlib {

class GLYPH;

// The program HINT_GROUP_BUILDER(glyph, reading).MakeProgram() makes: remembered, or made and
// remembered.
std::vector<HINTSTEP> GroupProgramRemembered(GLYPH* glyph, HINT_GROUP_BUILDER::Reading reading);

// Forgets every program (for tests).
void ForgetGroupPrograms();

}  // namespace fontlib
