// The pairs file of auto kern: the kerning pairs of a metrics file (AFM, PFM, the program's
// metrics file or a TrueType font) read through the metrics readers into a scratch font that
// has the font's em and encoding, so that the font itself is never touched.
#pragma once

#include <string>

#include "runtime/core/object.h"

namespace app::metrics {

inline constexpr int16_t kErrNoKerningPairs = 12050;

// A new kerning dictionary (retained) with the file's pairs in the font's units. A file that
// cannot be read or holds no pair raises 12050 with an explanation naming the file; the
// user's cancel passes as it is.
ObjRef ReadKernPairsFile(ObjRef font, const std::string& path);

}  // namespace app::metrics
