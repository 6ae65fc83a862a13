// Composite Information: which glyph a selected component draws and where it sits. A number
// that would make the composite contain itself, at any depth, is refused and the old one put
// back; a number without a glyph is replaced by the nearest one that has a glyph and makes no
// cycle, looking upwards first.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::outline {

inline constexpr int32_t kCompositeInfoDialog = 129;
// Dialog 129's items.
inline constexpr int16_t kCompositeFontName = 5, kCompositeGlyphName = 7, kComponentNumber = 9;
inline constexpr int16_t kComponentX = 11, kComponentY = 13;

// Whether pointing `component` at glyph `number` is refused: the composite's own number
// `own`, or a glyph whose outline reaches a component of `own`. The walk remembers the
// glyphs it has seen, so a cycle already in the font ends it. The component keeps its number.
bool ComponentGlyphInvalid(ObjRef component, int32_t own, int32_t number);
// number + 1, number - 1, number + 2, ... (within 0 to 0x7FFF): the first whose glyph exists
// and which ComponentGlyphInvalid accepts; -1 when there is none.
int32_t NearestValidComponentGlyph(ObjRef component, int32_t own, int32_t number);

// Runs the dialog on the selected component of the path list (a copy the caller owns) of
// `character`; answers whether it ended with OK. On OK a changed number is also pasted as a
// component into the selected glyphs, and the component moves to the typed position.
bool CompositeInfoDialog(ObjRef view, ObjRef paths, ObjRef font, ObjRef character);

}  // namespace app::outline
