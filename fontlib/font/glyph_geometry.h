// Glyph geometry the font's whole-font operations need: scaling one master, bounds with
// components, adding a component reference and decomposing components into outlines.
#pragma once

#include <cstdint>

#include "fontlib/outline/points.h"

namespace fontlib {

class GLYPH;

// Scales master m (every master for -1) of the outline and the component offsets by s,
// rounding to nearest; with option 2 also the advances, vertical bottoms and pair values.
// Unless option 0x20 is set the TrueType data is dropped first.
void ScaleGlyphMaster(GLYPH* glyph, int32_t m, double s, uint16_t options);

// The box of master m of the outline with the components' boxes (placed by their offsets
// and scales), over the glyph list; components nest at most 16 deep.
void MeasureGlyphBounds(const GLYPH* glyph, int32_t m, GLYPH* const* glyphs, int32_t glyphCount, BOX* box);

// Appends a reference to glyph g at offset (0, 0) and scale 1 in every master; a glyph
// made only of components contributes copies of its components instead. Returns the
// number of components added.
int32_t AddComponentReference(GLYPH* glyph, int32_t g, GLYPH* const* glyphs, int32_t glyphCount);

// Replaces every component by a copy of its glyph's outline (components of components
// included), moved and scaled as the component says; the component list is emptied.
void DecomposeGlyphComponents(GLYPH* glyph, GLYPH* const* glyphs, int32_t glyphCount);

}  // namespace fontlib
