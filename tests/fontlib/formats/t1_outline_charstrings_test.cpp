// The Type 1 writer's remembered charstrings and hint replacement programs: a font written
// after others has the charstrings of its glyphs as they stand, the same as written with
// nothing remembered, whatever was remembered for the glyphs as they were before.
#include "fontlib/formats/t1_outline_charstrings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fontlib/formats/t1_group_programs.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/fontlib/formats/sample_font.h"
#include "tests/fontlib/formats/t1_written.h"

namespace fontlib::test::t1write {
namespace {

void ForgetAll() {
  ForgetOutlineCharstrings();
  ForgetGroupPrograms();
}

// The decrypted part (Private dictionary, Subrs and CharStrings) of the font written.
std::string Hidden(FONT* font, uint32_t options) {
  const Written w = WriteType1(font, options, 0);
  EXPECT_EQ(w.result, 1);
  return DecryptedPart(w.bytes);
}

GLYPH& GlyphA(FONT& font) {
  return *font.glyphs->data[0];
}

void MarkFirstPathOfA(FONT& font) {
  GlyphA(font).GetNode(0)->SetFlags(kNodeMove | kNodeMark);
}

TEST(Type1OutlineCharstrings, AGlyphChangedSinceItWasWrittenIsDrawnAsItStands) {
  // The sample font (its first path of "A" marked when `marked`) is written without options,
  // then changed and written with `options`.
  struct Case {
    const char* label;
    bool marked;
    uint32_t options;
    void (*change)(FONT& font);
  };
  const Case cases[] = {
      {"unchanged", false, 0, [](FONT&) {}},
      {"a node moved", false, 0,
       [](FONT& f) { GlyphA(f).GetNode(1)->SetPoint(1, SHORTPOINT(610, 1390), 0, 0); }},
      {"the outline moved right (its side bearing)", false, 0,
       [](FONT& f) {
         GLYPH& a = GlyphA(f);
         for (int32_t i = 0; i < a.nodeCount; ++i) {
           NODE* node = a.GetNode(i);
           for (int p = 0; p < node->PointCount(); ++p) {
             const SHORTPOINT s = node->Point(1, 0, p);
             node->SetPoint(1, SHORTPOINT(static_cast<int16_t>(s.x + 30), s.y), 0, p);
           }
         }
       }},
      {"the advance changed", false, 0, [](FONT& f) { GlyphA(f).advances[0].x += 40; }},
      {"a stem moved", false, 0,
       [](FONT& f) { GlyphA(f).hints->horizontal->At(0)->position += 12; }},
      {"a path marked, marked paths left out", false, kT1SkipMarkedContours, MarkFirstPathOfA},
      {"the same marked path, marked paths left out", true, kT1SkipMarkedContours, [](FONT&) {}},
      {"flex asked for", false, kT1Flex, [](FONT&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetAll();
    const std::unique_ptr<FONT> before = fontlib::testing::MakeSampleFont();
    if (c.marked) MarkFirstPathOfA(*before);
    const std::string written = Hidden(before.get(), 0);
    EXPECT_EQ(Hidden(before.get(), 0), written);  // remembered, as made
    const std::unique_ptr<FONT> after = fontlib::testing::MakeSampleFont();
    if (c.marked) MarkFirstPathOfA(*after);
    c.change(*after);
    const std::string remembered = Hidden(after.get(), c.options);
    ForgetAll();
    EXPECT_EQ(remembered, Hidden(after.get(), c.options));
  }
  ForgetAll();
}

}  // namespace
}  // namespace fontlib::test::t1write
