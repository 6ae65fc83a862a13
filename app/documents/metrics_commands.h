// The Metrics menu's width and spacing commands and the basepoint commands: advance widths
// set to a value, changed by an amount or a percentage within the font's limits; glyphs
// centred between equal sidebearings; basepoints set and reset; all kerning cleared. Width
// and basepoint changes are one undoable command per glyph.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::documents {

// Modes of the width change (as the set-width dialog answers them).
enum class WidthMode : int32_t { kSetTo = 0, kChangeBy = 1, kPercentage = 2 };

// The widest advance width a font of that em allows: 8 × em − 1 up to an em of 4000, else
// 32000 (16.16).
Fixed LargestAllowedWidth(int32_t em);
// A glyph's new width, clamped to [0, largest].
Fixed NewWidth(Fixed width, WidthMode mode, Fixed value, Fixed largest);

// Equalizing sidebearings. The outline moves by the difference of the centres of the advance
// and of the bounds (each centre half of one coordinate plus half of the other); with the
// menu modifier key the outline stays and the width becomes left + right (not below 0).
Fixed EqualizeShift(const Rect& bounds, Fixed width);
Fixed EqualizedWidth(const Rect& bounds);
// The basepoint proposed from selected points: the centre of their bounds.
FixedPoint SelectionCentre(const Rect& bounds);

// A font's ascent and descent (16.16 font units) are accepted when their sum lies strictly
// between 12.5 and 1000.0 and each is below 1000.0.
bool AscentDescentAccepted(Fixed ascent, Fixed descent);
// Stores accepted values (a negative ascent is not stored) and announces "EmChanged"; refused
// values raise failure 13010 when `fail` is set and change nothing otherwise.
void SetFontAscentDescent(ObjRef font, Fixed ascent, Fixed descent, bool fail);

// Applies a width change to every glyph of the list: one command (number 575) per glyph whose
// width changes, an integer width for bitmap glyphs. Answers the number of glyphs changed.
int32_t ApplyWidthChange(ObjRef manager, ObjRef glyphs, WidthMode mode, Fixed value);
// Equalizes the sidebearings of every glyph of the list that has an outline (command 580).
// With `moveWidth` only widths change; otherwise the outline moves, or only what is selected
// in it unless `wholeGlyphs` (a view showing whole glyphs) or nothing is selected.
int32_t EqualizeSidebearings(ObjRef manager, ObjRef glyphs, bool moveWidth, bool wholeGlyphs);
// Sets the basepoint of every glyph (command 520); `onlyMoved` skips glyphs already there.
int32_t SetBasepoints(ObjRef manager, ObjRef glyphs, FixedPoint point, bool onlyMoved);
// Empties the font's horizontal and vertical kerning (not undoable) after the user agreed;
// answers whether it did.
bool ClearKerning(ObjRef font);

}  // namespace app::documents
