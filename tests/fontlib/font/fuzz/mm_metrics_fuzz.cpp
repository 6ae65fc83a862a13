// Fuzzes the reader of Windows Multiple Master metrics files: the bytes read with every flag
// into a small two-master font, whose glyphs the file's codes and names can match, and the
// font written out again with whatever design the file gave it. Nothing may crash or run away;
// what the reader answers does not matter.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/mmm_file.h"
#include "fontlib/glyph/glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr const char* kNames[] = {"A", "V", "a.alt", "b.alt"};
  fontlib::FONT font(1);
  font.design->AddAxis("Weight");
  for (const char* name : kNames) {
    auto* glyph = new fontlib::GLYPH(2);
    glyph->SetName(name, 0);
    font.glyphs->Append(&glyph, 1);
  }
  (void)fontlib::ReadMmmBytes(&font, std::span<const uint8_t>(data, size), 0xF);
  (void)fontlib::MmmBytes(font, "Fuzz");
  return 0;
}
