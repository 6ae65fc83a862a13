// The feature compiler of the TrueType generator through the font development kit: the
// feature text is compiled against a stand-in font of empty glyphs in the generator's glyph
// order, and the compiled font's GSUB, GPOS and maximum context are handed back. The last
// compile is kept: the same font generated again reuses it without running the kit.
#pragma once

#include <cstdint>
#include <functional>

#include "truetype/tt_layout_service.h"

namespace fontlib {

// 0, or 1 when the kit is missing or failed (its messages go to `message`).
int32_t CompileFeaturesForTrueType(const truetype::FeatureCompileJob& job, truetype::CompiledLayout* result,
                                   const std::function<void(int32_t level, const char* text)>& message);

// Drops the compiled layout kept from the last run of the kit, so that the next compile
// runs it again.
void ForgetKitLayoutCompiles();

}  // namespace fontlib
