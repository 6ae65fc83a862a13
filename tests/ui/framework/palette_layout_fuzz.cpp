// Palette layouts ("TPal"): any bytes either read as a grid whose cells all lie inside the
// data, or are refused; the work never exceeds the cells present.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/framework/views/palette_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ui::framework::PaletteLayout layout;
  if (ui::framework::ReadPaletteLayout(std::span<const std::uint8_t>(data, size), layout)) {
    const std::size_t cells = std::size_t(layout.rows) * layout.columns;
    if (layout.tools.size() != cells || 26 + 2 * cells > size || layout.title.size() > 16) __builtin_trap();
  }
  return 0;
}
