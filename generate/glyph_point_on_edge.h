// The point of a TrueType glyph that lies on a hint's edge, for the instructions that hold
// hinted edges in place.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace generate {

inline constexpr int16_t kEdgeAxisX = 1, kEdgeAxisY = 2;

// The index, from `first`, of the first on-curve point of the glyph (a BasicGlyph or its
// GlyphPoints) whose x (axis bit 0) or y (axis bit 1) equals `edge`, preferring one whose
// flags share a bit with 0x2140 (axes exactly x) or 0x4600 (otherwise); -1 when none lies on
// the edge.
int32_t GlyphPointOnEdge(int16_t edge, int16_t axes, int32_t first, ObjRef glyph);

}  // namespace generate
