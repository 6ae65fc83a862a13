/*
 * Holds one program-wide copy of the menu's view settings and refreshes it on request. A table
 * ties each menu item to a field, and reading walks the table, asking the menu bar for each value.
 */
#include "app/outline/outline_menu_values.h"

#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "ui/framework/app/application.h"

namespace app::outline {
namespace {

OutlineViewMenuValues& Values() {
  static OutlineViewMenuValues values;
  return values;
}

struct MenuValue {
  uint16_t item;
  int32_t OutlineViewMenuValues::*value;
};
// The order matters to callers: the value answered is that of the last row, item 630, so a row
// added below it changes the answer.
constexpr MenuValue kMenuValues[] = {
    {250, &OutlineViewMenuValues::preview},        {260, &OutlineViewMenuValues::show_points},
    {310, &OutlineViewMenuValues::snap_to_points}, {320, &OutlineViewMenuValues::snap_to_guides},
    {330, &OutlineViewMenuValues::snap_to_grid},   {620, &OutlineViewMenuValues::layers_palette},
    {630, &OutlineViewMenuValues::tool_palette},
};

}  // namespace

const OutlineViewMenuValues& CurrentOutlineViewMenuValues() { return Values(); }

int32_t ReadOutlineViewMenuValues() {
  const ObjRef menu = ui::framework::MenuBar();
  if (menu == kNullObject) return 0;
  int32_t last = 0;
  for (const MenuValue& m : kMenuValues) {
    last = static_cast<int32_t>(Send(menu, kMsgMMenuGetValue, int32_t(m.item)));
    Values().*m.value = last;
  }
  return last;
}

}  // namespace app::outline
