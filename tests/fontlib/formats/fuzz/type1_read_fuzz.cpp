// Feeds outside bytes to the Type 1 reader: PFB or PFA framing, eexec, the dictionary walk
// and the charstring interpreter, then a look at every glyph read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/glyph/glyph.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  T1_PARSER parser(std::vector<uint8_t>(data, data + size));
  FONT* font = nullptr;
  Type1Reader::ImportFont(&parser, &font, nullptr);
  if (font != nullptr) {
    BOX box;
    for (int32_t i = 0; i < font->glyphs->count; ++i) {
      GLYPH* g = font->glyphs->data[i];
      for (int32_t m = 0; m < g->masters; ++m) g->GetBounds(&box, m);
    }
  }
  delete font;
  return 0;
}
