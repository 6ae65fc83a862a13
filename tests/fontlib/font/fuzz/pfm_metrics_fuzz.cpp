// Fuzzes the reader of PFM files: the bytes read into a metrics record whose encoding names the
// codes, carried into a small font and written out again as a PFM file. Nothing may crash or
// run away; what the reader answers does not matter.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/pfm_file.h"
#include "fontlib/glyph/glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr const char* kNames[] = {"A", "V"};
  fontlib::FONTMETRICS record;
  record.encoding.SetName(65, "A");
  record.encoding.SetName(86, "V");
  (void)fontlib::ReadPfmBytes(&record, std::span<const uint8_t>(data, size));
  (void)fontlib::PfmBytes(record, 0);
  fontlib::FONT font(1);
  for (const char* name : kNames) {
    auto* glyph = new fontlib::GLYPH(1);
    glyph->SetName(name, 0);
    glyph->advances[0].x = 500;
    font.glyphs->Append(&glyph, 1);
  }
  font.ApplyMetrics(&record, 0x15F, 0.5, 0);
  return 0;
}
