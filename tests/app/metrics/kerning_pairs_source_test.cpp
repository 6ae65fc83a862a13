// The Kerning Pairs dialog's rows: loaded from a font's pairs sorted by the glyphs' names, the
// searches the dialog makes, and the rows written back on OK, with a glyph that has no name
// kept and a 0 offset dropping its pair.
#include "app/metrics/kerning_pairs_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "glyph_command_fixture.h"
#include "named_glyph_font.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace ef = app::documents::testing::ef;

using PairTable = std::map<std::pair<int, int>, double>;

class KerningPairsSourceTest : public GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    FontGetChar(glyph.font, 200, nullptr, true);  // a glyph the encoding does not name
    testing::NameGlyphs(glyph.font, {{'A', "A"}, {'T', "T"}, {'V', "V"}, {'o', "o"}, {'B', "B"}});
    RemoveTag(glyph.font, kTagKernPairs);
  }
  void Put(int l, int r, double v, bool vertical = false) {
    const uint16_t tag = vertical ? kTagVertKernPairs : kTagKernPairs;
    if (!TagKnown(glyph.font, tag)) PutObject(glyph.font, tag, kTagHandOver, NewKerning());
    PutPair(TagObject(glyph.font, tag), l, r, ef::U(v));
  }
  PairTable All(bool vertical = false) {
    PairTable out;
    const ObjRef table = KerningPairsDictionary(glyph.font, vertical);
    if (table == kNullObject) return out;
    PairForAll(
        table, [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  std::vector<std::string> Rows(KerningPairsSource& source) {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < source.NumberOfRows(); ++r) {
      TableItemData first, second, offset;
      EXPECT_TRUE(source.GetItemData(r, 0, first));
      EXPECT_TRUE(source.GetItemData(r, 1, second));
      EXPECT_TRUE(source.GetItemData(r, 2, offset));
      EXPECT_EQ(offset.kind, kItemNumber);
      rows.push_back(first.text + " " + second.text + " " + FormatTableNumber(offset.number, 2));
    }
    return rows;
  }
};

TEST_F(KerningPairsSourceTest, PairsLoadSortedByNameAndAGlyphWithoutANameIsShown) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  Put('V', 'o', -80);
  Put('T', 'o', -60);
  Put('A', 'V', -70.5);
  Put('A', 'T', -20);
  Put(200, 'A', 15);  // 200 has no name in the encoding
  Put('B', 'V', -10, true);
  KerningPairsSource source;
  LoadKerningPairs(glyph.font, source, false);
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"#200 A 15.00", "A T -20.00", "A V -70.50", "T o -60.00",
                                                    "V o -80.00"}));
  EXPECT_EQ(source.NameAt(0), "");
  EXPECT_EQ(source.FindRow(0, "T"), 3);
  EXPECT_EQ(source.FindRow(4, "T"), -1);
  const int32_t a = source.PositionOfCharacter('A'), o = source.PositionOfCharacter('o');
  EXPECT_EQ(source.CountPairs(a, -1), 2);
  EXPECT_EQ(source.CountPairs(-1, o), 2);
  EXPECT_EQ(source.FindPair(a, source.PositionOfCharacter('V'), 0), 2);
  EXPECT_EQ(source.FindPair(o, a, 0), -1);
  TableItemData colour;
  colour.kind = kItemTextColor;
  EXPECT_FALSE(source.GetItemData(0, 0, colour));
  EXPECT_FALSE(source.GetItemData(5, 0, colour));

  // The vertical pairs are a list of their own.
  KerningPairsSource vertical;
  LoadKerningPairs(glyph.font, vertical, true);
  EXPECT_EQ(Rows(vertical), (std::vector<std::string>{"B V -10.00"}));
}

TEST_F(KerningPairsSourceTest, StoringRewritesTheDictionaryFromTheRows) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  // A font without kerning: an empty list, and OK makes the dictionary.
  KerningPairsSource source;
  LoadKerningPairs(glyph.font, source, false);
  EXPECT_EQ(source.NumberOfRows(), 0);
  Put('A', 'V', -70);
  Put(200, 'A', 15);
  Put('T', 'o', -60);
  LoadKerningPairs(glyph.font, source, false);
  // Edits: T o set to 0 (dropped), a new pair inserted in order, the unnamed glyph kept.
  source.SetRowOffset(source.FindPair(source.PositionOfCharacter('T'), -1, 0), 0);
  const int32_t row = source.InsertRow(source.PositionOfCharacter('A'), source.PositionOfCharacter('T'), -25.5);
  EXPECT_EQ(row, 1);
  RemoveTag(glyph.font, kTagKernPairs);
  StoreKerningPairs(glyph.font, source, false);
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -70}, {{'A', 'T'}, -25.5}, {{200, 'A'}, 15}}));
  EXPECT_EQ(All(true), PairTable{});

  // Offsets are shown in the user's units and rounded back to stored ones.
  EmUnitScope doubled(ef::U(2000), ef::U(1000));
  KerningPairsSource shown;
  LoadKerningPairs(glyph.font, shown, false);
  EXPECT_EQ(Rows(shown), (std::vector<std::string>{"#200 A 7.50", "A T -12.75", "A V -35.00"}));
  StoreKerningPairs(glyph.font, shown, false);
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -70}, {{'A', 'T'}, -25.5}, {{200, 'A'}, 15}}));
}

}  // namespace
}  // namespace app::metrics
