// The outline view's keys: the arrows nudge the selected points of the edited glyph by the
// preference's distance (Shift ten times, Caps Lock a tenth) as one undoable "Move"; Tab
// deselects; Enter toggles the keyboard lock; with the lock closed, digits and the grave
// accent pick tools and the letters o, t, g, h pick (or, with Caps Lock, show and hide) the
// layers.
//
// Keys arrive as the framework's key codes: a virtual key ORed with 0x1000, else the
// character code.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

class OutlineView;

inline constexpr int32_t kKeyBackspace = 0x1008, kKeyTab = 0x1009, kKeyLineFeed = 0x100A, kKeyReturn = 0x100D;
inline constexpr int32_t kKeySpace = 0x1020, kKeyLeft = 0x1025, kKeyUp = 0x1026, kKeyRight = 0x1027,
                         kKeyDown = 0x1028, kKeyDelete = 0x102E;
// The preference holding the nudge distance (16.16, user units).
inline constexpr int kPrefNudgeDistance = 1;

// The step of one arrow key press: Shift multiplies by 10, Caps Lock then divides by 10
// (integer division of the 16.16 value, towards zero).
Fixed NudgeStep(Fixed distance, uint32_t modifiers);
// Moves the selected points of the edited glyph by the offset as one "Move" command through
// the document manager; false (and nothing done) when no point is selected.
bool NudgeSelection(OutlineView& view, FixedPoint offset);
// Handles a key; false when the view has no use for it.
bool OutlineViewKeyDown(OutlineView& view, int32_t key);
