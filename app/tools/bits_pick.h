// Picking the bitmaps placed in a character (its "bits" list): a corner of a bitmap's box or
// an inked pixel of its body under the click, or every bitmap wholly inside a marquee. The
// topmost (last) bitmap is tried first. Selection is bit 0 of a bitmap's flags.
#pragma once

#include <cstdint>

#include "model/edit/element_refs.h"
#include "model/edit/placed_bitmaps.h"
#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

// Modes and modifiers as the outline's pick (char_pick.h); answers whether a bitmap was hit.
bool BitsPick(ObjRef bits, const Rect& area, uint32_t modifiers, int16_t mode, ElementRef& out);
