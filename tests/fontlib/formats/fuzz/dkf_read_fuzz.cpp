// Feeds outside bytes to the DKF reader; a font that reads is written again and the written
// file read back, and every glyph's bounds are taken.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/glyph/glyph.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FONT font(1);
  if (!ReadDkfFile(std::span<const uint8_t>(data, size), DKF_FUZZ_KIND, &font, "", nullptr)) return 0;
  BOX box;
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    GLYPH* g = font.GetGlyph(i);
    for (int32_t m = 0; g != nullptr && m < g->masters; ++m) g->GetBounds(&box, m);
  }
  DKF_WRITER writer;
  if (writer.WriteFont(&font)) {
    FONT again(0);
    ReadDkfFile(writer.bytes(), 1, &again, "", nullptr);
  }
  return 0;
}
