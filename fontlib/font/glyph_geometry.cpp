#include "fontlib/font/glyph_geometry.h"

#include <cmath>

#include "fontlib/font/glyph_references.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

constexpr int32_t kDeepestComponents = 16;

int16_t Scaled(int32_t v, double s) { return static_cast<int16_t>(LowShort(RoundToInt(v * s))); }

const GLYPH* ComponentGlyph(int32_t g, GLYPH* const* glyphs, int32_t glyphCount) {
  return g >= 0 && g < glyphCount && glyphs != nullptr ? glyphs[g] : nullptr;
}

void Bounds(const GLYPH* glyph, int32_t m, GLYPH* const* glyphs, int32_t glyphCount, int depth, BOX* box) {
  BOX own;
  glyph->GetBounds(&own, m < glyph->masters ? m : 0);
  if (!own.IsEmpty()) box->Union(own);
  if (glyph->components == nullptr || depth >= kDeepestComponents) return;
  for (int32_t i = 0; i < glyph->components->count; ++i) {
    const COMPONENT& c = glyph->components->data[i];
    const GLYPH* part = ComponentGlyph(c.glyph, glyphs, glyphCount);
    if (part == nullptr || part == glyph) continue;
    BOX inner;
    inner.SetEmpty();
    Bounds(part, m, glyphs, glyphCount, depth + 1, &inner);
    if (inner.IsEmpty()) continue;
    int32_t k = m >= 0 && m < 16 ? m : 0;
    const DPOINT& s = c.scales[k];
    const SHORTPOINT& o = c.offsets[k];
    box->Extend(SHORTPOINT(RoundToInt(inner.min.x * s.x) + o.x, RoundToInt(inner.min.y * s.y) + o.y));
    box->Extend(SHORTPOINT(RoundToInt(inner.max.x * s.x) + o.x, RoundToInt(inner.max.y * s.y) + o.y));
  }
}

// Appends the outline of `part` (with its own components) to `out`, each master placed by
// the component's offset and scale.
void AppendPlaced(CONTOUR* out, const GLYPH* part, const COMPONENT& c, GLYPH* const* glyphs, int32_t glyphCount,
                  int depth) {
  if (part->masters != out->masters || depth >= kDeepestComponents) return;
  CONTOUR copy(static_cast<const CONTOUR*>(part));
  if (part->components != nullptr) {
    for (int32_t i = 0; i < part->components->count; ++i) {
      const GLYPH* inner = ComponentGlyph(part->components->data[i].glyph, glyphs, glyphCount);
      if (inner != nullptr && inner != part) AppendPlaced(&copy, inner, part->components->data[i], glyphs, glyphCount, depth + 1);
    }
  }
  NODE* node = copy.GetNode(0);
  for (int32_t i = 0; i < copy.nodeCount && node != nullptr; ++i) {
    for (int p = 0; p < node->PointCount(); ++p) {
      for (int32_t m = 0; m < copy.masters && m < 16; ++m) {
        SHORTPOINT pt = node->Point(copy.masters, m, p);
        node->SetPoint(copy.masters,
                       SHORTPOINT(RoundToInt(pt.x * c.scales[m].x) + c.offsets[m].x,
                                  RoundToInt(pt.y * c.scales[m].y) + c.offsets[m].y),
                       m, p);
      }
    }
    node = node->Next(copy.masters);
  }
  out->AppendNodes(&copy, 0, copy.nodeCount);
}

}  // namespace

void ScaleGlyphMaster(GLYPH* glyph, int32_t m, double s, uint16_t options) {
  if (glyph == nullptr) return;
  if (!(options & 0x20)) glyph->ClearTrueTypeData();
  glyph->ScalePoints(m, s, s, 0, -1);
  int32_t first = m < 0 ? 0 : m;
  int32_t last = m < 0 ? glyph->masters - 1 : m;
  if (last >= glyph->masters) return;
  if (glyph->components != nullptr) {
    for (int32_t i = 0; i < glyph->components->count; ++i) {
      for (int32_t k = first; k <= last && k < 16; ++k) {
        SHORTPOINT& o = glyph->components->data[i].offsets[k];
        o = SHORTPOINT(Scaled(o.x, s), Scaled(o.y, s));
      }
    }
  }
  if (!(options & 2)) return;
  for (int32_t k = first; k <= last; ++k) {
    if (glyph->advances != nullptr) glyph->advances[k] = SHORTPOINT(Scaled(glyph->advances[k].x, s), Scaled(glyph->advances[k].y, s));
    if (glyph->bottoms != nullptr) glyph->bottoms[k] = Scaled(glyph->bottoms[k], s);
    for (int list = 0; list < 2; ++list) {
      int32_t pairs = list == 0 ? glyph->firstPairs.count : glyph->secondPairs.count;
      for (int32_t p = 0; p < pairs; ++p) {
        int16_t* v = PairValues(glyph, list, p);
        if (v != nullptr) v[k] = Scaled(v[k], s);
      }
    }
  }
}

void MeasureGlyphBounds(const GLYPH* glyph, int32_t m, GLYPH* const* glyphs, int32_t glyphCount, BOX* box) {
  box->SetEmpty();
  if (glyph != nullptr) Bounds(glyph, m, glyphs, glyphCount, 0, box);
}

int32_t AddComponentReference(GLYPH* glyph, int32_t g, GLYPH* const* glyphs, int32_t glyphCount) {
  const GLYPH* part = ComponentGlyph(g, glyphs, glyphCount);
  if (glyph == nullptr || part == nullptr) return 0;
  if (glyph->components == nullptr) glyph->components = new GlyphComponents();
  bool onlyComponents = part->nodeCount == 0 && part->components != nullptr && part->components->count > 0;
  if (onlyComponents) {
    int32_t n = part->components->count;
    for (int32_t i = 0; i < n; ++i) {
      COMPONENT copy = part->components->data[i];
      glyph->components->Append(&copy, 1);
    }
    return n;
  }
  COMPONENT c;
  c.Init();
  c.glyph = g;
  glyph->components->Append(&c, 1);
  return 1;
}

void DecomposeGlyphComponents(GLYPH* glyph, GLYPH* const* glyphs, int32_t glyphCount) {
  if (glyph == nullptr || glyph->components == nullptr) return;
  for (int32_t i = 0; i < glyph->components->count; ++i) {
    const COMPONENT c = glyph->components->data[i];
    const GLYPH* part = ComponentGlyph(c.glyph, glyphs, glyphCount);
    if (part != nullptr && part != glyph) AppendPlaced(glyph, part, c, glyphs, glyphCount, 1);
  }
  glyph->components->Clear();
}

}  // namespace fontlib
