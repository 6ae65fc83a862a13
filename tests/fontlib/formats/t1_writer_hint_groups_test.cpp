// Hint replacement as the Type 1 writer draws it: a glyph is written and read back, and every
// node lying on an edge of one of its stems must be drawn while a stem with that edge is in
// force, whichever way the glyph's paths run and wherever its groups were made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/hint_groups.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/formats/sample_font.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/fontlib/glyph/hint_coverage.h"

namespace fontlib::test::t1write {
namespace {

using fontlib::testing::Joined;
using fontlib::testing::NewGlyph;
using fontlib::testing::UncoveredNodes;

// The glyph written alone in a font and read back: the nodes its groups leave uncovered.
std::vector<std::string> UncoveredWhenWritten(GLYPH* g, uint32_t options) {
  auto font = std::make_unique<FONT>(0);
  SetString(&font->info.fontName, "Test-Regular");
  SetString(&font->info.familyName, "Test");
  font->info.SetUnitsPerEm(1000);
  font->glyphs->Append(&g, 1);
  const Written w = WriteType1(font.get(), options, 0);
  EXPECT_EQ(w.result, 1);
  ReadResult back = ReadType1(w.bytes);
  if (back.result != 1) return {"(not read)"};
  for (int32_t i = 0; i < back.font->glyphs->count; ++i) {
    const GLYPH* read = back.font->glyphs->data[i];
    if (std::string(read->GetName()) != "g") continue;
    if (read->hints == nullptr || read->hints->program.count == 0) return {"(no hint replacement)"};
    return UncoveredNodes(*read);
  }
  return {"(no glyph)"};
}

TEST(Type1WriterHintGroups, EveryNodeIsDrawnUnderAStemOnIt) {
  enum Source { kBuiltOnGlyph, kStemsGroupedWhenWritten, kAutohintedGlyph, kAutohintedWhenWritten };
  for (const fontlib::testing::HintedShape& shape : fontlib::testing::HintedShapes()) {
    for (const bool clockwise : {false, true}) {
      for (const Source source : {kBuiltOnGlyph, kStemsGroupedWhenWritten, kAutohintedGlyph, kAutohintedWhenWritten}) {
        GLYPH* g = NewGlyph("g", 1000);
        shape.AddTo(*g, clockwise);
        ASSERT_EQ(g->GetOuterDirection(0) != 0, clockwise) << shape.label;
        uint32_t options = 0;
        if (source == kBuiltOnGlyph || source == kStemsGroupedWhenWritten) {
          g->hints = new HINTS(1);
          for (const STEM& s : shape.stems) g->hints->horizontal->Append(&s, 1);
          if (source == kBuiltOnGlyph) BuildHintReplacement(g);
        } else if (source == kAutohintedGlyph) {
          AutohintGlyph(g, 0, nullptr, 0, 1000, AUTOHINT_PARAMS(), 1);
        } else {
          options = kT1Autohint;
        }
        EXPECT_EQ(Joined(UncoveredWhenWritten(g, options)), "")
            << shape.label << (clockwise ? ", clockwise" : "") << ", source " << source;
      }
    }
  }
}

}  // namespace
}  // namespace fontlib::test::t1write
