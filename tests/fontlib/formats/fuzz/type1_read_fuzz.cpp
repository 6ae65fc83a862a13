// Feeds outside bytes to the Type 1 reader: PFB or PFA framing, eexec, the dictionary walk
// and the charstring interpreter, then a look at every glyph read, its paths reversed as the
// writer reverses a clockwise glyph (its hint groups reordered with them), then the font
// handed on as a read font is (completed, a Multiple Master font split into its masters and
// walked).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/font_transfer.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/glyph/glyph.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The library started as every read finds it (once): its options on, so that an own
  // encoding array is also compared with the known encodings.
  InitLibrary(nullptr);
  T1_PARSER parser(std::vector<uint8_t>(data, data + size));
  FONT* font = nullptr;
  Type1Reader::ImportFont(&parser, &font, nullptr);
  if (font != nullptr) {
    BOX box;
    for (int32_t i = 0; i < font->glyphs->count; ++i) {
      GLYPH* g = font->glyphs->data[i];
      for (int32_t m = 0; m < g->masters; ++m) g->GetBounds(&box, m);
      g->ReverseContours();
    }
    zt2qlm_transfer receiver;
    // A false answer means the font was deleted on the way.
    if (!SendFontToReceiver(2, 0, font, &receiver, 0, 1, 1, nullptr)) font = nullptr;
  }
  delete font;
  return 0;
}
