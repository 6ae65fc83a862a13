// The transform dialog lays out four rows of controls alike. Each row's items are numbered
// from its base: base + 1 the caption, + 2 the list of transformations, + 3 and + 4 the
// "Horizontally" and "Vertically" buttons, + 7 to + 9 the number fields, + 23 the list of
// points; the captions between belong to the row too.
#pragma once

#include <cstdint>

namespace ui::framework {

// The first item number of row `row` (0 to 3): 6, 30, 54, 78.
constexpr int32_t TransformRowItemBase(int16_t row) { return int32_t{row} * 24 + 6; }

}  // namespace ui::framework
