// Fuzzes the readers of side metrics files: the same bytes read as an AFM text (followed by
// an INF text) and as a PFM file into fresh metrics records, then carried into a small font. Nothing may crash or run
// away; what the readers answer does not matter.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fontlib/font/afm_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/inf_file.h"
#include "fontlib/font/pfm_file.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fontlib::FONTMETRICS afm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fontlib::ReadAfmText(&afm, text);
  fontlib::ReadInfText(&afm, text);
  fontlib::FONTMETRICS pfm;
  (void)fontlib::ReadPfmBytes(&pfm, std::span<const uint8_t>(data, size));
  fontlib::FONT* font = NewFuzzFont();
  font->ApplyMetrics(&afm, 0x11F, 0.5, 0);
  font->ApplyMetrics(&pfm, 0x150, 0.5, 0);
  delete font;
  return 0;
}
