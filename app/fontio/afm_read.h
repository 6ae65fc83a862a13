// Importing metrics from an Adobe Font Metrics file or from the program's own metrics file
// (first word "QlmMetricsFile") into an open font: advance widths, kerning pairs and,
// when asked, ascent and descent. Glyph names are found in the font's encoding.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"

namespace fontio {

// Flag of the metrics readers besides widths and kerning: take the ascent and descent.
inline constexpr uint32_t kMetricsAscentDescent = 0x10;

// True when the text was recognised as AFM or as the program's metrics file; what was read
// before a failure stays, and the failure only makes the answer false (the user's Cancel is
// raised again). With ascent and descent asked for alone, values out of range raise 13010.
bool AFMRead(ObjRef font, MStream* stream, uint32_t flags);

}  // namespace fontio
