// What the Auto Space and Auto Kern dialogs share: glyph texts kept to the glyphs a font has,
// the spacing trio (Closer, normal, Farther) with its slider and field, and the tab control
// cut to its first tab in easy mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/core/object.h"

namespace app::metrics {

// Rewrites a glyph text (a field of `size` bytes) so that it holds only the glyphs of the
// font it names, each as it was typed, in order.
void NormaliseGlyphListText(char* text, std::size_t size, ObjRef font);

// The spacing items of a dialog: three buttons setting 0, 100 and 200, a slider and an
// integer field 0..200 that follow each other.
struct SpacingItems {
  int16_t closer, normal, farther, slider, field;
};
void DefineSpacingItems(const SpacingItems& items, int16_t spacing);
// Answers whether the item was one of the spacing items (and did its part).
bool SpacingItemHit(const SpacingItems& items, int16_t event, int16_t item);

// Easy mode keeps the first tab only; a switch of mode selects the first tab.
void FitTabsToMode(int16_t tab_item, bool easy, int tab_count);

}  // namespace app::metrics
