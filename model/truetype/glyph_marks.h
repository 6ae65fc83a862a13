// The point marks of a simple glyph under construction: the direction changes and nearly
// straight neighbours that the instruction generator reads, and the removal of implied
// on-curve points (midpoints of their two off-curve neighbours).
#pragma once

#include "model/truetype/truetype_glyph_context.h"
#include "runtime/core/object.h"

// Point marks.
inline constexpr uint16_t kMarkXTurnRising = 0x0040;
inline constexpr uint16_t kMarkXTurnFalling = 0x0100;
inline constexpr uint16_t kMarkYTurnRight = 0x0200;
inline constexpr uint16_t kMarkYTurnLeft = 0x0400;
inline constexpr uint16_t kMarkNearlyHorizontal = 0x2000;
inline constexpr uint16_t kMarkNearlyVertical = 0x4000;
inline constexpr uint16_t kMarkImplied = 0x8000;
inline constexpr uint16_t kMarksKeepingAPoint = 0x6740;

void GlyphMarkPoints(ObjRef glyph, TrueTypeGlyphContext& context);
// Removes the implied points and recomputes the bounding box.
void GlyphDropImpliedPoints(ObjRef glyph, TrueTypeGlyphContext& context);
