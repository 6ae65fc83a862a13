// What the bit-editing tools share while a drag is in progress: the strike's edge limits,
// the pixel and the corner under a point, a box moved and kept touching the limits, the
// floating paste merged into a tool's working copy, and the one drag record with its common
// start (working copy, paste taken off the character) and its common end (one undoable
// command that replaces the character's bits).
#pragma once

#include <cstdint>
#include <functional>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {

// The area a bitmap of the strike may be drawn in, whole pixels, inclusive: columns -8·em to
// 8·em - 1, rows -maxDescent to maxAscent - 1.
GlyphRect StrikeEdgeLimits(ObjRef strike);

// The pixel whose square holds the point (the point less half a unit, rounded) and the pixel
// corner nearest to it, both in whole 16.16 units.
FixedPoint PixelUnder(FixedPoint p);
FixedPoint CornerAt(FixedPoint p);

bool RectContains(const GlyphRect& r, FixedPoint p);
GlyphRect RectIntersection(const GlyphRect& a, const GlyphRect& b);
GlyphRect RectUnion(const GlyphRect& a, const GlyphRect& b);
// The rectangle spanned by two points, sides ordered.
GlyphRect SpannedRect(FixedPoint a, FixedPoint b);

// The box moved by (dx, dy), then pushed back so that it still touches the limits: a left
// edge beyond the right limit comes onto it, a right edge before the left limit onto it,
// likewise bottom and top.
GlyphRect MoveBoxWithin(const GlyphRect& box, Fixed dx, Fixed dy, const GlyphRect& limits);

// Merges the floating paste (or none) into a tool's working copy within the limit (ORed) and
// sets the copy's selection to its whole inclusive box or to none. Answers the area that
// changed on screen: the paste's inclusive box, or without a paste the copy's former
// selection. Nothing is recorded for undo.
GlyphRect MergePasteIntoCopy(ObjRef paste, ObjRef target, GlyphRect limit, bool select_all);

// Commits the character's floating paste and selects all of its bits or nothing. With a
// target (a tool's working copy) this is MergePasteIntoCopy. Without one, a floating paste is
// merged into a copy of the bits within the limit in one undoable command (number 1013) that
// also removes the paste; without a paste the bits' selection is set directly (not undoable)
// and "DictChanged" is posted for the character. The limit defaults to the strike's edge
// limits. Answers the area that changed.
GlyphRect CommitPasteAndSelect(ObjRef character, ObjRef manager, bool select_all, ObjRef target = kNullObject,
                               const GlyphRect* limit = nullptr);

// Clears the floating paste, or else the selected pixels of the bits, in one undoable
// command with the number (Clear, and the clearing half of Cut); nothing without either.
void ClearBitmapSelection(ObjRef character, ObjRef manager, int16_t number);

// Builds a dictionary command with the number through `record` and performs it through the
// manager; a failure frees the half-built command and travels on.
void PerformDictCommand(ObjRef manager, int16_t number, const std::function<void(ObjRef command)>& record);
// Records `bits` as the character's new bits with the change notice, and the removal of a
// floating paste the character holds.
void RecordNewBits(ObjRef command, ObjRef character, ObjRef bits);

// The drag record of the Pencil, Eraser and Transpose: one drag at a time.
struct BitDrag {
  ObjRef character = kNullObject;  // the bitmap character being edited
  ObjRef bits = kNullObject;       // its bits when the drag began (not retained)
  ObjRef working = kNullObject;    // the tool's copy, retained
  ObjRef taken_paste = kNullObject;  // the floating paste taken off the character, retained
  GlyphRect limits = kEmptyBounds;
  GlyphRect box = kEmptyBounds;    // the Transpose's box, the drawn one below
  GlyphRect drawn = kEmptyBounds;
  FixedPoint last{};
  int mode = 0;
  uint32_t last_modifiers = 0;
  bool changed = false;
  bool active = false;
};
BitDrag& CurrentBitDrag();

// The bitmap character the bitmap window has current (the application fact
// "BMCharSelection"), or none.
ObjRef SelectedBitmapCharacter();

// The common start: the character, its bits and the strike's edge limits are taken; the
// working copy is a clone of the bits with a floating paste merged in and taken off the
// character. Answers false (nothing to drag) without bits.
bool BeginBitDrag(BitDrag& drag);
// The common end: a taken paste goes back onto the character; when the drag changed
// something the trimmed working copy becomes the character's bits in one command with the
// number, which also removes a floating paste. The working copy is released in every case.
void EndBitDrag(BitDrag& drag, ObjRef manager, int16_t number);
// Releases the working copy and puts a taken paste back (the failure path).
void AbandonBitDrag(BitDrag& drag);

}  // namespace bitmaps
