// The outline view settings the View menu shows, kept program-wide: Preview, Show points, the
// three snaps and whether the layers and tool palettes are shown. They are read from the menu
// bar whenever an outline view becomes the key view, once it has put its own state there.
#pragma once

#include <cstdint>

namespace app::outline {

struct OutlineViewMenuValues {
  int32_t preview = 0;
  int32_t show_points = 0;
  int32_t snap_to_points = 0;
  int32_t snap_to_guides = 0;
  int32_t snap_to_grid = 0;
  int32_t layers_palette = 0;
  int32_t tool_palette = 0;
  friend bool operator==(const OutlineViewMenuValues&, const OutlineViewMenuValues&) = default;
};

// The values as last read.
const OutlineViewMenuValues& CurrentOutlineViewMenuValues();
// Reads the seven items' values from the menu bar (menu items 250, 260, 310, 320, 330, 620 and
// 630) into the program-wide settings and answers the last one read; without a menu bar
// nothing changes and 0 is answered.
int32_t ReadOutlineViewMenuValues();

}  // namespace app::outline
