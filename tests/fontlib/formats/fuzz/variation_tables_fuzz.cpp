// Fuzz entry point: 'fvar' and 'gvar' read into a small library font. The input is a 16-bit
// big-endian length, that many bytes of 'fvar', then 'gvar'.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/formats/variation_tables.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/ot_buffer.h"
#include "fontlib/outline/node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fontlib;
  if (size < 2) return 0;
  const size_t split = std::min<size_t>(size - 2, size_t{data[0]} << 8 | data[1]);
  const std::span<const uint8_t> fvar(data + 2, split), gvar(data + 2 + split, size - 2 - split);
  FONT font(0);
  for (int32_t k = 0; k < 3; ++k) {
    auto* g = new GLYPH(1);
    g->advances[0].x = 500;
    const SHORTPOINT corners[4] = {{50, 0}, {50, 700}, {450, 700}, {450, 0}};
    for (int32_t n = 0; n < 4 * k; ++n) {
      NODE_BUFFER node;
      node.Set(1, n % 4 == 0 ? kNodeMove : (n % 4 == 2 ? kNodeQuadratic : kNodeLine), &corners[n % 4]);
      g->AppendNode(node);
    }
    font.glyphs->Append(&g, 1);
  }
  try {
    FVAR_TABLE(&font).ReadFrom(fvar);
  } catch (const OT_EXCEPTION&) {
  }
  try {
    GVAR_TABLE(&font).ReadFrom(gvar);
  } catch (const OT_EXCEPTION&) {
  }
  return 0;
}
