/*
 * Sizes the kerning rows and fills their left side, turning a glyph code into its table position
 * through `positionOfCode`; an unknown code still succeeds, with -1 stored and true returned.
 */
#include "ui/framework/services/kerning_pair_source.h"

#include <algorithm>

namespace ui::framework {

void KerningItemsResize(KerningPairs::DataSource& source, int32_t count) {
  source.rows.resize(static_cast<std::size_t>(std::max<int32_t>(count, 0)));
}

bool KerningItemSetLeft(KerningPairs::DataSource& source, int32_t row, int32_t code) {
  if (row < 0 || static_cast<std::size_t>(row) >= source.rows.size()) return false;
  const auto found = source.positionOfCode.find(code);
  source.rows[static_cast<std::size_t>(row)].left = found != source.positionOfCode.end() ? found->second : -1;
  return true;
}

}  // namespace ui::framework
