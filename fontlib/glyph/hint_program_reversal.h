// A hint-replacement program carried over to an outline whose paths were reversed: the
// groups follow the points they were drawn over, so their order reverses with the paths.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

// The program for the reversed outline. `map` gives each old node the new node that draws
// its point (-1 when gone); the new outline has newCount nodes. Each point is drawn under
// the group it was drawn under before (a path's first point: the group of its move), and a
// new group starts wherever that group changes. A program without groups, and the groups
// keyed past the last node (which no point is drawn under), are kept as they are.
std::vector<HINTSTEP> ProgramAfterReversal(const HintProgram& program, const int32_t* map,
                                           int32_t oldCount, int32_t newCount);

}  // namespace fontlib
