// The Hints menu of the outline view: each hint command (Add vertical and horizontal hint,
// the four-edge hints from points, Build and Split serif, Change hint direction, Autohint)
// as one undoable command on the outline glyph through the view's document manager, and
// the items enabled by what the glyph's selection allows.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

class OutlineView;

// Builds and performs hint command `number` (830-920) on the outline glyph; nothing when it
// would change nothing.
void OutlineHintCommand(OutlineView& view, int16_t number, int32_t value);

// Enables 830-910 by the glyph's hint command state, enables 920 when the glyph has contours
// or components and checks it while the glyph keeps automatic hints.
void UpdateHintMenuItems(ObjRef character);

void InstallHintMenuMethods();
