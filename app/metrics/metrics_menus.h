// The menu bar while a metrics window is in front: the items the window never offers, those it
// always offers, the items that need a selected glyph or a kerning pair, and Undo and Redo
// named after the metric edit at the top of the document's stacks.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::metrics {

// What the menus follow of the window.
struct MetricsMenuState {
  ObjRef font = kNullObject;
  ObjRef manager = kNullObject;      // the document's manager (its undo and redo stacks)
  ObjRef selected_glyph = kNullObject;  // the glyph of the selected column; none when none
  bool vertical = false;
};

// Whether Undo or Redo in the metrics window offers the command: the edits its roads record
// (the metric and kerning edits, the glyph moves, equalizing and Set Metrics).
bool IsMetricEditCommand(ObjRef command);

// Refreshes the menu bar for the window; `becoming_key` also sets the items it never or
// always offers.
void UpdateMetricsMenus(const MetricsMenuState& state, bool becoming_key);

}  // namespace app::metrics
