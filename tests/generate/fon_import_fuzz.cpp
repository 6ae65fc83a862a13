// Fuzz entry point: a Windows raster font file as the bitmap import reads it, every strike
// listed, read whole and each glyph turned into pixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "generate/fon_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  std::vector<generate::FonEntry> entries;
  std::vector<generate::FonStrike> strikes;
  std::string reason;
  if (!generate::ListFonEntries(file, &entries, &reason)) return 0;
  if (!generate::ReadFonStrikes(file, entries, &strikes, &reason)) return 0;
  for (const generate::FonStrike& strike : strikes) {
    for (const auto& glyph : strike.glyphs) generate::FonGlyphPixels(strike.header, glyph);
  }
  return 0;
}
