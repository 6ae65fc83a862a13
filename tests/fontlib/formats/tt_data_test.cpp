// The TrueType data a font keeps when read with kTTKeepData (programs, limits, grid-fitting
// ranges, vertical device metrics, device sizes, and per glyph its record, linear threshold
// and device widths) equals fontTools' reading of the same tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

constexpr const char* kFont = QUILL_SOURCE_DIR "/tests/fuzz/corpus/truetype_read_fuzz/device-tables.ttf";

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// The library font's TrueType data in the text form of truetype_data_dump.py.
std::string KeptData(const FONT& font) {
  const TT_INFO& tt = font.ttInfo;
  std::string out = "maxp";
  for (int32_t v : tt.maxpLimits) out += " " + std::to_string(v);
  out += "\ncvt " + Hex(tt.cvt) + "\ngasp";
  for (size_t i = 0; i < tt.gasp.size(); ++i) {
    out += " " + std::to_string(tt.gasp[i].rangeMaxPPEM) + ":" + std::to_string(tt.gasp[i].behaviour);
  }
  out += "\nvdmx";
  for (const VdmxRecord& r : tt.vdmx) out += " " + std::to_string(r.yPelHeight) + ":" + std::to_string(r.yMax) + ":" + std::to_string(r.yMin);
  out += "\nhdmx";
  for (uint8_t size : tt.hdmxSizes) out += " " + std::to_string(size);
  out += "\n";
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    if (g == nullptr || g->ttGlyph == nullptr) continue;
    const TT_GLYPH_RECORD& r = *g->ttGlyph;
    out += std::string("glyph ") + g->GetName() + " " + std::to_string(r.endPointCount) + " " + std::to_string(r.box.min.x) + " " +
           std::to_string(r.box.min.y) + " " + std::to_string(r.box.max.x) + " " + std::to_string(r.setting);
    for (int32_t k = 0; k < r.extraCount; ++k) out += " " + std::to_string(r.extraBytes[k]);
    out += "\n";
  }
  return out;
}

TEST(TrueTypeData, KeptTablesAndGlyphRecordsEqualFontToolsReading) {
  std::string expected;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/truetype_data_dump.py", kFont},
                                       &expected),
            0)
      << expected;
  // fontTools warns about the fixture's early creation date on its error stream.
  expected = expected.substr(expected.find("maxp"));
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(kFont);
  FONT* font = nullptr;
  TrueTypeReader reader(bytes, 0);
  ASSERT_EQ(reader.ReadFont(&font, nullptr, kTTKeepData), 0);
  EXPECT_EQ(KeptData(*font), expected);
  EXPECT_EQ(font->ttInfo.headFlags & 0x10000u, 0x10000u);
  delete font;

  // Without the option nothing of it is kept with the glyphs.
  font = nullptr;
  TrueTypeReader plain(bytes, 0);
  ASSERT_EQ(plain.ReadFont(&font, nullptr, 0), 0);
  for (int32_t i = 0; i < font->glyphs->count; ++i) EXPECT_EQ(font->glyphs->data[i]->ttGlyph, nullptr) << i;
  EXPECT_TRUE(font->ttInfo.cvt.empty());
  delete font;
}

}  // namespace
}  // namespace fontlib::test
