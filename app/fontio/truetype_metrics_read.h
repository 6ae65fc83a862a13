// Metrics of a TrueType file taken into an open font: advance widths and kerning pairs by
// glyph name (the file's glyph names matched to the names of the font's encoding) and, when
// asked, the font's dimensions, all scaled from the file's units per em to the font's em.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "runtime/core/object.h"

namespace fontio {

// Flags of the TrueType metrics reader.
inline constexpr uint32_t kTrueTypeMetricsWidths = 0x01;
inline constexpr uint32_t kTrueTypeMetricsKerning = 0x02;
inline constexpr uint32_t kTrueTypeMetricsDimensions = 0x10;

// Told of every character about to get a width (one made for it included), so that the
// views showing it learn of the change.
using CharacterAnnouncer = std::function<void(ObjRef character)>;

// 1 when the metrics were read; 0 for a stream of fewer than 28 bytes, a damaged file or any
// other failure (the failure is not passed on; what was stored before it stays).
int32_t TrueTypeMetricsRead(ObjRef font, std::span<const uint8_t> file, uint32_t flags,
                            const CharacterAnnouncer& announce = {});

}  // namespace fontio
