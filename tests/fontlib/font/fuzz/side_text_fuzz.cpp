// Fuzzes the text readers of a font's side files: the same bytes read as an AFM text and as an
// INF text into a fresh metrics record that is then carried into a small font and written out
// again as AFM and INF text, and read as a classes file (or the assistance file or class list
// its first line names) into the font, whose classes are then written. Nothing may crash or run
// away; what the readers answer does not matter.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fontlib/font/afm_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/inf_file.h"
#include "fontlib/glyph/glyph.h"

namespace {

// A font of two named glyphs the records can match.
fontlib::FONT* NewFuzzFont() {
  static constexpr const char* kNames[] = {"A", "V"};
  auto* font = new fontlib::FONT(1);
  for (const char* name : kNames) {
    auto* glyph = new fontlib::GLYPH(1);
    glyph->SetName(name, 0);
    glyph->advances[0].x = 500;
    font->glyphs->Append(&glyph, 1);
  }
  return font;
}

// Glyphs the file names and the font lacks are dropped from its classes.
int KeepKnownGlyphs(const std::vector<std::string>&, void*) { return 7; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fontlib::FONTMETRICS record;
  fontlib::ReadAfmText(&record, text);
  fontlib::ReadInfText(&record, text);
  (void)fontlib::AfmText(record, 0);
  (void)fontlib::InfText(record, 0x2001);
  fontlib::FONT* font = NewFuzzFont();
  font->ApplyMetrics(&record, 0x11F, 0.5, 0);
  std::string classes(text);
  (void)font->ReadClassesFile(256, classes.data(), KeepKnownGlyphs);
  std::ostringstream written;
  font->WriteClassesFile(written);
  delete font;
  return 0;
}
