// Overlap removal gives bit-identical results over whole fonts: every glyph of two fonts, alone
// and united with a copy shifted by a few thousandths of a unit (the case that runs the final
// result check), is folded into one checksum of the result's exact coordinates, contour order,
// groups and failure codes. The expected values were taken from the engine before its speed
// work; a change that moves any point by one bit, reorders contours or turns a result into a
// failure (or back) changes the checksum.
//
// The sweep takes a while under the sanitizers, so it runs only when QUILL_OVERLAP_CHECKSUMS is
// set (ctest runs it as geometry_overlap_checksums).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "runtime/core/failure.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/glyph_outlines.h"
#include "tests/support/fnv_checksum.h"

namespace {

using quill::testing::FnvChecksum;

// A glyph's result: for every contour a mark, its group and its segment count as eight-byte
// words, then the exact coordinates of its segments; one mark alone for a failure.
void AddResult(FnvChecksum* sum, BezPath* result) {
  if (result == nullptr) {
    sum->Add(uint64_t{0xDEAD});
    return;
  }
  for (const BezContour* c = result->first; c != nullptr; c = c->next) {
    sum->Add(uint64_t{0xC0});
    sum->Add(static_cast<uint64_t>(static_cast<uint32_t>(c->group)));
    sum->Add(static_cast<uint64_t>(c->segment_count));
    for (const BezSegment* s = c->first; s != nullptr; s = s->next) {
      for (const BezPoint p : {s->c1, s->c2, s->end}) {
        sum->Add(p.x);
        sum->Add(p.y);
      }
    }
  }
}

struct Case {
  const char* font;
  bool with_copy;
  BezPoint shift;
  uint64_t expected;
};

constexpr Case kCases[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, {0, 0}, 13855305118312503691ull},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     true,
     {0.007, 0.001},
     8367463511708320606ull},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
     false,
     {0, 0},
     7890231723542074652ull},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
     true,
     {0.007, 0.001},
     16294862344518266789ull},
};

TEST(OverlapChecksum, WholeFontsGiveTheSameResultsBitForBit) {
  if (std::getenv("QUILL_OVERLAP_CHECKSUMS") == nullptr) {
    GTEST_SKIP() << "QUILL_OVERLAP_CHECKSUMS is not set";
  }
  for (const Case& c : kCases) {
    const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(c.font);
    ASSERT_FALSE(glyphs.empty()) << "cannot read " << c.font;
    FnvChecksum sum;
    for (const GlyphOutline& glyph : glyphs) {
      EngineCleanup cleanup;
      BezPath* input = BezPathNew();
      AppendGlyph(input, glyph, 0, 0);
      if (c.with_copy) AppendGlyph(input, glyph, c.shift.x, c.shift.y);
      BezPath* result = nullptr;
      int16_t code = 0;
      TryWithFrame([&] { result = BezPathRemoveOverlap(input, 0); },
                   [&](int16_t failure, int32_t) { code = failure; });
      sum.Add(static_cast<uint64_t>(glyph.index));
      sum.Add(static_cast<uint64_t>(static_cast<uint16_t>(code)));
      AddResult(&sum, code == 0 ? result : nullptr);
    }
    EXPECT_EQ(sum.value(), c.expected)
        << c.font << (c.with_copy ? " with a copy shifted by (" : " alone (") << c.shift.x << ", "
        << c.shift.y << "), " << glyphs.size() << " glyphs";
  }
}

}  // namespace
