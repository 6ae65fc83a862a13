// Fuzzes the TrueType font reader: a file from outside read into a new document font (a
// collection's first member chosen), freed again. Damaged files fail; nothing may crash,
// loop or run away.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/fontio/truetype_font_read.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fuzz/fuzz_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first font readies the classes; the glyph classes join them once.
  fontio::fuzzing::FreeFuzzFont(fontio::fuzzing::NewFuzzFont());
  static const bool glyphs = [] {
    RegisterGlyphClasses();
    return true;
  }();
  (void)glyphs;
  ObjRef font = kNullObject;
  TryWithFrame([&] { font = fontio::TrueTypeFontRead(std::span<const uint8_t>(data, size), {}); },
               [](int16_t, int32_t) {});
  if (font != kNullObject) Release(font);
  return 0;
}
