#include <gtest/gtest.h>

#include "bytes/writer.h"
#include "opentype/gpos_table.h"
#include "opentype/gsub_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::U16At;
using testing::U32At;
using LayoutTest = testing::FactoryTest;

Bytes LayoutBytes(const LayoutTable& table) {
  bytes::Writer w;
  EXPECT_TRUE(table.Layout(w));
  return w.bytes();
}

TEST_F(LayoutTest, EmptyGsubWithTheDefaultScriptIs32Bytes) {
  GSUBTable gsub(MakeTag("GSUB"));
  gsub.SelectDefaultScript();
  gsub.SelectDefaultScript();  // the same tag twice adds it once
  Bytes bytes = LayoutBytes(gsub);
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(U16At(bytes, 4), 10);
  EXPECT_EQ(U16At(bytes, 6), 28);
  EXPECT_EQ(U16At(bytes, 8), 30);
  EXPECT_EQ(U32At(bytes, 12), MakeTag("DFLT"));
  EXPECT_EQ(U16At(bytes, 18), 4);       // defaultLangSys
  EXPECT_EQ(U16At(bytes, 24), 0xFFFF);  // reqFeatureIndex
}

TEST_F(LayoutTest, OneKernPairGivesThe80ByteGpos) {
  GPOSTable gpos(MakeTag("GPOS"));
  gpos.SelectDefaultScript();
  KernPair pair{5, 7, -50};
  gpos.AddKernPairs(&pair, 1);
  Bytes b = LayoutBytes(gpos);
  ASSERT_EQ(b.size(), 80u);
  EXPECT_EQ(U16At(b, 4), 10);
  EXPECT_EQ(U16At(b, 6), 30);
  EXPECT_EQ(U16At(b, 8), 44);
  EXPECT_EQ(U16At(b, 26), 1);  // the default LangSys lists one feature: 0
  EXPECT_EQ(U16At(b, 28), 0);
  EXPECT_EQ(U32At(b, 32), MakeTag("kern"));
  EXPECT_EQ(U16At(b, 44 + 4 + 6), 8);  // subtable offset within the lookup
  const std::size_t p = 56;
  EXPECT_EQ(U16At(b, p), 1);
  EXPECT_EQ(U16At(b, p + 2), 12);
  EXPECT_EQ(U16At(b, p + 4), 4);
  EXPECT_EQ(U16At(b, p + 8), 1);
  EXPECT_EQ(U16At(b, p + 10), 18);
  EXPECT_EQ((Bytes{b.begin() + p + 12, b.end()}), (Bytes{0, 1, 0, 1, 0, 5, 0, 1, 0, 7, 0xFF, 0xCE}));

  GPOSTable back(MakeTag("GPOS"));
  ASSERT_TRUE(back.Parse(b));
  ASSERT_EQ(back.GetKernPairCount(), 1u);
  std::vector<KernPair> pairs;
  back.GetKernPairs(pairs);
  EXPECT_EQ(pairs[0].first, 5);
  EXPECT_EQ(pairs[0].second, 7);
  EXPECT_EQ(pairs[0].value, -50);
}

TEST_F(LayoutTest, PairsKeepTheOrderTheyCameIn) {
  GPOSTable gpos(MakeTag("GPOS"));
  gpos.SelectDefaultScript();
  KernPair pairs[] = {{5, 9, -10}, {3, 4, -20}, {5, 4, -30}};
  gpos.AddKernPairs(pairs, 3);
  gpos.AddKernPairs(pairs, 1);  // a second call: a second feature and lookup
  EXPECT_EQ(gpos.Features().features.size(), 2u);
  const auto& sub = static_cast<const PairPos&>(*gpos.Lookups()[0].subtables[0]);
  EXPECT_EQ(sub.coverage.glyphs, (std::vector<std::uint16_t>{5, 3}));
  ASSERT_EQ(sub.pairSets[0].size(), 2u);
  EXPECT_EQ(sub.pairSets[0][1].secondGlyph, 4);
  EXPECT_EQ(gpos.GetKernPairCount(), 4u);
}

TEST_F(LayoutTest, ManyPairsAreSplitAndReachedThroughExtensions) {
  // 70,000 pairs: more than 16 bits count, and far more than one subtable holds.
  std::vector<KernPair> pairs;
  for (std::uint32_t i = 0; i < 70000; ++i) {
    pairs.push_back({std::uint16_t(i / 250), std::uint16_t(i % 250), std::int16_t(-1 - int(i % 100))});
  }
  GPOSTable gpos(MakeTag("GPOS"));
  gpos.SelectDefaultScript();
  gpos.AddKernPairs(pairs.data(), std::uint32_t(pairs.size()));
  EXPECT_GT(gpos.Lookups()[0].subtables.size(), 1u);
  for (const auto& sub : gpos.Lookups()[0].subtables) {
    EXPECT_LE(static_cast<const PairPos&>(*sub).WrittenSize(), 0xFFFFu);
  }
  Bytes b = LayoutBytes(gpos);
  EXPECT_EQ(U16At(b, U16At(b, 8) + 4), GPOSTable::kExtensionType);  // the lookup's type
  GPOSTable back(MakeTag("GPOS"));
  ASSERT_TRUE(back.Parse(b));
  ASSERT_EQ(back.GetKernPairCount(), 70000u);
  std::vector<KernPair> read;
  back.GetKernPairs(read);
  EXPECT_EQ(read[69999].first, pairs[69999].first);
  EXPECT_EQ(read[69999].value, pairs[69999].value);
}

// A format-2 subtable: classes of first glyphs 10, 11 (class 1) and 12 (class 0, covered),
// second glyphs 20, 21, 22 (class 2); class pair (1, 2) kerned by -40 with value2 +5 unused.
Bytes ClassPairTable(std::uint16_t valueFormat2) {
  bytes::Writer w;
  w.U32(0x00010000);
  w.U16(10);
  w.U16(12);  // empty script list at 10
  w.U16(14);  // feature list
  w.U16(0);
  w.U16(1);
  w.U32(MakeTag("kern"));
  w.U16(8);
  w.U16(0);
  w.U16(1);
  w.U16(0);
  const std::size_t lookups = w.size();
  w.SetU16At(8, lookups);
  w.U16(1);
  w.U16(4);
  w.U16(2);
  w.U16(0);
  w.U16(1);
  w.U16(8);
  const std::size_t size2 = valueFormat2 ? 2 : 0;
  const std::size_t records = 2 * 3 * (2 + size2);
  w.U16(2);
  w.U16(16 + records);  // coverage
  w.U16(4);
  w.U16(valueFormat2);
  w.U16(16 + records + 10);  // classDef1
  w.U16(16 + records + 10 + 10);  // classDef2
  w.U16(2);
  w.U16(3);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      w.I16(i == 1 && j == 2 ? -40 : 0);
      if (valueFormat2) w.I16(i == 1 && j == 2 ? 5 : 0);
    }
  }
  w.U16(1);
  w.U16(3);
  w.U16(10);
  w.U16(11);
  w.U16(12);  // coverage
  w.U16(1);
  w.U16(10);
  w.U16(2);
  w.U16(1);
  w.U16(1);  // classDef1: 10, 11 → 1
  w.U16(2);
  w.U16(1);
  w.U16(20);
  w.U16(22);
  w.U16(2);  // classDef2: 20..22 → 2
  return w.bytes();
}

TEST_F(LayoutTest, ClassPairsExpandToGlyphPairs) {
  dynamic_cast<MAXPTable*>(TableFactory::Instance().GetTable(MakeTag("maxp"), true))->SetNumGlyphs(30);
  GPOSTable gpos(MakeTag("GPOS"));
  ASSERT_TRUE(gpos.Parse(ClassPairTable(0)));
  ASSERT_EQ(gpos.GetKernPairCount(), 6u);
  std::vector<KernPair> pairs;
  gpos.GetKernPairs(pairs);
  EXPECT_EQ(pairs[0].first, 10);
  EXPECT_EQ(pairs[0].second, 20);
  EXPECT_EQ(pairs[5].first, 11);
  EXPECT_EQ(pairs[5].second, 22);
  EXPECT_EQ(pairs[5].value, -40);
  ASSERT_EQ(gpos.GetKernClassPairCount(), 1u);
  std::vector<KernClassPair> classes;
  gpos.GetKernClassPairs(classes);
  EXPECT_EQ(classes[0].first.size(), 2u);
  EXPECT_EQ(classes[0].second.size(), 3u);

  GPOSTable withValue2(MakeTag("GPOS"));
  ASSERT_TRUE(withValue2.Parse(ClassPairTable(4)));
  withValue2.GetKernPairs(pairs = {});
  EXPECT_EQ(pairs[0].value, -45);  // value1.xAdvance - value2.xAdvance
}

// A format-2 pair subtable over glyphs 0 … n−1, all in class 1 on both sides, the class pair
// (1, 1) kerned by `value`; the first class table repeats its one range `repeats` times.
Bytes ClassPairSubtable(std::uint16_t n, std::int16_t value, std::uint16_t repeats = 1) {
  bytes::Writer w;
  w.U16(2);
  w.U16(24);  // coverage
  w.U16(4);
  w.U16(0);
  w.U16(34);                 // classDef1
  w.U16(34 + 4 + 6 * repeats);  // classDef2
  w.U16(2);
  w.U16(2);
  for (std::int16_t v : {0, 0, 0, int(value)}) w.I16(v);
  for (std::uint16_t v : {2, 1, 0, n - 1, 0}) w.U16(v);  // coverage: one range
  w.U16(2);
  w.U16(repeats);
  for (std::uint16_t k = 0; k < repeats; ++k) {
    for (std::uint16_t v : {0, n - 1, 1}) w.U16(v);
  }
  for (std::uint16_t v : {2, 1, 0, n - 1, 1}) w.U16(v);
  return w.bytes();
}

// A GPOS whose "kern" feature lists `lookups` lookups, all at one offset, and whose lookup
// lists the one subtable `refs` times, all at one offset.
Bytes SharedSubtableGpos(const Bytes& subtable, std::uint16_t lookups, std::uint16_t refs) {
  bytes::Writer w;
  w.U32(0x00010000);
  w.U16(10);
  w.U16(12);
  w.U16(0);  // lookup list, set below
  w.U16(0);  // no scripts
  w.U16(1);
  w.U32(MakeTag("kern"));
  w.U16(8);
  w.U16(0);
  w.U16(lookups);
  for (std::uint16_t i = 0; i < lookups; ++i) w.U16(i);
  w.SetU16At(8, w.size());
  w.U16(lookups);
  for (std::uint16_t i = 0; i < lookups; ++i) w.U16(2 + 2 * lookups);
  w.U16(GPOSTable::kPairType);
  w.U16(0);
  w.U16(refs);
  for (std::uint16_t i = 0; i < refs; ++i) w.U16(6 + 2 * refs);
  w.Bytes(subtable);
  return w.bytes();
}

void SetGlyphCount(std::uint16_t n) {
  dynamic_cast<MAXPTable*>(TableFactory::Instance().GetTable(MakeTag("maxp"), true))->SetNumGlyphs(n);
}

TEST_F(LayoutTest, SubtablesListedManyTimesAreReadOnceAndCountedPerListing) {
  SetGlyphCount(30);
  GPOSTable gpos(MakeTag("GPOS"));
  const Bytes table = SharedSubtableGpos(ClassPairSubtable(10, -20), 40, 40);
  ASSERT_LT(table.size(), 400u);
  ASSERT_TRUE(gpos.Parse(table));
  ASSERT_EQ(gpos.Lookups().size(), 40u);
  const LayoutSubtable* first = gpos.Lookups()[0].subtables[0].get();
  for (const Lookup& lookup : gpos.Lookups()) {
    ASSERT_EQ(lookup.subtables.size(), 40u);
    for (const auto& subtable : lookup.subtables) EXPECT_EQ(subtable.get(), first);
  }
  EXPECT_EQ(gpos.GetKernPairCount(), 40u * 40u * 100u);
  EXPECT_EQ(gpos.GetKernClassPairCount(), 40u * 40u);
}

TEST_F(LayoutTest, TablesAskingForMoreWorkThanTheirSizeAllowsAreRefused) {
  SetGlyphCount(0xFFFF);
  struct Case {
    std::uint16_t repeats;
    bool read;
  } cases[] = {{1, true}, {20, true}, {200, false}};
  for (const Case& c : cases) {
    // Each repeated range walks every glyph of the font again.
    GPOSTable gpos(MakeTag("GPOS"));
    EXPECT_EQ(gpos.Parse(SharedSubtableGpos(ClassPairSubtable(0xFFFF, -20, c.repeats), 1, 1)), c.read)
        << c.repeats;
  }
}

TEST_F(LayoutTest, KernPairsPastTheLimitAreCountedAndTheCutIsReported) {
  struct Case {
    std::uint16_t glyphs;
    std::uint64_t count;
    bool complete;
  } cases[] = {{100, 10000, true}, {2048, GPOSTable::kMaxKernPairs, true}, {2100, 2100u * 2100u, false}};
  for (const Case& c : cases) {
    SetGlyphCount(c.glyphs);
    GPOSTable gpos(MakeTag("GPOS"));
    ASSERT_TRUE(gpos.Parse(SharedSubtableGpos(ClassPairSubtable(c.glyphs, -20), 1, 1)));
    EXPECT_EQ(gpos.GetKernPairCount(), c.count) << c.glyphs;
    std::vector<KernPair> pairs;
    EXPECT_EQ(gpos.GetKernPairs(pairs), c.complete) << c.glyphs;
    EXPECT_EQ(pairs.size(), std::min(c.count, GPOSTable::kMaxKernPairs)) << c.glyphs;
    EXPECT_EQ(pairs.back().value, -20);
  }
}

TEST_F(LayoutTest, LookupsKeepTheirMarkFilteringSet) {
  GSUBTable gsub(MakeTag("GSUB"));
  gsub.SelectDefaultScript();
  gsub.AddLookup(1, Lookup::kUseMarkFilteringSet);  // of another type: written without subtables
  ASSERT_TRUE(gsub.AddLigatures({100}, {{5, 6}}));
  gsub.Lookups()[0].markFilteringSet = 3;
  gsub.Lookups()[1].flag |= Lookup::kUseMarkFilteringSet;
  gsub.Lookups()[1].markFilteringSet = 7;
  const Bytes bytes = LayoutBytes(gsub);
  // Each lookup: type, flag, subtable count, the subtable offsets, then the set's index.
  const std::size_t list = U16At(bytes, 8);
  const std::size_t other = list + U16At(bytes, list + 2), liga = list + U16At(bytes, list + 4);
  EXPECT_EQ(U16At(bytes, other + 6), 3);
  EXPECT_EQ(U16At(bytes, liga + 8), 7);
  EXPECT_EQ(U16At(bytes, liga + 6), 10);  // the subtable follows the set's index

  GSUBTable back(MakeTag("GSUB"));
  ASSERT_TRUE(back.Parse(bytes));
  ASSERT_EQ(back.Lookups().size(), 2u);
  EXPECT_EQ(back.Lookups()[0].markFilteringSet, 3);
  EXPECT_EQ(back.Lookups()[1].markFilteringSet, 7);
  const auto& read = static_cast<const LigatureSubst&>(*back.Lookups()[1].subtables[0]);
  EXPECT_EQ(read.ligatureSets[0][0].glyph, 100);
  EXPECT_EQ(LayoutBytes(back), bytes);
}

TEST_F(LayoutTest, LigaturesShareCoverageGlyphs) {
  GSUBTable gsub(MakeTag("GSUB"));
  gsub.SelectDefaultScript();
  ASSERT_TRUE(gsub.AddLigatures({100, 101}, {{5, 6}, {5, 6, 7}}));
  EXPECT_FALSE(gsub.AddLigatures({102}, {}));
  const auto& liga = static_cast<const LigatureSubst&>(*gsub.Lookups()[0].subtables[0]);
  EXPECT_EQ(liga.coverage.glyphs, (std::vector<std::uint16_t>{5}));
  ASSERT_EQ(liga.ligatureSets.size(), 1u);
  EXPECT_EQ(liga.ligatureSets[0].size(), 2u);

  GSUBTable back(MakeTag("GSUB"));
  ASSERT_TRUE(back.Parse(LayoutBytes(gsub)));
  ASSERT_EQ(back.Lookups().size(), 2u);
  const auto& read = static_cast<const LigatureSubst&>(*back.Lookups()[0].subtables[0]);
  EXPECT_EQ(read.ligatureSets[0][1].glyph, 101);
  EXPECT_EQ(read.ligatureSets[0][1].components, (std::vector<std::uint16_t>{6, 7}));
  EXPECT_EQ(back.Scripts().scripts[0].defaultLangSysTable.featureIndices.size(), 2u);
}

TEST_F(LayoutTest, LanguageSystemsAndLookupsOfOtherTypes) {
  Script script;
  EXPECT_EQ(script.FindLangSys(MakeTag("dflt")), -2);
  script.SelectLangSys(MakeTag("dflt"), true);
  EXPECT_EQ(script.FindLangSys(MakeTag("dflt")), -1);
  script.SelectLangSys(MakeTag("TRK "), true);
  EXPECT_EQ(script.current, 0);

  GSUBTable gsub(MakeTag("GSUB"));
  gsub.SelectDefaultScript();
  gsub.AddLookup(1, 0);  // a single substitution: kept in place, written without subtables
  gsub.AddLigatures({100}, {{5, 6}});
  GSUBTable back(MakeTag("GSUB"));
  ASSERT_TRUE(back.Parse(LayoutBytes(gsub)));
  ASSERT_EQ(back.Lookups().size(), 2u);
  EXPECT_EQ(back.Lookups()[0].type, 1);
  EXPECT_TRUE(back.Lookups()[0].subtables.empty());
  EXPECT_EQ(back.Lookups()[1].subtables.size(), 1u);
  EXPECT_FALSE(gsub.SetCurrentScript(3));
  EXPECT_EQ(gsub.FindScript(MakeTag("latn")), -1);
}

}  // namespace
}  // namespace otf
