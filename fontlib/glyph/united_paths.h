// The overlap service's answers to the uniting of paths, kept by the paths they came from, so
// that an outline united again unchanged (a font generated once more) takes its answer instead
// of running the engine again. The engine's answer depends on nothing but the paths, the fill
// rule and the service itself, so a kept answer is the one it would give; only answers given
// without a failure are kept. The store is bounded: past its size it starts afresh. Main
// thread only.
#pragma once

#include <vector>

#include "fontlib/glyph/glyph_overlap.h"

namespace fontlib {

// The kept answer of `service` for uniting `in` under the rule, held until an answer is kept
// or the answers are dropped; null when none is kept.
const std::vector<OverlapPath>* FindUnitedPaths(OverlapService service,
                                                const std::vector<OverlapPath>& in, bool evenOdd);
void KeepUnitedPaths(OverlapService service, const std::vector<OverlapPath>& in, bool evenOdd,
                     const std::vector<OverlapPath>& united);
// Drops every kept answer.
void ForgetUnitedPaths();

}  // namespace fontlib
