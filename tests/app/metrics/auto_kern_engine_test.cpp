// The auto kern engine on glyphs of known shape: the value is the target less the measured
// gap (or minus the gap where the glyphs share no row of ink), the threshold, the tighten and
// loosen switches, the limit with and without keeping existing pairs, zero values for known
// pairs, the skipped pairs, the glyph lists (ranges, typed text with "/name" tokens), the
// common pairs, and the largest values chosen first.
#include "app/metrics/auto_kern_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "glyph_command_fixture.h"
#include "model/document/kerning.h"
#include "named_glyph_font.h"

namespace app::metrics {
namespace auto_kern {

namespace ef = app::documents::testing::ef;
using PairTable = std::map<std::pair<int, int>, double>;

class AutoKernEngineTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    // Glyphs of squares: "L" ink 0..100 at the bottom half, "T" ink 0..100 at the top half
    // (they share no row of ink), "o" and the digits ink 20..80 over the whole height; each
    // 100 wide.
    Glyph('L', 0, 100, 0, 300);
    Glyph('T', 0, 100, 400, 700);
    for (int code : {int('o'), int('1'), int('2'), int('V')}) Glyph(code, 20, 80, 0, 700);
    testing::NameGlyphs(glyph.font, {{'L', "L"}, {'T', "T"}, {'o', "o"}, {'1', "one"}, {'2', "two"}, {'V', "V"}});
    PutObject(glyph.font, kTagKernPairs, kTagHandOver, NewKerning());
    AutoKernJobInit(job, glyph.font);
    job.target = ef::U(50);
  }
  void Glyph(int code, double x0, double x1, double y0, double y1) {
    const ObjRef g = FontGetChar(glyph.font, code, nullptr, true);
    MListInsLast(CompPathList(ef::Outline(g)), ef::Square(x0, y0, x1, y1));
    PutReal(g, kTagWidth, 0, ef::U(100));
  }
  PairTable All() {
    PairTable out;
    PairForAll(
        job.pairs, [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  AutoKernJob job;
};

TEST_F(AutoKernEngineTest, EachPairsValueFollowsItsGapAndTheSwitches) {
  // o then V: gap 20 + 20 = 40, so 10 looser; L then T share no row: minus the distance
  // between their extremes (100).
  struct Case {
    const char* name;
    int first, second;
    bool tighten, loosen;
    double threshold;
    PairTable expected;
  };
  const Case cases[] = {
      {"target less the gap", 'o', 'V', true, true, 0, {{{'o', 'V'}, 10}}},
      {"no loosening", 'o', 'V', true, false, 0, {}},
      {"below the threshold", 'o', 'V', true, true, 10, {}},
      {"no row of ink in common", 'L', 'T', true, true, 0, {{{'L', 'T'}, -100}}},
      {"no tightening", 'L', 'T', false, true, 0, {}},
      {"digits with digits are skipped", '1', '2', true, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(job.pairs, kMsgDictRemoveAll);
    job.may_tighten = c.tighten;
    job.may_loosen = c.loosen;
    job.threshold = ef::U(c.threshold);
    EvaluateKernPair(job, c.first, c.second);
    EXPECT_EQ(All(), c.expected);
  }
  // A known pair whose value falls below the threshold is removed.
  Send(job.pairs, kMsgDictRemoveAll);
  PutPair(job.pairs, 'o', 'V', ef::U(-30));
  job.threshold = ef::U(20);
  EvaluateKernPair(job, 'o', 'V');
  EXPECT_EQ(All(), PairTable{});
}

TEST_F(AutoKernEngineTest, TheLimitStopsNewPairsAndKeepingExistingStopsChanges) {
  PutPair(job.pairs, 'o', 'V', ef::U(-5));
  job.limit_on = true;
  job.pair_limit = 1;
  job.keep_existing = true;
  KernGlyphLists(job, GlyphListKind::kText, "o L", GlyphListKind::kText, "V T");
  EXPECT_EQ(All(), (PairTable{{{'o', 'V'}, -5}})) << "nothing added or changed";
  job.keep_existing = false;
  KernGlyphLists(job, GlyphListKind::kText, "o L", GlyphListKind::kText, "V T");
  EXPECT_EQ(All(), (PairTable{{{'o', 'V'}, 10}})) << "the known pair is updated, none added";
}

TEST_F(AutoKernEngineTest, GlyphListsAndTheLargestValuesFirst) {
  EXPECT_EQ(GlyphListCodes(job, GlyphListKind::kRanges, ""), (std::vector<int32_t>{'A', 'B', 'L', 'T', 'V', 'o', '1', '2'}));
  // The space ending "/one" is no glyph of the list.
  FontGetChar(glyph.font, ' ', nullptr, true);
  EXPECT_EQ(GlyphListCodes(job, GlyphListKind::kText, "/one T"), (std::vector<int32_t>{'1', 'T'}));

  // Two pairs measured, the limit allows one: the larger value wins.
  job.select_largest = true;
  job.limit_on = true;
  job.pair_limit = 1;
  KernGlyphLists(job, GlyphListKind::kText, "o L", GlyphListKind::kText, "V T");
  EXPECT_EQ(All(), (PairTable{{{'L', 'T'}, -100}}));
  EXPECT_EQ(job.collected, kNullObject);

  const auto common = CommonKerningPairs();
  ASSERT_EQ(common.size(), 213u);
  EXPECT_EQ(common.front(), (std::pair<uint16_t, uint16_t>{'T', 'o'}));
  EXPECT_EQ(common.back(), (std::pair<uint16_t, uint16_t>{'-', '7'}));
}

}  // namespace auto_kern
}  // namespace app::metrics
