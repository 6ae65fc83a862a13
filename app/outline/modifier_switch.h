// Switching tools for as long as modifier keys are held in the outline view: Control and
// Space give the zoom-in magnifier (zoom-out with Alt), Control alone the selection tool,
// Space alone the hand; while a magnifier is current any modifier keeps a magnifier, Alt
// choosing the zoom-out one. The tool that was current before the first switch is saved and
// comes back when the keys are released.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/object.h"

class OutlineView;

// The tools a switch can pick.
struct SwitchTools {
  ObjRef select = kNullObject;
  ObjRef hand = kNullObject;
  ObjRef zoom_in = kNullObject;
  ObjRef zoom_out = kNullObject;
};

struct ToolSwitch {
  std::vector<ObjRef> set;  // to make the application's tool, in order
  ObjRef saved = kNullObject;
};

// The switch for the modifier bits, the current tool and the saved tool (none when no
// switch is active).
ToolSwitch TemporaryToolSwitch(uint32_t modifiers, ObjRef current, ObjRef saved, const SwitchTools& tools);

// The view's answer to changed modifiers: the switch made through the application's tool.
void OutlineModifiersChanged(OutlineView& view, uint32_t modifiers);
