// The Set Width and Set Basepoint dialogs of the Metrics and Points commands. Both show sizes
// and coordinates in the font's units per em and answer them in its stored units, through the
// current em-unit scales.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::documents {

// Preference record 54: the Set Width dialog's last choice.
inline constexpr int kPrefSetWidth = 54;
inline constexpr int32_t kSetWidthSetTo = 3, kSetWidthChangeBy = 4, kSetWidthPercentage = 5;

struct SetWidthOptions {
  int32_t mode = kSetWidthSetTo;  // 3 set to, 4 change by an amount, 5 change by a percentage
  Fixed amount = 0;               // stored units
  Fixed percentage = 0;
};

SetWidthOptions ReadSetWidthPreference();
void WriteSetWidthPreference(const SetWidthOptions& options);
void SetWidthDefaults(std::span<uint8_t> block);

// What the Set Width dialog offers: the first glyph's width, the smallest and largest width of
// the selection and the widest the font allows (all stored units).
struct SetWidthBounds {
  Fixed first = 0;
  Fixed smallest = 0;
  Fixed largest = 0;
  Fixed allowed = 0;
};

// The amount may take no width below 0 nor above the allowed width; the percentage likewise,
// from -100 up to what the widest glyph may grow by (9000 when it has no width).
Fixed SmallestAmount(const SetWidthBounds& b);
Fixed LargestAmount(const SetWidthBounds& b);
Fixed LargestPercentage(const SetWidthBounds& b);

// Dialog 141. On OK stores the choice in `options` and answers true with `mode` 0 (set to),
// 1 (change by) or 2 (percentage) and `value` the width, amount (both stored units) or
// percentage. Without `remember` it opens with the defaults.
bool RunSetWidthDialog(Fixed* value, int32_t* mode, const SetWidthBounds& bounds, SetWidthOptions* options,
                       bool remember);

// Dialog 134: the basepoint, each coordinate within -1000 ... 1000 stored units; false on
// Cancel, the point then unchanged.
bool RunSetBasepointDialog(FixedPoint* point);

}  // namespace app::documents
