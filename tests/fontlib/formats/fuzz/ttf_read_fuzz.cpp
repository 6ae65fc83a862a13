// Feeds outside bytes to the TrueType reader into the library font on its own (no container
// pass before it): the first byte picks the reading options (cubic or quadratic outlines,
// reversed contours, 1000 units, composites decomposed, TrueType data kept, embedded bitmaps),
// the rest is the font file. A font read also takes the file's bitmaps by character code.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t options = data[0] & (kTTKeepData | kTTCubic | kTTReversed | kTTThousandUnits | kTTDecompose | kTTBitmaps);
  std::span<const uint8_t> file(data + 1, size - 1);
  FONT* font = nullptr;
  TrueTypeReader reader(file, 0);
  if (reader.ReadFont(&font, nullptr, options) == 0 && font != nullptr) {
    BOX box;
    for (int32_t i = 0; i < font->glyphs->count; ++i) {
      if (GLYPH* g = font->glyphs->data[i]) g->GetBounds(&box, 0);
    }
    reader.ReadKerning(font);
    TrueTypeReader(file, 0).ImportBitmapsByCode(font, (data[0] & 0x80) != 0);
  }
  delete font;
  return 0;
}
