// The format 4 encoder of the character map: 16-bit codes to glyphs, written as segments
// that carry a run of codes either with an idDelta alone or with an array of glyph ids,
// whichever is shorter. Shared by every writer of 'cmap' tables.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes/writer.h"

namespace sfnt {

// Format 4 segments as the optimiser leaves them: runs of codes either carried by an idDelta
// (delta) or by a glyph array.
struct CmapSegment {
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t unused = 0;
  uint32_t leadingRun = 0;
  uint32_t delta = 0;
};
// The segments of a map from code to glyph (0 = unmapped); code 0xFFFF is left to the closing
// segment.
std::vector<CmapSegment> OptimiseFormat4Segments(const std::vector<uint16_t>& map);
// The format 4 body that follows format, length and language. Its fields are written modulo
// 65,536: the caller refuses a body longer than a subtable can say.
void WriteFormat4Body(bytes::Writer& w, const std::vector<uint16_t>& map);

}  // namespace sfnt
