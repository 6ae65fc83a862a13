// What a glyph command acts on: the glyphs of the fact "CharSelection" and, when exactly one
// glyph is selected, the summary of what is selected in it. The view's whole-glyphs flag says
// whether a command moves whole glyphs or only their selected items; a single glyph with
// nothing selected in it is always taken whole.
#pragma once

#include <cstdint>

#include "model/edit/selection_info.h"
#include "runtime/core/object.h"

namespace app::documents {

struct CommandSelection {
  SelectionInfo info;                 // filled only for a single selected glyph
  ObjRef selection = kNullObject;     // the "CharSelection" list (not retained)
  int16_t count = 0;
  bool whole_glyphs = false;
  bool one_point = false;
  bool one_component = false;
  bool one_template_item = false;
};

// Fills the record for the view; true when at least one glyph is selected.
bool CommandSelectionSetup(ObjRef view, CommandSelection* record);

}  // namespace app::documents
