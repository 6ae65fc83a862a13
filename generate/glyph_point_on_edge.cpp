#include "generate/glyph_point_on_edge.h"

#include "model/truetype/glyph_objects.h"

namespace generate {
namespace {

constexpr uint16_t kOnCurve = 0x1;
constexpr uint16_t kPreferredOnX = 0x2140, kPreferredOtherwise = 0x4600;

}  // namespace

int32_t GlyphPointOnEdge(int16_t edge, int16_t axes, int32_t first, ObjRef glyph) {
  const uint16_t preferred = axes == kEdgeAxisX ? kPreferredOnX : kPreferredOtherwise;
  int32_t found = -1;
  const int32_t count = GlyphPointCount(glyph);
  for (int32_t i = first < 0 ? 0 : first; i < count; ++i) {
    GlyphPointRecord p;
    if (!GetGlyphPoint(glyph, i, p) || (p.flags & kOnCurve) == 0) continue;
    const bool on = ((axes & kEdgeAxisX) != 0 && p.x == edge) || ((axes & kEdgeAxisY) != 0 && p.y == edge);
    if (!on) continue;
    if ((p.flags & preferred) != 0) return i;
    if (found < 0) found = i;
  }
  return found;
}

}  // namespace generate
