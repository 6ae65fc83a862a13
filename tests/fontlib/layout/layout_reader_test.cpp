// Reading GSUB and GPOS into the model: merging of the two tables' lists, lookup names,
// extension lookups, feature deletion and order, the subtable kinds' special cases, and the
// errors of the readers.
#include <gtest/gtest.h>

#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_context.h"
#include "tests/fontlib/layout/layout_dump.h"
#include "tests/fontlib/layout/table_builder.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

// Glyph ids of the fixture font.
enum : uint32_t { a, b, c, f, i, l, f_i, none7, a_sc, none9, T, o, acute };
const std::vector<std::string> kNames = {"a", "b", "c", "f", "i", "l", "f_i", "", "a.sc", "", "T", "o", "acute"};

// GPOS: five empty pair lookups and a "kern" feature on the third; latn with a default system.
std::vector<uint8_t> FiveLookupGpos() {
  Blob lookups = List({Lookup(2, 0, {}), Lookup(2, 0, {}), Lookup(2, 0, {}), Lookup(2, 0, {}), Lookup(2, 0, {})});
  return LayoutTable(TaggedList({{"latn", Script(LangSys(0xFFFF, {0}))}}), TaggedList({{"kern", Feature({2})}}), lookups);
}

// GSUB: three empty single lookups, an extension lookup over a ligature subtable (f i -> f_i),
// a contextual format 2 lookup whose first class set offset is 0; features "    " (lookup 3),
// "liga" (only lookup 99) and "smcp" (lookup 4); latn's default system requires feature 0 and
// lists 1 and 2.
std::vector<uint8_t> MergedGsub() {
  Blob ligatureSet;
  Blob ligature;
  ligature.U16s({f_i, 2, i});
  ligatureSet.U16(1).Off16(ligature);
  Blob ligatureSubtable;
  ligatureSubtable.U16(1).Off16(Coverage({f})).U16(1).Off16(ligatureSet);
  Blob extension;
  extension.U16(1).U16(4).Off32(ligatureSubtable);

  Blob classDef;
  classDef.U16(2).U16(2).U16s({a, b, 1}).U16s({c, c, 2});
  Blob rule;
  rule.U16s({2, 1, 2, 0, 0});
  Blob ruleSet;
  ruleSet.U16(1).Off16(rule);
  Blob context;
  context.U16(2).Off16(Coverage({a, b})).Off16(classDef).U16(2).U16(0).Off16(ruleSet);

  Blob lookups = List({Lookup(1, 0, {}), Lookup(1, 0, {}), Lookup(1, 0, {}), Lookup(7, 0, {extension}), Lookup(5, 8, {context})});
  Blob features = TaggedList({{"    ", Feature({3})}, {"liga", Feature({99})}, {"smcp", Feature({4})}});
  return LayoutTable(TaggedList({{"latn", Script(LangSys(0, {1, 2}))}}), features, lookups);
}

class LayoutReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLayoutContext(); }
  std::unique_ptr<FONT> font = FontWithGlyphs(kNames);
  OT_DATA data;
};

TEST_F(LayoutReaderTest, TwoTablesMergeIntoOneModel) {
  const std::vector<uint8_t> gpos = FiveLookupGpos(), gsub = MergedGsub();
  ASSERT_EQ(data.ReadTable(kTableGpos, gpos, font.get()), 0);
  ASSERT_EQ(data.ReadTable(kTableGsub, gsub, font.get()), 0);

  ASSERT_EQ(data.lookups.size(), 10u);
  EXPECT_STREQ(TagToString(data.lookups[2]->tag), "p003");
  // The extension lookup takes the type it extends and its letter.
  EXPECT_EQ(data.lookups[8]->lookupType, 4);
  EXPECT_STREQ(TagToString(data.lookups[8]->tag), "l009");
  EXPECT_EQ(data.lookups[8]->referenced, 1);
  EXPECT_EQ(data.lookups[5]->referenced, 0);

  // The GSUB feature listing lookup 3 refers to lookup 8 and is tagged "REQD"; the feature
  // without a usable lookup is gone and the one after it moved up.
  ASSERT_EQ(data.features.size(), 3u);
  EXPECT_EQ(data.FindFeature("liga"), -1);
  const int32_t reqd = data.FindFeature("REQD"), smcp = data.FindFeature("smcp");
  ASSERT_GE(reqd, 0);
  ASSERT_GE(smcp, 0);
  EXPECT_EQ(data.features[static_cast<size_t>(reqd)]->lookups, std::vector<int32_t>{8});
  EXPECT_EQ(data.features[static_cast<size_t>(smcp)]->lookups, std::vector<int32_t>{9});
  EXPECT_EQ(data.featureMap[static_cast<size_t>(data.featureBase) + 1], -1);

  // One script for both tables; its default language system gathers both tables' features
  // and takes the required feature of the table read last.
  ASSERT_EQ(data.scripts.size(), 1u);
  const OT_LANGUAGE& dflt = *data.scripts[0]->defaultLanguage;
  EXPECT_STREQ(TagToString(dflt.tag), "dflt");
  EXPECT_EQ(dflt.requiredFeature, reqd);
  EXPECT_EQ(dflt.features, (std::vector<int32_t>{data.FindFeature("kern"), smcp}));
  EXPECT_EQ(data.features[static_cast<size_t>(smcp)]->languages, std::vector<OT_LANGUAGE*>{data.scripts[0]->defaultLanguage.get()});

  // The ligature holds its first component; the class set at offset 0 gives no rule.
  auto* ligature = dynamic_cast<OT_LSS_LIGATURE*>(data.lookups[8]->subtables.at(0).get());
  ASSERT_NE(ligature, nullptr);
  EXPECT_EQ(InOrderNames(*ligature->components.at(0)), "f i");
  EXPECT_EQ(InOrderNames(ligature->ligatures), "f_i");
  auto* context = dynamic_cast<OT_LSS_CONTEXT*>(data.lookups[9]->subtables.at(0).get());
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->rules.size(), 1u);
  EXPECT_EQ(context->rules[0]->input.size(), 2u);
  EXPECT_EQ(context->rules[0]->input[1]->Count(), 1);
  EXPECT_STREQ(context->rules[0]->input[1]->At(0).name, "c");
  EXPECT_EQ(InOrderNames(*context->rules[0]->input[0]), "a b") << "the members of class 1, whose set is the second";
}

TEST_F(LayoutReaderTest, PositioningSubtablesKeepTheirSpecialCases) {
  Blob single;
  single.U16(1).Off16(Coverage({a})).U16(0x0005).U16s({10, 20});
  Blob classDef1, classDef2;
  classDef1.U16(1).U16(b).U16(1).U16(1);
  classDef2.U16(1).U16(o).U16(1).U16(1);
  Blob pair;
  pair.U16(2).Off16(Coverage({a, b, T})).U16(4).U16(0).Off16(classDef1).Off16(classDef2).U16(1).U16(2);
  pair.U16(static_cast<uint16_t>(-5)).U16(static_cast<uint16_t>(-30));
  Blob exitAnchor;
  exitAnchor.U16s({1, 100, 0});
  Blob cursive;
  cursive.U16(1).Off16(Coverage({f})).U16(1).U16(0).Off16(exitAnchor);
  Blob markAnchor, baseAnchor;
  markAnchor.U16s({2, 250, 500, 7});
  baseAnchor.U16s({1, 240, 450});
  Blob marks, bases;
  marks.U16(1).U16(0).Off16(markAnchor);
  bases.U16(2).Off16(baseAnchor).Off16(baseAnchor);
  Blob markToBase;
  markToBase.U16(1).Off16(Coverage({acute})).Off16(Coverage({a, 40})).U16(1).Off16(marks).Off16(bases);
  const std::vector<uint8_t> gpos =
      LayoutTable(TaggedList({}), TaggedList({}),
                  List({Lookup(1, 0, {single}), Lookup(2, 0, {pair}), Lookup(3, 0, {cursive}), Lookup(4, 0, {markToBase})}));
  ASSERT_EQ(data.ReadTable(kTableGpos, gpos, font.get()), 0);
  ASSERT_EQ(data.lookups.size(), 4u);

  // ValueFormat 0x0005: XPlacement and XAdvance, in that order.
  auto& value = dynamic_cast<OT_LSP_SINGLE&>(*data.lookups[0]->subtables[0]).values.at(0);
  EXPECT_EQ(value.values[OT_VALUE::XPlacement], 10);
  EXPECT_EQ(value.values[OT_VALUE::XAdvance], 20);
  EXPECT_EQ(value.values[OT_VALUE::YPlacement], 0);

  // Class1Count 1: the first glyphs are the coverage glyphs ClassDef1 does not list; the
  // records of second class 0 are dropped.
  auto& pairs = dynamic_cast<OT_LSP_PAIR&>(*data.lookups[1]->subtables[0]);
  ASSERT_EQ(pairs.records.size(), 1u);
  EXPECT_EQ(InOrderNames(pairs.records[0].first), "a T");
  EXPECT_EQ(InOrderNames(pairs.records[0].second), "o");
  EXPECT_EQ(pairs.records[0].value1.values[OT_VALUE::XAdvance], -30);

  // Entry offset 0: absent; the exit anchor is named after the record and copied to f.
  auto& entryExit = dynamic_cast<OT_LSP_CURSIVE&>(*data.lookups[2]->subtables[0]).records.at(0);
  EXPECT_EQ(entryExit.entry.x.pointIndex, kAnchorAbsent);
  EXPECT_STREQ(entryExit.exit.name, "_cursive0");
  EXPECT_EQ(entryExit.exit.x.value, 100);
  EXPECT_EQ(entryExit.exit.x.pointIndex, -1);
  ASSERT_NE(font->GetGlyph(f)->layout, nullptr);
  EXPECT_STREQ(font->GetGlyph(f)->layout->anchors.data[0].name, "_cursive0");

  // A base missing from the font still has its anchors, so anchor i * ClassCount + k stays
  // base i's for class k.
  auto& markBase = dynamic_cast<OT_LSP_MARKTOBASE&>(*data.lookups[3]->subtables[0]);
  ASSERT_EQ(markBase.baseAnchors.size(), 2u);
  EXPECT_STREQ(markBase.baseAnchors[1].name, "mark0");
  EXPECT_EQ(markBase.baseAnchors[1].x.value, 240);
  EXPECT_STREQ(markBase.markRecords.at(0).anchor.name, "_mark0");
  EXPECT_EQ(markBase.markRecords[0].anchor.x.pointIndex, 7);
  EXPECT_EQ(font->GetGlyph(a)->layout->anchors.count, 1);
  EXPECT_EQ(font->GetGlyph(acute)->layout->anchors.data[0].positions[0].y, 500);
}

// Anchors are named after their mark class ("_mark" and the class, up to 65535) and base
// anchors after their class column ("mark" and k), present or absent, bytes past the name
// left as reading cleared them.
TEST_F(LayoutReaderTest, MarkAndBaseAnchorsAreNamedByTheirClasses) {
  constexpr uint32_t kClasses = 12;
  Blob anchor;
  anchor.U16s({1, 30, 40});
  const uint32_t markClasses[] = {0, 9, 10, 65535};
  Blob marks;
  marks.U16(4);
  for (uint32_t c : markClasses) marks.U16(c).Off16(anchor);
  Blob bases;
  bases.U16(1);
  for (uint32_t k = 0; k < kClasses; ++k) {
    if (k == 3 || k == 11) {
      bases.Off16(anchor);
    } else {
      bases.U16(0);
    }
  }
  Blob markToBase;
  markToBase.U16(1).Off16(Coverage({acute, a, b, c})).Off16(Coverage({o})).U16(kClasses).Off16(marks).Off16(bases);
  const std::vector<uint8_t> gpos = LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(4, 0, {markToBase})}));
  ASSERT_EQ(data.ReadTable(kTableGpos, gpos, font.get()), 0);
  auto& markBase = dynamic_cast<OT_LSP_MARKTOBASE&>(*data.lookups.at(0)->subtables.at(0));
  auto expectName = [](const char (&name)[64], const std::string& expected) {
    EXPECT_STREQ(name, expected.c_str());
    for (size_t i = expected.size(); i < sizeof name; ++i) ASSERT_EQ(name[i], 0) << expected << " at " << i;
  };
  ASSERT_EQ(markBase.markRecords.size(), 4u);
  for (size_t m = 0; m < 4; ++m) expectName(markBase.markRecords[m].anchor.name, "_mark" + std::to_string(markClasses[m]));
  ASSERT_EQ(markBase.baseAnchors.size(), kClasses);
  for (uint32_t k = 0; k < kClasses; ++k) {
    SCOPED_TRACE(k);
    expectName(markBase.baseAnchors[k].name, "mark" + std::to_string(k));
    EXPECT_EQ(markBase.baseAnchors[k].x.pointIndex == kAnchorAbsent, k != 3 && k != 11);
  }
}

// The subtables of a lookup list share one set of references while it is read: what every
// subtable holds, and the names that unnamed glyphs get on the way, are those of reading each
// subtable alone, glyph by glyph, in the same order.
TEST_F(LayoutReaderTest, SharedReferencesAreThoseOfReadingEachSubtableAlone) {
  const std::vector<std::string> names = {"a", "", "null.x", "", "f", "i", "", "x"};
  auto shared = FontWithGlyphs(names), alone = FontWithGlyphs(names);
  for (FONT* font : {shared.get(), alone.get()}) {
    font->GetGlyph(1)->AddUnicode(0x62);
    font->GetGlyph(3)->AddUnicode(0x62);
    font->GetGlyph(3)->AddUnicode(0x63);
    font->GetGlyph(2)->AddUnicode(0x41);
    font->GetGlyph(6)->AddUnicode(0x64);
  }
  Blob set;
  set.U16(2).U16s({3, 5}).U16s({2, 7});
  Blob glyphPairs;
  glyphPairs.U16(1).Off16(Coverage({1})).U16(0x0004).U16(0).U16(1).Off16(set);
  Blob classDef;
  classDef.U16(2).U16(2).U16s({1, 3, 1}).U16s({6, 7, 2});
  Blob classPairs;
  classPairs.U16(2).Off16(Coverage({1, 3, 6, 2})).U16(0x0004).U16(0).Off16(classDef).Off16(classDef).U16(3).U16(3);
  for (uint32_t v = 1; v <= 9; ++v) classPairs.U16(v);
  const std::vector<uint8_t> gpos =
      LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(2, 0, {glyphPairs, classPairs})}));
  Blob single;
  single.U16(2).Off16(Coverage({0, 1, 3})).U16(3).U16s({2, 6, 1});
  Blob ligature, ligatureSet, ligatures;
  ligature.U16s({6, 3, 1, 3});
  ligatureSet.U16(1).Off16(ligature);
  ligatures.U16(1).Off16(Coverage({4})).U16(1).Off16(ligatureSet);
  Blob sequence, multiple;
  sequence.U16s({3, 2, 3, 9});  // glyph 9 is missing from the font
  multiple.U16(1).Off16(Coverage({1})).U16(1).Off16(sequence);
  const std::vector<uint8_t> gsub = LayoutTable(
      TaggedList({}), TaggedList({}), List({Lookup(1, 0, {single}), Lookup(4, 0, {ligatures}), Lookup(2, 0, {multiple})}));

  OT_DATA read;
  ASSERT_EQ(read.ReadTable(kTableGpos, gpos, shared.get()), 0);
  ASSERT_EQ(read.ReadTable(kTableGsub, gsub, shared.get()), 0);

  // Each subtable alone, on a buffer that shares nothing, in the order of the lookup lists.
  OT_DATA each;
  for (const auto& [table, bytes] : {std::pair{kTableGpos, &gpos}, std::pair{kTableGsub, &gsub}}) {
    OT_BUFFER plain;
    plain.Init(*bytes);
    const uint32_t list = plain.ReadUShort(8);
    const uint16_t lookups = plain.ReadUShort(list);
    for (uint32_t i = 0; i < lookups; ++i) {
      const uint32_t at = list + plain.ReadUShort(list + 2 + 2 * i);
      auto lookup = std::make_unique<OT_LOOKUP>();
      lookup->table = table;
      lookup->lookupType = static_cast<int16_t>(plain.ReadUShort(at));
      const uint16_t subtables = plain.ReadUShort(at + 4);
      for (uint32_t k = 0; k < subtables; ++k) {
        auto subtable = NewSubtable(table, lookup->lookupType);
        ASSERT_NE(subtable, nullptr);
        subtable->Read(&plain, at + plain.ReadUShort(at + 6 + 2 * k), alone.get());
        lookup->subtables.push_back(std::move(subtable));
      }
      each.lookups.push_back(std::move(lookup));
    }
  }
  EXPECT_EQ(Dump(read, shared.get()), Dump(each, alone.get()));
  for (int32_t g = 0; g < alone->GlyphCount(); ++g) {
    EXPECT_STREQ(shared->GetGlyph(g)->GetName(), alone->GetGlyph(g)->GetName()) << "glyph " << g;
  }
  EXPECT_NE(Dump(read, shared.get()).find("uni0062"), std::string::npos)
      << Dump(read, shared.get());
}

TEST_F(LayoutReaderTest, ReaderErrorsKeepWhatWasReadBefore) {
  Blob badCoverage;
  badCoverage.U16s({3, 0});
  Blob single;
  single.U16(1).Off16(badCoverage).U16(1);
  Blob multiple;
  multiple.U16(1).Off16(Coverage({a})).U16(2).U16s({0, 0});
  Blob cut;
  cut.U16(1).U16(0x7000).U16(1);
  struct Case {
    const char* name;
    Blob subtable;
    uint32_t type;
    int32_t code;
  };
  const Case cases[] = {
      {"unknown coverage format", single, 1, kOtUnknownFormat},
      {"more sequences than coverage glyphs", multiple, 2, kOtInconsistentCounts},
      {"offset past the end", cut, 1, kOtPastEnd},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OT_DATA layout;
    Blob good;
    good.U16(1).Off16(Coverage({a, b})).U16(1);
    const std::vector<uint8_t> gsub =
        LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(1, 0, {good}), Lookup(k.type, 0, {k.subtable})}));
    EXPECT_EQ(layout.ReadTable(kTableGsub, gsub, font.get()), k.code);
    ASSERT_EQ(layout.lookups.size(), 1u) << "the good lookup stays, the failing one is lost";
    EXPECT_EQ(layout.classTable.size(), 2u) << "the good subtable's coverage and substitutes are registered";
  }
  // A table too short for its header.
  OT_DATA layout;
  const uint8_t header[6] = {0, 1, 0, 0, 0, 10};
  EXPECT_EQ(layout.ReadTable(kTableGsub, header, font.get()), kOtPastEnd);
}

TEST_F(LayoutReaderTest, SubtableFactoryAndLengths) {
  EXPECT_EQ(NewSubtable(kTableGpos, 5), nullptr);
  EXPECT_EQ(NewSubtable(kTableGsub, 7), nullptr);
  EXPECT_NE(dynamic_cast<OT_LSS_ALTERNATE*>(NewSubtable(kTableGsub, 3).get()), nullptr);
  EXPECT_NE(dynamic_cast<OT_LSP_MARKTOBASE*>(NewSubtable(kTableGpos, 4).get()), nullptr);

  OT_LSS_ALTERNATE alternate;
  alternate.sequences.push_back(std::make_unique<OT_COVERAGE>());
  alternate.sequences[0]->FromText("a b c");
  int32_t in = 0, out = 0;
  alternate.GetLengths(&in, &out);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 3);

  OT_LSP_PAIR pair;
  OT_PAIRRECORD& record = pair.records.emplace_back();
  record.first.FromText("A");
  record.second.FromText("V");
  pair.RegisterClasses(&data);
  EXPECT_TRUE(data.classTable.empty()) << "glyph pairs are no classes";

  OT_LSS_SINGLE single;
  single.coverage.FromText("a b");
  single.SetClassFeature(&data, 3);
  EXPECT_EQ(single.coverage.classIndex, -1);
}

// Pair sets of format 1: each record keeps the fields its two formats set, records whose
// placement and advance values are all 0 are dropped (device offsets alone count as empty),
// and the first glyph is the coverage glyph of the set.
TEST_F(LayoutReaderTest, PairSetsKeepTheFieldsOfTheirFormats) {
  struct Case {
    uint16_t format1, format2;
    size_t kept;  // of the three records: zeroes, counting values, zeroes again
  };
  const Case cases[] = {{0x0004, 0x0000, 1}, {0x0005, 0x0004, 1}, {0x0000, 0x0001, 1},
                        {0x00F0, 0x0000, 0}, {0x0FFF, 0x0FFF, 1}, {0xF004, 0x0800, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "formats " << k.format1 << " " << k.format2);
    const int fields = __builtin_popcount(k.format1 & 0x0FFF) + __builtin_popcount(k.format2 & 0x0FFF);
    // Record values -1, -2, ... over both value records; zero records around it.
    auto record = [&](Blob* set, uint32_t second, bool zero) {
      set->U16(second);
      for (int n = 1; n <= fields; ++n) set->U16(zero ? 0 : static_cast<uint16_t>(-n));
    };
    Blob setA, setT;
    setA.U16(3);
    record(&setA, o, true);
    record(&setA, none9, false);
    record(&setA, b, true);
    setT.U16(1);
    record(&setT, o, true);
    Blob pair;
    pair.U16(1).Off16(Coverage({a, T})).U16(k.format1).U16(k.format2).U16(2).Off16(setA).Off16(setT);
    const std::vector<uint8_t> gpos = LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(2, 0, {pair})}));
    OT_DATA layout;
    ASSERT_EQ(layout.ReadTable(kTableGpos, gpos, font.get()), 0);
    const auto& pairs =
        dynamic_cast<OT_LSP_PAIR&>(*layout.lookups.at(0)->subtables.at(0)).glyphPairs;
    ASSERT_EQ(pairs.size(), k.kept);
    if (k.kept == 0) continue;
    EXPECT_EQ(pairs[0].first, a);
    EXPECT_EQ(pairs[0].second, none9);
    const char* named = font->GetGlyph(none9)->GetName();
    EXPECT_TRUE(named != nullptr && named[0] != 0) << "an unnamed glyph is named";
    int16_t next = -1;
    const std::pair<const OT_VALUE*, uint16_t> values[] = {{&pairs[0].value1, k.format1},
                                                           {&pairs[0].value2, k.format2}};
    for (const auto& [value, format] : values) {
      for (int field = 0; field < OT_VALUE::kFieldCount; ++field) {
        EXPECT_EQ(value->values[field], (format & (1u << field)) ? next-- : 0) << "field " << field;
      }
    }
  }
}

// Glyph pairs are kept sorted by first glyph, then second, whatever order the coverage and
// the pair sets give them in; pairs with equal glyphs keep their order.
TEST_F(LayoutReaderTest, PairRecordsAreSortedByTheirGlyphs) {
  auto set = [](std::initializer_list<std::pair<uint32_t, int16_t>> records) {
    Blob s;
    s.U16(static_cast<uint32_t>(records.size()));
    for (const auto& [second, advance] : records) s.U16(second).U16(static_cast<uint16_t>(advance));
    return s;
  };
  struct Case {
    const char* name;
    std::initializer_list<uint32_t> coverage;
    std::vector<Blob> sets;
    const char* expected;  // first:second:advance ...
  };
  const Case cases[] = {
      {"in order", {a, T}, {set({{b, -1}, {o, -2}}), set({{o, -3}})}, "a:b:-1 a:o:-2 T:o:-3"},
      {"partners falling", {a, T}, {set({{o, -2}, {b, -1}}), set({{o, -3}})}, "a:b:-1 a:o:-2 T:o:-3"},
      {"coverage falling", {T, a}, {set({{o, -3}}), set({{b, -1}, {o, -2}})}, "a:b:-1 a:o:-2 T:o:-3"},
      {"a pair twice", {a}, {set({{o, -2}, {b, -1}, {o, -4}})}, "a:b:-1 a:o:-2 a:o:-4"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Blob pair;
    pair.U16(1).Off16(Coverage(k.coverage)).U16(0x0004).U16(0).U16(static_cast<uint32_t>(k.sets.size()));
    for (const Blob& s : k.sets) pair.Off16(s);
    const std::vector<uint8_t> gpos = LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(2, 0, {pair})}));
    OT_DATA layout;
    ASSERT_EQ(layout.ReadTable(kTableGpos, gpos, font.get()), 0);
    std::string got;
    for (const OT_GLYPHPAIR& p :
         dynamic_cast<OT_LSP_PAIR&>(*layout.lookups.at(0)->subtables.at(0)).glyphPairs) {
      if (!got.empty()) got += ' ';
      got += std::string(font->GetGlyph(p.first)->GetName()) + ":" +
             font->GetGlyph(p.second)->GetName() + ":" +
             std::to_string(p.value1.values[OT_VALUE::XAdvance]);
    }
    EXPECT_EQ(got, k.expected);
  }
}

// Class pairs whose classes hold one glyph each are glyph pairs: they join the glyph pairs,
// sorted by first glyph, then second, while pairs of larger classes stay records in their
// own order; every pair keeps its values.
TEST_F(LayoutReaderTest, ClassPairsOfSingleGlyphsJoinTheGlyphPairs) {
  Blob classDef1, classDef2;
  classDef1.U16(2).U16(2).U16s({b, b, 2}).U16s(
      {T, T, 1});  // class 0: a, the unlisted coverage glyph
  classDef2.U16(2).U16(2).U16s({c, f, 2}).U16s({o, o, 1});
  Blob pair;
  pair.U16(2)
      .Off16(Coverage({a, b, T}))
      .U16(0x0004)
      .U16(0)
      .Off16(classDef1)
      .Off16(classDef2)
      .U16(3)
      .U16(3);
  const int16_t values[3][3] = {{0, -1, -2}, {0, -3, -4}, {0, -5, 0}};
  for (const auto& row : values) {
    for (int16_t v : row) pair.U16(static_cast<uint16_t>(v));
  }
  const std::vector<uint8_t> gpos =
      LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(2, 0, {pair})}));
  ASSERT_EQ(data.ReadTable(kTableGpos, gpos, font.get()), 0);
  const auto& subtable = dynamic_cast<OT_LSP_PAIR&>(*data.lookups.at(0)->subtables.at(0));
  std::string glyphPairs, classPairs;
  for (const OT_GLYPHPAIR& p : subtable.glyphPairs) {
    glyphPairs += std::string(glyphPairs.empty() ? "" : " ") + font->GetGlyph(p.first)->GetName() +
                  ":" + font->GetGlyph(p.second)->GetName() + ":" +
                  std::to_string(p.value1.values[OT_VALUE::XAdvance]);
  }
  for (const OT_PAIRRECORD& r : subtable.records) {
    classPairs += std::string(classPairs.empty() ? "" : " ") + InOrderNames(r.first) + "/" +
                  InOrderNames(r.second) + ":" +
                  std::to_string(r.value1.values[OT_VALUE::XAdvance]);
  }
  EXPECT_EQ(glyphPairs, "a:o:-1 b:o:-5 T:o:-3");
  EXPECT_EQ(classPairs, "a/c f:-2 T/c f:-4");
}

// Coverage glyphs may share one pair set: each of them gets the set's non-empty records, more
// records than the table's bytes hold once.
TEST_F(LayoutReaderTest, SharedPairSetsGiveEveryCoverageGlyphTheirRecords) {
  constexpr uint32_t kGlyphs = 40;
  Blob shared;
  shared.U16(3).U16(b).U16(static_cast<uint16_t>(-5)).U16(o).U16(0).U16(T).U16(7);
  Blob coverage;
  coverage.U16(2).U16(1).U16(0).U16(kGlyphs - 1).U16(0);
  std::vector<uint8_t> gpos;
  {
    Blob pair;
    pair.U16(1).Off16(coverage).U16(0x0004).U16(0).U16(kGlyphs);
    for (uint32_t i = 0; i < kGlyphs; ++i) pair.U16(0);  // offsets filled in below
    pair.Off16(shared);
    gpos = LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(2, 0, {pair})}));
  }
  // The set follows the coverage after the subtable; point every offset at it.
  const auto lookupList = static_cast<size_t>((gpos[8] << 8) | gpos[9]);
  const size_t subtable = lookupList + 4 + 8;
  const size_t extra = subtable + 10 + 2 * kGlyphs;
  const uint32_t setOffset = (gpos[extra] << 8) | gpos[extra + 1];
  for (uint32_t i = 0; i < kGlyphs; ++i) {
    gpos[subtable + 10 + 2 * i] = static_cast<uint8_t>(setOffset >> 8);
    gpos[subtable + 11 + 2 * i] = static_cast<uint8_t>(setOffset);
  }
  ASSERT_LT(gpos.size() / 4, 2 * kGlyphs) << "more records than the bytes hold once";
  OT_DATA layout;
  ASSERT_EQ(layout.ReadTable(kTableGpos, gpos, font.get()), 0);
  const auto& pairs = dynamic_cast<OT_LSP_PAIR&>(*layout.lookups.at(0)->subtables.at(0)).glyphPairs;
  ASSERT_EQ(pairs.size(), 2 * kGlyphs);
  for (uint32_t i = 0; i < kGlyphs; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pairs[2 * i].first, i);
    EXPECT_EQ(pairs[2 * i].second, b);
    EXPECT_EQ(pairs[2 * i].value1.values[OT_VALUE::XAdvance], -5);
    EXPECT_EQ(pairs[2 * i + 1].first, i);
    EXPECT_EQ(pairs[2 * i + 1].second, T);
    EXPECT_EQ(pairs[2 * i + 1].value1.values[OT_VALUE::XAdvance], 7);
  }
}

// A pair set whose records run past the table, or whose records the table's work budget
// cannot pay for, fails the lookup as a cut table does.
TEST_F(LayoutReaderTest, PairSetsPastTheTableOrTheBudgetFail) {
  // Cut: the set claims four records of 6 bytes and the table ends after the first.
  Blob cut;
  cut.U16(4).U16(o).U16s({0xFFF0, 0});
  Blob pair;
  pair.U16(1).Off16(Coverage({a})).U16(0x0004).U16(0x0004).U16(1).Off16(cut);
  const std::vector<uint8_t> cutTable = LayoutTable(TaggedList({}), TaggedList({}), List({Lookup(2, 0, {pair})}));

  // Budget: 2048 first glyphs whose sets are one shared set of 2048 empty records: four
  // million records visited on a table of about 8 kB.
  constexpr uint32_t kSets = 2048, kRecords = 2048;
  std::vector<uint8_t> spent = LayoutTable(TaggedList({}), TaggedList({}), Blob{});
  auto put16 = [&](uint32_t v) {
    spent.push_back(static_cast<uint8_t>(v >> 8));
    spent.push_back(static_cast<uint8_t>(v));
  };
  const uint32_t lookupList = static_cast<uint32_t>(spent.size());
  spent[8] = static_cast<uint8_t>(lookupList >> 8);
  spent[9] = static_cast<uint8_t>(lookupList);
  put16(1);
  put16(4);  // the lookup, right after the list
  put16(2);
  put16(0);
  put16(1);
  put16(8);  // the subtable, right after the lookup
  const uint32_t subtableSize = 10 + 2 * kSets, coverageAt = subtableSize, setAt = subtableSize + 10;
  put16(1);
  put16(coverageAt);
  put16(0);
  put16(0);
  put16(kSets);
  for (uint32_t i = 0; i < kSets; ++i) put16(setAt);
  put16(2);  // coverage format 2: glyphs 0 to kSets - 1
  put16(1);
  put16(0);
  put16(kSets - 1);
  put16(0);
  put16(kRecords);
  for (uint32_t r = 0; r < kRecords; ++r) put16(o);
  ASSERT_LT(OT_BUFFER::kWorkBase + OT_BUFFER::kWorkPerByte * spent.size(), uint64_t{kSets} * kRecords);

  for (const auto& [name, table] : {std::pair{"set past the end", cutTable}, std::pair{"budget spent", spent}}) {
    SCOPED_TRACE(name);
    OT_DATA layout;
    EXPECT_EQ(layout.ReadTable(kTableGpos, table, font.get()), kOtPastEnd);
    EXPECT_TRUE(layout.lookups.empty());
  }
}

// A value record holds one 16-bit field per set format bit, lowest bit first; bits past the
// twelve fields read nothing, and fields not in the format are 0 even after an earlier read.
TEST_F(LayoutReaderTest, ValueRecordsReadTheFieldsTheirFormatSets) {
  std::vector<uint8_t> bytes;
  for (int k = 1; k <= 14; ++k) bytes.insert(bytes.end(), {0xFF, static_cast<uint8_t>(0x100 - k)});  // -k
  OT_BUFFER buffer;
  buffer.Init(bytes);
  const uint16_t formats[] = {0x0000, 0x0001, 0x0004, 0x0005, 0x0044, 0x0FFF, 0xF004, 0x0800, 0xAAAA};
  OT_VALUE value;
  for (uint16_t format : formats) {
    value.values[OT_VALUE::XPlacement] = 99;
    value.Read(&buffer, 2, format);
    int16_t next = -2;
    for (int field = 0; field < OT_VALUE::kFieldCount; ++field) {
      const int16_t expected = (format & (1u << field)) ? next-- : 0;
      EXPECT_EQ(value.values[field], expected) << "format " << format << " field " << field;
    }
  }
  EXPECT_THROW(value.Read(&buffer, 30, 0), OT_EXCEPTION) << "a record outside the table";
  EXPECT_THROW(value.Read(&buffer, 26, 0x0003), OT_EXCEPTION) << "a record running past the table";
}

}  // namespace
}  // namespace fontlib::layout
