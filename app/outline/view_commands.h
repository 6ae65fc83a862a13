// The outline view's own View and Edit commands: Next and Previous glyph (wrapping round the
// font's character numbers), Show points and Preview (following their check marks), Select
// all (every point, or with Alt and hints shown every hint) and Next and Previous point.
#pragma once

#include "runtime/core/object.h"

class OutlineView;

// The view shows the glyph and posts it as the selection commands act on.
void OutlineSwitchToGlyph(OutlineView& view, ObjRef character);
// The character number after (or before) `number` among the font's `count` numbers.
int32_t StepCharNumber(int32_t number, int32_t count, bool forward);

void InstallOutlineViewCommandMethods();
