#include "app/documents/command_selection.h"

#include <algorithm>

#include "app/documents/document_view.h"
#include "runtime/collections/mlist.h"

namespace app::documents {

bool CommandSelectionSetup(ObjRef view, CommandSelection* record) {
  *record = CommandSelection{};
  record->whole_glyphs = (ViewUserFlags(view) & kViewWholeGlyphs) != 0;
  record->selection = CurrentSelection();
  const int32_t size = record->selection != kNullObject ? MListSize(record->selection) : 0;
  record->count = int16_t(std::min<int32_t>(size, INT16_MAX));
  if (record->count < 1) return false;
  if (record->count == 1) {
    SelectionInfo& info = record->info;
    if (SelectionGetInfo(MListAt(record->selection, 0), &info, kCountEverything) == 0) {
      record->whole_glyphs = true;
    } else if (!record->whole_glyphs) {
      record->one_point = info.points_selected == 1;
      record->one_component = info.components_selected == 1;
      record->one_template_item = info.bitmaps_selected == 1;
    }
  }
  return true;
}

}  // namespace app::documents
