// Applying lookups to glyph runs: the substitution kinds, lookup flags, context rules with
// nested lookups, and pair and single positioning.
#include <gtest/gtest.h>

#include "fontlib/layout/layout_context.h"
#include "tests/fontlib/layout/layout_dump.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

// Glyph references by name, with ids from a fixed list so that positioning can match them.
const std::vector<std::string> kGlyphs = {"a", "b", "c", "f", "i", "l", "f_f_i", "f_f", "x", "acute", "A", "V", "y", "z"};

OT_COVERAGE GlyphRun(const char* text, uint16_t markClassOf = 0xFFFF) {
  OT_COVERAGE run;
  run.FromText(text);
  for (OT_GLYPHREF& g : run.glyphs) {
    g.glyphId = static_cast<uint16_t>(std::find(kGlyphs.begin(), kGlyphs.end(), g.name) - kGlyphs.begin());
    if (g.glyphId == markClassOf) g.glyphClass = 3;
  }
  return run;
}

std::unique_ptr<OT_COVERAGE> Owned(const char* text) { return std::make_unique<OT_COVERAGE>(GlyphRun(text)); }

std::unique_ptr<OT_LOOKUP> NewLookup(int16_t table, int16_t type, std::unique_ptr<OT_LOOKUP_SUBTABLE> subtable,
                                  uint16_t flag = 0) {
  auto lookup = std::make_unique<OT_LOOKUP>();
  lookup->table = table;
  lookup->lookupType = type;
  lookup->lookupFlag = flag;
  lookup->subtables.push_back(std::move(subtable));
  return lookup;
}

std::unique_ptr<OT_LSS_SINGLE> NewSingle(const char* from, const char* to) {
  auto s = std::make_unique<OT_LSS_SINGLE>();
  s->coverage = GlyphRun(from);
  s->substitutes = GlyphRun(to);
  return s;
}

std::unique_ptr<OT_LSS_LIGATURE> NewLigatures(std::initializer_list<std::pair<const char*, const char*>> list) {
  auto s = std::make_unique<OT_LSS_LIGATURE>();
  for (const auto& [components, glyph] : list) {
    s->components.push_back(Owned(components));
    s->ligatures.Add(GlyphRun(glyph).At(0));
  }
  return s;
}

std::string Apply(OT_LOOKUP& lookup, const char* input, OT_DATA* data = nullptr, uint16_t markGlyph = 0xFFFF) {
  OT_COVERAGE out;
  lookup.ApplySubstitution(GlyphRun(input, markGlyph), &out, data, 0);
  return InOrderNames(out);
}

TEST(LookupApply, SubstitutionKinds) {
  ResetLayoutContext();
  auto single = NewLookup(kTableGsub, 1, NewSingle("a", "x"));
  EXPECT_EQ(Apply(*single, "a b a"), "x b x");

  auto multiple = std::make_unique<OT_LSS_MULTIPLE>();
  multiple->coverage = GlyphRun("f_f_i");
  multiple->sequences.push_back(Owned("f f i"));
  auto multipleLookup = NewLookup(kTableGsub, 2, std::move(multiple));
  EXPECT_EQ(Apply(*multipleLookup, "a f_f_i b"), "a f f i b");

  auto alternate = std::make_unique<OT_LSS_ALTERNATE>();
  alternate->coverage = GlyphRun("a");
  alternate->sequences.push_back(Owned("y z"));
  auto alternateLookup = NewLookup(kTableGsub, 3, std::move(alternate));
  EXPECT_EQ(Apply(*alternateLookup, "a a"), "y y");

  // The first matching component list wins.
  auto ligature = NewLookup(kTableGsub, 4, NewLigatures({{"f f i", "f_f_i"}, {"f f", "f_f"}}));
  EXPECT_EQ(Apply(*ligature, "f f i"), "f_f_i");
  EXPECT_EQ(Apply(*ligature, "f f l f"), "f_f l f");

  // Ignoring marks leaves a covered mark untouched.
  auto ignoring = NewLookup(kTableGsub, 1, NewSingle("acute", "x"), 0x0008);
  EXPECT_EQ(Apply(*ignoring, "a acute", nullptr, 9), "a acute");
  EXPECT_EQ(Apply(*ignoring, "a acute"), "a x");
}

TEST(LookupApply, ContextRulesRunTheirNestedLookups) {
  ResetLayoutContext();
  OT_DATA data;
  data.lookups.push_back(NewLookup(kTableGsub, 1, NewSingle("a b", "x y")));                  // 0
  data.lookups.push_back(NewLookup(kTableGsub, 4, NewLigatures({{"f f i", "f_f_i"}})));       // 1
  // Backtrack (c, b), input a, lookahead b: a becomes x through lookup 0.
  auto chained = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
  auto rule = std::make_unique<OT_CONTEXT>();
  rule->backtrack.push_back(Owned("b"));
  rule->backtrack.push_back(Owned("c"));
  rule->input.push_back(Owned("a"));
  rule->lookahead.push_back(Owned("b"));
  rule->records.push_back({0, 0});
  chained->rules.push_back(std::move(rule));
  data.lookups.push_back(NewLookup(kTableGsub, 6, std::move(chained)));  // 2
  EXPECT_EQ(Apply(*data.lookups[2], "c b a b", &data), "c b x b");
  EXPECT_EQ(Apply(*data.lookups[2], "b a b", &data), "b a b") << "the backtrack needs two glyphs before position 1";
  EXPECT_EQ(Apply(*data.lookups[2], "c b a", &data), "c b a") << "no glyph for the lookahead";

  // A nested ligature lookup takes every remaining input position of the rule; the positions
  // before it go through their own lookups.
  auto context = std::make_unique<OT_LSS_CONTEXT>();
  rule = std::make_unique<OT_CONTEXT>();
  for (const char* g : {"b", "f", "f", "i"}) rule->input.push_back(Owned(g));
  rule->records.push_back({0, 0});
  rule->records.push_back({1, 1});
  context->rules.push_back(std::move(rule));
  data.lookups.push_back(NewLookup(kTableGsub, 5, std::move(context)));  // 3
  const OT_CONTEXT& held = *dynamic_cast<OT_LSS_CONTEXT&>(*data.lookups[3]->subtables[0]).rules[0];
  EXPECT_EQ(held.FindLookupForInput(0, &data), 0);
  EXPECT_EQ(held.FindLookupForInput(3, &data), 1);
  EXPECT_EQ(Apply(*data.lookups[3], "a b f f i c", &data), "a y f_f_i c");

  // A rule that names itself ends at the nesting limit instead of recursing for ever.
  auto loop = std::make_unique<OT_LSS_CONTEXT>();
  rule = std::make_unique<OT_CONTEXT>();
  rule->input.push_back(Owned("a"));
  rule->records.push_back({0, 4});
  loop->rules.push_back(std::move(rule));
  data.lookups.push_back(NewLookup(kTableGsub, 5, std::move(loop)));  // 4
  EXPECT_EQ(Apply(*data.lookups[4], "a", &data), "a");
}

TEST(LookupApply, PairAndSinglePositioning) {
  ResetLayoutContext();
  auto pair = std::make_unique<OT_LSP_PAIR>();
  pair->format = 1;
  pair->valueFormat1 = 4;
  pair->valueFormat2 = 1;
  OT_PAIRRECORD& record = pair->records.emplace_back();
  record.first = GlyphRun("A");
  record.second = GlyphRun("V");
  record.value1.values[OT_VALUE::XAdvance] = -80;
  record.value2.values[OT_VALUE::XPlacement] = 5;
  auto pairLookup = NewLookup(kTableGpos, 2, std::move(pair));

  auto single = std::make_unique<OT_LSP_SINGLE>();
  single->format = 1;
  single->coverage = GlyphRun("acute");
  single->values.emplace_back();
  single->values[0].values[OT_VALUE::YPlacement] = 30;
  auto singleLookup = NewLookup(kTableGpos, 1, std::move(single));

  struct Case {
    const char* run;
    std::vector<int32_t> xAdvance, xPlacement, yPlacement;
  };
  const Case cases[] = {
      {"A V A V", {-80, 0, -80, 0}, {0, 5, 0, 5}, {0, 0, 0, 0}},
      {"V A", {0, 0}, {0, 0}, {0, 0}},
      {"A", {0}, {0}, {0}},  // a run of one glyph changes nothing
      {"A acute V", {0, 0, 0}, {0, 0, 0}, {0, 30, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.run);
    OT_COVERAGE run = GlyphRun(k.run);
    std::vector<OT_POSITIONED> positioned(static_cast<size_t>(run.Count()));
    EXPECT_EQ(pairLookup->ApplyPositioning(run, positioned, nullptr, 0), run.Count());
    singleLookup->ApplyPositioning(run, positioned, nullptr, 0);
    for (size_t i = 0; i < positioned.size(); ++i) {
      EXPECT_EQ(positioned[i].xAdvance, k.xAdvance[i]);
      EXPECT_EQ(positioned[i].xPlacement, k.xPlacement[i]);
      EXPECT_EQ(positioned[i].yPlacement, k.yPlacement[i]);
    }
  }
}

// A pair subtable answers a glyph pair from its glyph pairs before its records, and a record
// of one glyph on either side answers as a glyph pair does.
TEST(LookupApply, GlyphPairsAnswerBeforeClassRecords) {
  ResetLayoutContext();
  const OT_COVERAGE ids = GlyphRun("A V y z");
  auto idOf = [&](int32_t i) { return ids.At(i).glyphId; };
  auto pair = std::make_unique<OT_LSP_PAIR>();
  pair->format = 1;
  pair->valueFormat1 = 4;
  OT_VALUE none;
  OT_VALUE kern;
  kern.values[OT_VALUE::XAdvance] = -80;
  pair->glyphPairs.push_back({idOf(0), idOf(1), kern, none});
  OT_PAIRRECORD& classes = pair->records.emplace_back();
  classes.first = GlyphRun("A y");
  classes.second = GlyphRun("V z");
  classes.value1.values[OT_VALUE::XAdvance] = -20;
  OT_PAIRRECORD& single = pair->records.emplace_back();
  single.first = GlyphRun("z");
  single.second = GlyphRun("A");
  single.value1.values[OT_VALUE::XAdvance] = -7;
  auto lookup = NewLookup(kTableGpos, 2, std::move(pair));
  struct Case {
    const char* run;
    std::vector<int32_t> xAdvance;
  };
  const Case cases[] = {
      {"A V", {-80, 0}},  // the glyph pair, though the class record holds it too
      {"y V A z", {-20, 0, -20, 0}},
      {"z A V", {-7, -80, 0}},  // a record of one glyph on either side
      {"V A", {0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.run);
    OT_COVERAGE run = GlyphRun(k.run);
    std::vector<OT_POSITIONED> positioned(static_cast<size_t>(run.Count()));
    lookup->ApplyPositioning(run, positioned, nullptr, 0);
    for (size_t i = 0; i < positioned.size(); ++i)
      EXPECT_EQ(positioned[i].xAdvance, k.xAdvance[i]) << i;
  }
}

// Glyph pairs, sorted by first glyph and then second as the reader keeps them, answer every
// pair of glyphs with the values of the first matching pair in list order: the first of
// equal pairs, the pairs at either end of the list, and nothing for a pair the list lacks.
TEST(LookupApply, GlyphPairsAnswerTheFirstMatchingPair) {
  ResetLayoutContext();
  struct Pair {
    uint16_t first, second;
  };
  const std::vector<std::vector<Pair>> lists = {
      {},
      {{4, 4}},
      {{1, 2}, {1, 2}, {1, 3}},                            // a pair twice, then another
      {{0, 0}, {0, 13}, {5, 5}, {13, 0}, {13, 13}},         // the lowest and highest ids
      {{2, 1}, {4, 4}, {4, 4}, {4, 4}},                    // equal pairs closing the list
      {{0, 1}, {0, 1}, {3, 0}, {3, 5}, {3, 5}, {3, 9}, {13, 12}},
  };
  for (size_t l = 0; l < lists.size(); ++l) {
    auto pair = std::make_unique<OT_LSP_PAIR>();
    pair->format = 1;
    pair->valueFormat1 = 4;
    pair->valueFormat2 = 4;
    // Each pair's values tell it apart from every other, its two values apart from each other.
    for (size_t k = 0; k < lists[l].size(); ++k) {
      OT_GLYPHPAIR& g = pair->glyphPairs.emplace_back();
      g.first = lists[l][k].first;
      g.second = lists[l][k].second;
      g.value1.values[OT_VALUE::XAdvance] = static_cast<int16_t>(-1 - static_cast<int>(k));
      g.value2.values[OT_VALUE::XAdvance] = static_cast<int16_t>(100 + k);
    }
    const std::vector<OT_GLYPHPAIR> listed = pair->glyphPairs;
    auto lookup = NewLookup(kTableGpos, 2, std::move(pair));
    for (uint16_t a = 0; a < kGlyphs.size(); ++a) {
      for (uint16_t b = 0; b < kGlyphs.size(); ++b) {
        int32_t expected1 = 0, expected2 = 0;
        for (const OT_GLYPHPAIR& g : listed) {
          if (g.first == a && g.second == b) {
            expected1 = g.value1.values[OT_VALUE::XAdvance];
            expected2 = g.value2.values[OT_VALUE::XAdvance];
            break;
          }
        }
        OT_COVERAGE run = GlyphRun((kGlyphs[a] + " " + kGlyphs[b]).c_str());
        std::vector<OT_POSITIONED> positioned(2);
        lookup->ApplyPositioning(run, positioned, nullptr, 0);
        EXPECT_EQ(positioned[0].xAdvance, expected1) << "list " << l << ", pair " << a << " " << b;
        EXPECT_EQ(positioned[1].xAdvance, expected2) << "list " << l << ", pair " << a << " " << b;
      }
    }
  }
}

TEST(LookupApply, PositionKindsFollowTheBasesAround) {
  OT_COVERAGE run = GlyphRun("a acute b c");
  run.glyphs[1].glyphClass = 3;
  EXPECT_EQ(run.PositionKind(0, -1), 1);
  EXPECT_EQ(run.PositionKind(1, -1), 4);
  EXPECT_EQ(run.PositionKind(3, -1), 2);
  EXPECT_EQ(GlyphRun("a").PositionKind(0, -1), 8);
  EXPECT_EQ(run.PositionKind(7, -1), 0);
}

}  // namespace
}  // namespace fontlib::layout
