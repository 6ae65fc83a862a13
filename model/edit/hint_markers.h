// The hint markers of a character as things to pick and drag: one row per hint above the
// glyph for the hints on x positions (types 0 and 2) and one column per hint right of it for
// the hints on y positions (types 1 and 3), 8 screen pixels apart at the current view scale.
// Selecting them with a rectangle, clearing their selection, and dragging the selected ones
// to reorder their lists.
#pragma once

#include <cstdint>
#include <vector>

#include "model/hints/hint_lists.h"

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Modes of a rectangle selection.
inline constexpr int32_t kHintSelectExtend = 0x2;  // toggle what is hit, keep the rest
inline constexpr int32_t kHintSelectPoints = 0x4;  // then select the points lying on the selected hints

// Flags of the hint hit: one hint hit at its first edge.
inline constexpr uint8_t kHintHitEdge = 0x20;

// What a rectangle selection hit: `hits` hints in all; when exactly one was hit at its first
// edge, its index and list type (0 or 1) with the edge flag.
struct HintHit {
  int32_t hits = 0;
  uint16_t index = 0;
  uint8_t type = 0;
  uint8_t flags = 0;
};

// The markers' rows: the row height and the row before the first marker of the x hints
// (above the glyph) and of the y hints (right of it).
struct HintRows {
  Fixed row = 0;
  Fixed x_base = 0;  // max(ascent, top of the glyph's box)
  Fixed y_base = 0;  // max(advance width, right of the glyph's box)
};
HintRows HintMarkerRows(ObjRef character);

void HintsSetSelected(ObjRef character, bool on);

// Hint kinds of an extent request: bit 0x10 << type (0x10 x stems, 0x20 y stems, 0x40 x
// four-edge hints, 0x80 y four-edge hints); a negative request counts every hint.
inline constexpr int32_t kEveryHintMarker = -1;
// Extends `out` by the markers of the selected hints of the kinds asked for (every hint with
// kEveryHintMarker): each by its two outer edges on its row, the rows counted from the first
// after the base. Answers the number of hints counted.
int32_t HintMarkerExtent(ObjRef character, Rect& out, int32_t which);
// The same from the empty rectangle, and only while the hint layer (entry 3 of the view's
// layer list, when one is given) is shown, unless every hint is asked for.
int32_t HintMarkerExtentIfShown(ObjRef character, ObjRef layers, Rect& out, int32_t which);
// The markers a rectangle reaches, as a rectangle selection would hit them, without
// selecting anything: each hint's list type and index, its record and its marker's box (the
// hint's edge span across half a row either side of its row).
struct HintMarker {
  int32_t type = 0;
  int32_t index = 0;
  Hint hint;
  Rect box{};
};
std::vector<HintMarker> HintMarkersHitRect(ObjRef character, const Rect& area);
bool SelectHintsInRect(ObjRef character, const Rect& area, int32_t mode, HintHit* hit);
// Reverses the hint of the type at the index: a stem's two edges change places, a four-edge
// hint's first pair and second pair; the set is then marked as edited by hand. Answers
// whether a hint was there.
bool FlipCharHint(ObjRef character, int32_t type, int32_t index);
// The hooks around a change of a character's hints: before it, the widths of its hints leave
// the font's shared hint data; after it, the widths of its hints then are added. Both take
// the character (they are the procedures of dictionary-command entries).
void HintWidthsBeforeChange(ObjRef character);
void HintWidthsAfterChange(ObjRef character);
// Moves the selected markers along the drag's dominant axis by whole rows (a vertical drag
// the x hints, a horizontal one the y hints); answers whether any hint changed place.
bool DragHintMarkers(ObjRef character, Fixed dx, Fixed dy);
