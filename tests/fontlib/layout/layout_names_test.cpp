// The model's small rules: glyph-reference equality, empty values, the feature-block entry
// order, copying feature blocks; and naming: references from the font, class registration,
// merging and naming, and glyph names generated from substitutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_context.h"
#include "tests/fontlib/layout/layout_dump.h"
#include "tests/fontlib/layout/table_builder.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

OT_GLYPHREF Ref(int16_t nameIndex, const char* name, uint16_t id = 0xFFFF) {
  OT_GLYPHREF g;
  std::strcpy(g.name, name);
  g.nameIndex = nameIndex;
  g.glyphId = id;
  return g;
}

TEST(LayoutModel, GlyphReferencesCompareByNameIndexElseByName) {
  struct Case {
    OT_GLYPHREF x, y;
    bool equal;
  };
  const Case cases[] = {
      {Ref(5, "A"), Ref(5, "B"), true},         // both indices known: the names do not matter
      {Ref(-1, "A", 1), Ref(-1, "A", 2), true},  // glyph ids never matter
      {Ref(-1, "A"), Ref(5, "A"), true},
      {Ref(-1, "A"), Ref(-1, "B"), false},
      {Ref(4, "A"), Ref(5, "A"), false},
  };
  for (const Case& k : cases) EXPECT_EQ(k.x == k.y, k.equal) << k.x.name << " " << k.y.name;
}

TEST(LayoutModel, ValuesWithOnlyDeviceOffsetsAreEmpty) {
  OT_VALUE v;
  v.values[OT_VALUE::XPlaDevice] = 12;
  v.values[OT_VALUE::YIdAdvance] = 3;
  EXPECT_TRUE(v.IsEmpty());
  v.values[OT_VALUE::YAdvance] = -1;
  EXPECT_FALSE(v.IsEmpty());
}

TEST(LayoutModel, FeatureEntriesPutLatnAndDfltFirst) {
  ResetLayoutContext();
  OT_DATA data;
  std::vector<std::unique_ptr<OT_LANGUAGE>> languages;
  auto language = [&](const char* script, const char* tag) {
    int32_t index = -1;
    if (data.FindScript(MakeTag(script), &index) == nullptr) {
      data.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag(script)));
      index = static_cast<int32_t>(data.scripts.size()) - 1;
    }
    languages.push_back(std::make_unique<OT_LANGUAGE>(MakeTag(tag)));
    languages.back()->script = index;
    return languages.back().get();
  };
  // "zzzi" sorts before "aaak": the fourth character is the most significant.
  std::vector<OT_FEATURE_INFO::Entry> entries = {
      {language("aaak", "dflt"), 0}, {language("zzzi", "dflt"), 0}, {language("latn", "TRK "), 2},
      {language("latn", "TRK "), 1}, {language("latn", "dflt"), 5}, {language("latn", "AZE "), 0}};
  LayoutContext().currentLayout = &data;
  std::sort(entries.begin(), entries.end(), FeatureEntryBefore);
  std::vector<std::string> order;
  for (const auto& e : entries) {
    std::string script = TagToString(data.scripts[static_cast<size_t>(e.language->script)]->tag);
    order.push_back(script + "/" + TagToString(e.language->tag) + "/" + std::to_string(e.lookup));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"latn/dflt/5", "latn/AZE /0", "latn/TRK /1", "latn/TRK /2", "zzzi/dflt/0",
                                             "aaak/dflt/0"}));
}

TEST(LayoutModel, CopiedFeatureBlocksKeepTextsAndNotes) {
  OT_DATA source, target;
  source.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("liga"), "sub f i by f_i;"));
  static_cast<OT_FEATURE_INFO&>(*source.featureBlocks[0]).note = "from AAT 'kern' format 2";
  source.featureBlocks.push_back(nullptr);
  target.features.push_back(std::make_unique<OT_FEATURE>(MakeTag("kern")));
  target.ClassText() = "@x = [a b];";
  target.CopyFeatureBlocks(&source);
  EXPECT_TRUE(target.features.empty());
  ASSERT_EQ(target.featureBlocks.size(), 1u);
  EXPECT_EQ(target.featureBlocks[0]->text, "sub f i by f_i;");
  EXPECT_EQ(static_cast<OT_FEATURE_INFO&>(*target.featureBlocks[0]).note, "from AAT 'kern' format 2");
  EXPECT_TRUE(target.ClassText().empty());
  EXPECT_EQ(target.FindFeatureBlock("liga"), 0);

  target.features.push_back(nullptr);
  target.features.push_back(std::make_unique<OT_FEATURE>(MakeTag("kern")));
  EXPECT_EQ(target.FindFeature("kern"), 1);
}

TEST(LayoutModel, ClearingTheListsKeepsBlocksAndClassNames) {
  OT_DATA data;
  data.scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("latn")));
  data.scripts.push_back(nullptr);
  data.features.push_back(std::make_unique<OT_FEATURE>(MakeTag("kern")));
  data.lookups.push_back(nullptr);
  data.lookups.push_back(std::make_unique<OT_LOOKUP>(0));
  data.featureMap = {0};
  data.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("liga"), "sub f i by f_i;"));
  OT_COVERAGE coverage;
  OT_CLASSENTRY entry;
  entry.coverage = &coverage;
  std::strcpy(entry.name, "caps");
  data.classTable.push_back(entry);
  data.ClearLists();
  EXPECT_TRUE(data.scripts.empty());
  EXPECT_TRUE(data.features.empty());
  EXPECT_TRUE(data.lookups.empty());
  EXPECT_EQ(data.featureMap.size(), 1u);
  EXPECT_EQ(data.FindFeatureBlock("liga"), 0);
  ASSERT_EQ(data.classTable.size(), 1u);
  EXPECT_STREQ(data.classTable[0].name, "caps");
  EXPECT_EQ(data.classTable[0].coverage, nullptr);
}

// A coverage's glyph list keeps one glyph in place and more on the heap; whatever is done to
// it, it holds what a vector given the same steps holds.
TEST(LayoutModel, GlyphListsHoldWhatVectorsHold) {
  auto ref = [](int n) { return Ref(static_cast<int16_t>(n), ("g" + std::to_string(n)).c_str(), static_cast<uint16_t>(n)); };
  auto same = [](const GlyphRefList& list, const std::vector<OT_GLYPHREF>& vector) {
    if (list.size() != vector.size() || list.empty() != vector.empty()) return false;
    size_t i = 0;
    for (const OT_GLYPHREF& g : list) {
      const OT_GLYPHREF& v = vector[i++];
      if (g.glyphId != v.glyphId || g.nameIndex != v.nameIndex || std::strcmp(g.name, v.name) != 0) return false;
    }
    return vector.empty() || (list.front().glyphId == vector.front().glyphId && list.back().glyphId == vector.back().glyphId);
  };
  GlyphRefList list;
  std::vector<OT_GLYPHREF> vector;
  EXPECT_TRUE(same(list, vector));
  for (int n = 0; n < 5; ++n) {  // through one glyph in place to several on the heap
    list.push_back(ref(n));
    vector.push_back(ref(n));
    EXPECT_TRUE(same(list, vector)) << n + 1 << " glyphs";
  }
  list[1].glyphId = 77;
  vector[1].glyphId = 77;
  EXPECT_TRUE(same(list, vector));
  for (size_t size : {size_t{3}, size_t{1}, size_t{2}, size_t{0}, size_t{4}}) {
    list.resize(size);
    vector.resize(size);
    EXPECT_TRUE(same(list, vector)) << "resized to " << size;
  }
  for (size_t count : {size_t{0}, size_t{1}, size_t{3}}) {
    const std::vector<OT_GLYPHREF> from(vector.begin(), vector.begin() + static_cast<std::ptrdiff_t>(std::min(count, vector.size())));
    list.assign(from.begin(), from.end());
    EXPECT_TRUE(same(list, from)) << "assigned " << count;
    GlyphRefList copy(list);
    EXPECT_TRUE(same(copy, from));
    GlyphRefList moved(std::move(copy));
    EXPECT_TRUE(same(moved, from));
    EXPECT_TRUE(copy.empty());
    GlyphRefList assigned;
    assigned.push_back(ref(9));
    assigned.push_back(ref(8));
    assigned = moved;
    EXPECT_TRUE(same(assigned, from));
    assigned = std::move(moved);
    EXPECT_TRUE(same(assigned, from));
    EXPECT_TRUE(moved.empty());
  }
  list.clear();
  EXPECT_TRUE(same(list, {}));
}

TEST(LayoutNames, ReferencesTakeOrGiveTheFontsNames) {
  auto font = FontWithGlyphs({"a", "null.001", "", "uni0062"});
  font->GetGlyph(1)->AddUnicode(0x41);
  font->GetGlyph(2)->AddUnicode(0x62);
  font->GetGlyph(2)->AddUnicode(0x63);
  font->GetGlyph(3)->AddUnicode(0x62);
  struct Case {
    uint16_t id;
    const char* name;
  };
  // A glyph named null... or unnamed is named from its Unicode value (the first whose name no
  // glyph has), else "_id"; a missing glyph gives "_id" and names nothing.
  const Case cases[] = {{0, "a"}, {1, "uni0041"}, {2, "uni0063"}, {40, "_40"}};
  for (const Case& k : cases) {
    OT_GLYPHREF g;
    g.SetFromFont(font.get(), k.id);
    EXPECT_STREQ(g.name, k.name);
    EXPECT_EQ(g.glyphId, k.id);
    EXPECT_EQ(g.glyphClass, 0);
  }
  EXPECT_STREQ(font->GetGlyph(1)->GetName(), "uni0041");
  EXPECT_EQ(font->GlyphCount(), 4);
  EXPECT_TRUE(IsGeneratedName(font->GetGlyph(0)) == false);
}

TEST(LayoutNames, CachedReferencesAreTheReferencesTheFontGives) {
  // Two equal fonts: one asked through the cache, one glyph by glyph. Unnamed and null...
  // glyphs are named by their first reference; later ones must see that name.
  const std::vector<std::string> names = {"a", "null.001", "", "uni0062", ""};
  auto cached_font = FontWithGlyphs(names);
  auto plain_font = FontWithGlyphs(names);
  for (FONT* font : {cached_font.get(), plain_font.get()}) {
    font->GetGlyph(1)->AddUnicode(0x41);
    font->GetGlyph(2)->AddUnicode(0x62);
    font->GetGlyph(2)->AddUnicode(0x63);
    font->GetGlyph(3)->AddUnicode(0x62);
  }
  GlyphRefCache cache(cached_font.get());
  for (uint16_t id : {0, 2, 2, 1, 40, 0, 1, 3, 4, 40, 4, 2}) {
    SCOPED_TRACE(id);
    const OT_GLYPHREF cached = cache.Of(id);
    OT_GLYPHREF plain;
    plain.SetFromFont(plain_font.get(), id);
    EXPECT_STREQ(cached.name, plain.name);
    EXPECT_EQ(std::memcmp(cached.name, plain.name, sizeof plain.name), 0);
    EXPECT_EQ(cached.nameIndex, plain.nameIndex);
    EXPECT_EQ(cached.glyphId, plain.glyphId);
    EXPECT_EQ(cached.glyphClass, plain.glyphClass);
  }
  for (int32_t g = 0; g < plain_font->GlyphCount(); ++g) {
    EXPECT_STREQ(cached_font->GetGlyph(g)->GetName(), plain_font->GetGlyph(g)->GetName());
  }
}

// Pair references made while reading are the font's references after the names are generated,
// byte for byte, whatever happened to the names since the read: nothing, a rename through the
// font, a rename by the naming itself, or names asked of another font with other names.
TEST(LayoutNames, ReadPairReferencesFollowTheNamesAfterTheRead) {
  enum : uint32_t { a, b, T, o, generated };
  const std::vector<std::string> names = {"a", "b", "T", "o", "_4"};
  struct Case {
    const char* what;
    bool substitution;          // GSUB smcp a -> generated, which names it "a.smcp"
    bool renameThroughFont;     // o becomes "oh" after the read
    bool otherFont;             // names generated for a font whose glyphs are named otherwise
    uint16_t glyph;             // a glyph of the pairs and the name its references must hold
    const char* expected;
  };
  const Case cases[] = {
      {"nothing renamed", false, false, false, o, "o"},
      {"renamed through the font", false, true, false, o, "oh"},
      {"renamed by the naming", true, false, false, generated, "a.smcp"},
      {"another font", false, false, true, T, "TT"},
  };
  Blob setA, setT;
  setA.U16(2).U16s({o, static_cast<uint16_t>(-5)}).U16s({generated, 7});
  setT.U16(1).U16s({o, static_cast<uint16_t>(-9)});
  Blob pair;
  pair.U16(1).Off16(Coverage({a, T})).U16(0x0004).U16(0).U16(2).Off16(setA).Off16(setT);
  const std::vector<uint8_t> gpos =
      LayoutTable(TaggedList({{"latn", Script(LangSys(0xFFFF, {0}))}}), TaggedList({{"kern", Feature({0})}}),
                  List({Lookup(2, 0, {pair})}));
  Blob single;
  single.U16(2).Off16(Coverage({a})).U16(1).U16(generated);
  const std::vector<uint8_t> gsub =
      LayoutTable(TaggedList({{"latn", Script(LangSys(0xFFFF, {0}))}}), TaggedList({{"smcp", Feature({0})}}),
                  List({Lookup(1, 0, {single})}));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ResetLayoutContext();
    auto font = FontWithGlyphs(names);
    auto other = FontWithGlyphs({"A", "B", "TT", "OO", "_4"});
    OT_DATA data;
    ASSERT_EQ(data.ReadTable(kTableGpos, gpos, font.get()), 0);
    if (k.substitution) {
      ASSERT_EQ(data.ReadTable(kTableGsub, gsub, font.get()), 0);
    }
    if (k.renameThroughFont) {
      font->GetGlyph(o)->SetName("oh", 0);
      font->DropNameIndex();
    }
    FONT* named = k.otherFont ? other.get() : font.get();
    data.GenerateNames(named, nullptr);
    // Glyph pairs hold glyph ids; their references are those the named font gives by id.
    const auto& pairs = dynamic_cast<OT_LSP_PAIR&>(*data.lookups.at(0)->subtables.at(0)).glyphPairs;
    ASSERT_EQ(pairs.size(), 3u);
    int32_t met = 0;
    for (const OT_GLYPHPAIR& p : pairs) {
      for (const uint16_t id : {p.first, p.second}) {
        SCOPED_TRACE(id);
        OT_GLYPHREF fresh;
        fresh.SetFromFont(named, id);
        if (id == k.glyph) {
          EXPECT_STREQ(fresh.name, k.expected);
          ++met;
        }
      }
    }
    EXPECT_GT(met, 0);
  }
}

// A coverage of glyph names.
std::unique_ptr<OT_COVERAGE> Names(const char* text) {
  auto c = std::make_unique<OT_COVERAGE>();
  c->FromText(text);
  return c;
}

TEST(LayoutNames, ClassesMergeAndTakeNames) {
  ResetLayoutContext();
  OT_DATA data;
  std::vector<std::unique_ptr<OT_COVERAGE>> held;
  auto add = [&](const char* glyphs, bool kern) {
    held.push_back(Names(glyphs));
    data.RegisterClass(held.back().get(), kern);
    return held.back().get();
  };
  add("a", false);                                  // one glyph: never a class
  OT_COVERAGE* plain1 = add("c d e g", false);       // class0
  OT_COVERAGE* kernA = add("A Aacute", true);        // _kern1
  OT_COVERAGE* plain2 = add("c d e g", false);       // class2: stays apart from class0
  OT_COVERAGE* kernA2 = add("A Aacute", true);       // _kern3: merges into _kern1
  OT_COVERAGE* kernAlt = add("A Agrave Acircumflex", true);  // _kern4
  OT_COVERAGE* liga = add("f f_f f_i f_l t u v w x", false);  // class5: more than 8 glyphs, used
  ASSERT_EQ(data.classTable.size(), 6u);

  // The liga feature's lookup holds the large class.
  auto lookup = std::make_unique<OT_LOOKUP>(MakeTag("l001"));
  auto single = std::make_unique<OT_LSS_SINGLE>();
  single->coverage.glyphs = liga->glyphs;
  lookup->subtables.push_back(std::move(single));
  data.lookups.push_back(std::move(lookup));
  data.features.push_back(std::make_unique<OT_FEATURE>(MakeTag("liga")));
  data.features[0]->lookups.push_back(0);
  data.RegisterClass(&dynamic_cast<OT_LSS_SINGLE&>(*data.lookups[0]->subtables[0]).coverage, false);

  data.NameClasses();
  std::vector<std::string> names;
  for (const auto& e : data.classTable) names.emplace_back(e.name);
  // Sorted by size, then name; kern classes after their first glyph; the class that the liga
  // feature marks (merged with the lookup's equal coverage) after the feature.
  EXPECT_EQ(names, (std::vector<std::string>{"_A", "_A1", "class0", "class2", "liga1"}));
  EXPECT_EQ(kernA2->classIndex, 0);
  EXPECT_EQ(data.classTable[0].useCount, 1);
  EXPECT_EQ(data.classTable[4].useCount, 2);
  EXPECT_EQ(liga->classIndex, 4);
  EXPECT_EQ(kernA->classIndex, 0);
  EXPECT_EQ(plain1->classIndex, -1);
  EXPECT_EQ(plain2->classIndex, -1);
  EXPECT_EQ(kernAlt->classIndex, -1) << "a class of 3 glyphs is unused";
  EXPECT_EQ(data.FindClass("liga1"), 4);
  EXPECT_EQ(data.classTable[4].feature, 0);
}

// A layout with one GSUB lookup holding the subtable under a feature that a language uses.
void AddSubstitution(OT_DATA* data, const char* tag, std::unique_ptr<OT_LOOKUP_SUBTABLE> subtable) {
  auto lookup = std::make_unique<OT_LOOKUP>();
  lookup->table = kTableGsub;
  lookup->subtables.push_back(std::move(subtable));
  data->lookups.push_back(std::move(lookup));
  auto feature = std::make_unique<OT_FEATURE>(MakeTag(tag));
  feature->lookups.push_back(static_cast<int32_t>(data->lookups.size()) - 1);
  static OT_LANGUAGE language(MakeTag("dflt"));
  feature->languages.push_back(&language);
  data->features.push_back(std::move(feature));
}

OT_COVERAGE Ids(FONT* font, std::initializer_list<uint16_t> ids) {
  OT_COVERAGE c;
  for (uint16_t id : ids) {
    OT_GLYPHREF g;
    g.SetFromFont(font, id);
    c.Add(g);
  }
  return c;
}

TEST(LayoutNames, UnnamedGlyphsAreNamedFromTheirSubstitutions) {
  ResetLayoutContext();
  // Unnamed: 4 (from a by smcp), 5 (from g.sc by c2sc), 6 (f f i), 7 (f and the unnamed 12).
  auto font = FontWithGlyphs({"a", "g.sc", "f", "i", "", "", "", "", "x", "", "", "", ""});
  OT_DATA data;
  auto single = std::make_unique<OT_LSS_SINGLE>();
  single->coverage = Ids(font.get(), {0});
  single->substitutes = Ids(font.get(), {4});
  auto small = std::make_unique<OT_LSS_SINGLE>();
  small->coverage = Ids(font.get(), {1});
  small->substitutes = Ids(font.get(), {5});
  auto ligatures = std::make_unique<OT_LSS_LIGATURE>();
  ligatures->ligatures = Ids(font.get(), {6, 7});
  ligatures->components.push_back(std::make_unique<OT_COVERAGE>(Ids(font.get(), {2, 2, 3})));
  ligatures->components.push_back(std::make_unique<OT_COVERAGE>(Ids(font.get(), {2, 12})));
  AddSubstitution(&data, "smcp", std::move(single));
  AddSubstitution(&data, "c2sc", std::move(small));
  AddSubstitution(&data, "liga", std::move(ligatures));
  int32_t calls = 0;
  static int32_t* counter = nullptr;
  counter = &calls;
  EXPECT_EQ(data.GenerateNames(font.get(), [](int32_t, int32_t) { return ++*counter, 0; }), 3);
  EXPECT_STREQ(font->GetGlyph(4)->GetName(), "a.smcp");
  EXPECT_STREQ(font->GetGlyph(5)->GetName(), "g.c2sc");
  EXPECT_STREQ(font->GetGlyph(6)->GetName(), "f_f_i");
  EXPECT_TRUE(IsGeneratedName(font->GetGlyph(7))) << "a component without a name leaves the ligature unnamed";
  EXPECT_EQ(calls, 4);
  // References were refreshed with the new names.
  EXPECT_STREQ(dynamic_cast<OT_LSS_SINGLE&>(*data.lookups[0]->subtables[0]).substitutes.At(0).name, "a.smcp");

  // When g.c2sc is taken, g.sc_c2sc.
  auto second = FontWithGlyphs({"g.sc", "", "g.c2sc"});
  OT_DATA again;
  auto taken = std::make_unique<OT_LSS_SINGLE>();
  taken->coverage = Ids(second.get(), {0});
  taken->substitutes = Ids(second.get(), {1});
  AddSubstitution(&again, "c2sc", std::move(taken));
  again.GenerateNames(second.get(), nullptr);
  EXPECT_STREQ(second->GetGlyph(1)->GetName(), "g.sc_c2sc");
}

// Fonts list a feature per script and language over the same lookups. A naming pass that
// renamed nothing is not run again while no name has changed, but one that renamed a glyph
// is: the glyph it named may now be the source of another (here _1 is named "a.smcp" by the
// first smcp pass, and only the second names _2 from it). The names come out as with every
// pass run, which a progress callback asks for.
TEST(LayoutNames, RepeatedNamingPassesNameAsEveryPassRuns) {
  const std::vector<std::string> names = {"a", "_1", "_2", "f", "i", "_5", "l", ""};
  auto build = [](FONT* font, OT_DATA* data) {
    auto single = std::make_unique<OT_LSS_SINGLE>();
    single->coverage = Ids(font, {1, 0, 6});
    single->substitutes = Ids(font, {2, 1, 7});
    auto ligatures = std::make_unique<OT_LSS_LIGATURE>();
    ligatures->ligatures = Ids(font, {5});
    ligatures->components.push_back(std::make_unique<OT_COVERAGE>(Ids(font, {3, 4})));
    static OT_LANGUAGE language(MakeTag("DEU "));
    auto repeat = [&](const char* tag, int32_t lookup) {
      auto feature = std::make_unique<OT_FEATURE>(MakeTag(tag));
      feature->lookups.push_back(lookup);
      feature->languages.push_back(&language);
      data->features.push_back(std::move(feature));
    };
    AddSubstitution(data, "smcp", std::move(single));
    repeat("smcp", 0);
    AddSubstitution(data, "liga", std::move(ligatures));
    for (const auto& [tag, lookup] : {std::pair{"liga", 1}, {"c2sc", 0}, {"smcp", 0}, {"smcp", 0}}) repeat(tag, lookup);
  };
  ResetLayoutContext();
  auto quiet = FontWithGlyphs(names), reported = FontWithGlyphs(names);
  OT_DATA quietData, reportedData;
  build(quiet.get(), &quietData);
  build(reported.get(), &reportedData);
  quietData.GenerateNames(quiet.get(), nullptr);
  reportedData.GenerateNames(reported.get(), [](int32_t, int32_t) { return 0; });
  for (int32_t g = 0; g < quiet->GlyphCount(); ++g) {
    EXPECT_STREQ(quiet->GetGlyph(g)->GetName(), reported->GetGlyph(g)->GetName()) << "glyph " << g;
  }
  EXPECT_STREQ(quiet->GetGlyph(1)->GetName(), "a.smcp");
  EXPECT_STREQ(quiet->GetGlyph(2)->GetName(), "a.smcp_smcp") << "named by the second smcp pass";
  EXPECT_STREQ(quiet->GetGlyph(5)->GetName(), "f_i");
}

// After the names are generated every reference of every subtable is the one the font gives
// for its glyph id, byte for byte: glyphs renamed by a substitution, glyphs first met unnamed
// while refreshing (named by their first reference, seen by the later ones) and glyphs missing
// from the font, met in several subtables.
TEST(LayoutNames, RefreshedReferencesAreTheOnesTheFontGives) {
  ResetLayoutContext();
  auto font = FontWithGlyphs({"a", "b", "f", "i", "", "", "", "", "", ""});
  auto unnamed = [](uint16_t id) {
    OT_GLYPHREF g;
    std::strcpy(g.name, "stale");
    g.glyphId = id;
    return g;
  };
  OT_DATA data;
  auto single = std::make_unique<OT_LSS_SINGLE>();
  single->coverage = Ids(font.get(), {0, 1});
  single->substitutes = Ids(font.get(), {4, 5});
  single->substitutes.Add(unnamed(8));
  AddSubstitution(&data, "smcp", std::move(single));
  auto ligatures = std::make_unique<OT_LSS_LIGATURE>();
  ligatures->ligatures = Ids(font.get(), {6});
  ligatures->ligatures.Add(unnamed(9));
  ligatures->components.push_back(std::make_unique<OT_COVERAGE>(Ids(font.get(), {2, 3})));
  AddSubstitution(&data, "liga", std::move(ligatures));
  auto pairs = std::make_unique<OT_LSP_PAIR>();
  for (uint16_t first : {0, 4, 9}) {
    for (uint16_t second : {5, 8, 40}) {
      OT_PAIRRECORD& r = pairs->records.emplace_back();
      r.first.Add(unnamed(first));
      r.second.Add(unnamed(second));
    }
  }
  OT_PAIRRECORD& classes = pairs->records.emplace_back();
  classes.first = Ids(font.get(), {4, 6});
  classes.second.Add(unnamed(9));
  classes.second.Add(unnamed(8));
  auto lookup = std::make_unique<OT_LOOKUP>();
  lookup->table = kTableGpos;
  lookup->subtables.push_back(std::move(pairs));
  data.lookups.push_back(std::move(lookup));

  data.GenerateNames(font.get(), nullptr);
  EXPECT_STREQ(font->GetGlyph(4)->GetName(), "a.smcp");
  EXPECT_STREQ(font->GetGlyph(6)->GetName(), "f_i");
  int32_t checked = 0;
  auto check = [&](const OT_COVERAGE& c) {
    for (const OT_GLYPHREF& g : c.glyphs) {
      SCOPED_TRACE(g.glyphId);
      OT_GLYPHREF fresh;
      fresh.SetFromFont(font.get(), g.glyphId);
      EXPECT_STREQ(g.name, fresh.name);
      EXPECT_EQ(std::memcmp(g.name, fresh.name, sizeof g.name), 0);
      EXPECT_EQ(g.nameIndex, fresh.nameIndex);
      EXPECT_EQ(g.glyphClass, fresh.glyphClass);
      ++checked;
    }
  };
  const auto& single0 = dynamic_cast<OT_LSS_SINGLE&>(*data.lookups[0]->subtables[0]);
  check(single0.coverage);
  check(single0.substitutes);
  const auto& liga = dynamic_cast<OT_LSS_LIGATURE&>(*data.lookups[1]->subtables[0]);
  check(liga.ligatures);
  for (const auto& c : liga.components) check(*c);
  for (const OT_PAIRRECORD& r : dynamic_cast<OT_LSP_PAIR&>(*data.lookups[2]->subtables[0]).records) {
    check(r.first);
    check(r.second);
  }
  EXPECT_EQ(checked, 5 + 2 + 2 + 18 + 4);
  EXPECT_STREQ(single0.substitutes.At(2).name, font->GetGlyph(8)->GetName()) << "named while refreshing";
  EXPECT_NE(std::strcmp(single0.substitutes.At(2).name, "stale"), 0);
}

}  // namespace
}  // namespace fontlib::layout
