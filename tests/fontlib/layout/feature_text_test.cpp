// Feature text of small layouts built by hand: class definitions, every subtable kind's
// statements, the block walk over scripts and languages, lookup flags, the kern and aalt
// features, VOLT project text, reading stored text back into blocks, and the name checks.
#include <gtest/gtest.h>

#include <cstring>

#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_context.h"
#include "tests/fontlib/layout/layout_dump.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

// Builds a glyph set from a space-separated name list. Class table entries in these tests hold a
// plain pointer taken from the result with get(), so the caller has to keep the returned owner
// alive for as long as the table is used.
std::unique_ptr<OT_COVERAGE> Glyphs(const char* names) {
  auto c = std::make_unique<OT_COVERAGE>();
  c->FromText(names);
  return c;
}

// A lookup's index is its position in data.lookups, so the order of these calls fixes the numbers
// that features and context records refer to. The returned pointer stays valid after further
// calls, because the vector holds owners and the lookup itself doesn't move. A null subtable gives
// a lookup with an empty subtable list.
OT_LOOKUP* AddLookup(OT_DATA& data, int16_t table, int16_t type, std::unique_ptr<OT_LOOKUP_SUBTABLE> subtable,
                     uint16_t flag = 0) {
  auto lookup = std::make_unique<OT_LOOKUP>();
  lookup->table = table;
  lookup->lookupType = type;
  lookup->lookupFlag = flag;
  lookup->referenced = 1;
  if (subtable) lookup->subtables.push_back(std::move(subtable));
  data.lookups.push_back(std::move(lookup));
  return data.lookups.back().get();
}

// The two lists are matched by position, the first name in from with the first in to, so both need
// the same number of names.
std::unique_ptr<OT_LSS_SINGLE> Single(const char* from, const char* to) {
  auto s = std::make_unique<OT_LSS_SINGLE>();
  s->coverage = *Glyphs(from);
  s->substitutes = *Glyphs(to);
  return s;
}

// The data goes along with the subtable because the text may depend on it: context rules look up
// their nested lookups there, and glyph pairs need its textFont for names.
std::string Statements(OT_LOOKUP_SUBTABLE& s, OT_DATA& data) {
  std::string out;
  s.WriteFeatureText(out, &data);
  return out;
}

// Init runs first so that fields not set here have defined values. The default point of -1 gives a
// plain anchor, a point of 7 adds "contourpoint 7", and kAnchorAbsent gives "<anchor NULL>"
// whatever the coordinates.
OT_LIST_RECORD Anchor(int16_t x, int16_t y, int16_t point = -1) {
  OT_LIST_RECORD a;
  a.Init();
  a.x.value = x;
  a.y.value = y;
  a.x.pointIndex = point;
  return a;
}

// Definitions come out in table order, and an entry with a useCount of 0 is skipped, which is why
// "unused" doesn't appear.
TEST(FeatureText, ClassDefinitionListsTheGlyphsOfNamedClasses) {
  OT_DATA data;
  auto a = Glyphs("A Aacute Agrave");
  auto unused = Glyphs("x y");
  auto one = Glyphs("z");
  OT_CLASSENTRY entry;
  entry.coverage = a.get();
  entry.useCount = 1;
  std::strcpy(entry.name, "_A");
  data.classTable.push_back(entry);
  // The set now points back at its own entry, the state in which a pair statement writes @_A
  // instead of glyphs. The definition must still list the glyphs, or the class would be defined by
  // its own name.
  a->classIndex = 0;
  entry.coverage = unused.get();
  entry.useCount = 0;
  std::strcpy(entry.name, "unused");
  data.classTable.push_back(entry);
  entry.coverage = one.get();
  entry.useCount = 2;
  std::strcpy(entry.name, "one");
  data.classTable.push_back(entry);
  std::string out;
  data.WriteClassDefinitions(out);
  // A definition always brackets its glyphs, also a single one.
  EXPECT_EQ(out, "@_A = [A Aacute Agrave];\n@one = [z];\n");
  // Writing the definition must leave this link in place, since statements written later rely on
  // it to name the class.
  EXPECT_EQ(a->classIndex, 0);
  // This is the form used for a font's kerning classes: name, colon, then the glyphs, with an
  // apostrophe after the first one as the key glyph.
  EXPECT_EQ(OT_DATA::GetClassText(data.classTable[0]), "_A: A' Aacute Agrave");
  // Once class text is stored it replaces the generated definitions completely, so neither @_A nor
  // @one is written any more.
  data.ClassText() = "@stored = [a];\n";
  out.clear();
  data.WriteClassDefinitions(out);
  EXPECT_EQ(out, "@stored = [a];\n");
}

// With kBracketsForMany it is the number of glyphs written that counts, not the size of the set:
// glyph 4 of five is a range of one and comes out as a bare e.
TEST(FeatureText, GlyphSetTextBracketModes) {
  OT_DATA data;
  auto five = Glyphs("a b c d e");
  auto one = Glyphs("a");
  struct Case {
    const OT_COVERAGE* c;
    // A count of -1 writes the whole set when first is 0, but nothing when first is 2. A range
    // that runs past the end is cut off, so 4 glyphs from index 4 give just e, and a start at 5
    // gives empty text.
    int32_t first, count, mode;
    const char* text;
  } cases[] = {
      {five.get(), 0, -1, kBracketsForMany, "[a b c d e]"}, {five.get(), 0, -1, kNoBrackets, "a b c d e"},
      {five.get(), 4, 4, kBracketsForMany, "e"},            {five.get(), 4, 4, kAlwaysBrackets, "[e]"},
      {one.get(), 0, -1, kBracketsForMany, "a"},            {one.get(), 0, -1, kAlwaysBrackets, "[a]"},
      {five.get(), 2, -1, kBracketsForMany, ""},            {five.get(), 5, 4, kBracketsForMany, ""},
  };
  for (const Case& k : cases) {
    std::string out;
    WriteCoverageText(out, *k.c, data, k.first, k.count, k.mode);
    EXPECT_EQ(out, k.text) << k.first << " " << k.count << " " << k.mode;
  }
}

TEST(FeatureText, SubstitutionStatements) {
  OT_DATA data;
  // Long lists are split into statements of four glyphs, and both sides are cut at the same place
  // so the pairs still match: five glyphs give one group of four and then e by itself, without
  // brackets.
  auto single = Single("a b c d e", "A B C D E");
  EXPECT_EQ(Statements(*single, data), "    sub [a b c d] by [A B C D];\n    sub e by E;\n");
  // Exactly four glyphs is the edge of the split: it must give one statement and no empty second
  // one.
  auto four = Single("a b c d", "A B C D");
  EXPECT_EQ(Statements(*four, data), "    sub [a b c d] by [A B C D];\n");

  auto multiple = std::make_unique<OT_LSS_MULTIPLE>();
  multiple->coverage = *Glyphs("f_i");
  multiple->sequences.push_back(Glyphs("f i"));
  EXPECT_EQ(Statements(*multiple, data), "    sub f_i by f i;\n");

  // The number of alternates picks the form. A single one is written with "by" like a plain
  // substitution, and two or more are written with "from" and brackets.
  auto alternate = std::make_unique<OT_LSS_ALTERNATE>();
  alternate->coverage = *Glyphs("a b");
  alternate->sequences.push_back(Glyphs("a.alt"));
  alternate->sequences.push_back(Glyphs("b.alt b.swsh"));
  EXPECT_EQ(Statements(*alternate, data), "    sub a by a.alt;\n    sub b from [b.alt b.swsh];\n");

  // Here the set holds the results, not the inputs: each entry of ligatures belongs to the
  // component list at the same index.
  auto ligature = std::make_unique<OT_LSS_LIGATURE>();
  ligature->ligatures = *Glyphs("f_f_i");
  ligature->components.push_back(Glyphs("f f i"));
  EXPECT_EQ(Statements(*ligature, data), "    sub f f i by f_f_i;\n");
}

// The two lookups are added first, as 0 and 1, because the rule records name them by index. The
// writer follows each record into its lookup and puts the result into the rule's own statement.
TEST(FeatureText, ContextRulesWriteTheNestedResult) {
  OT_DATA data;
  AddLookup(data, kTableGsub, 1, Single("b", "x"));
  auto lig = std::make_unique<OT_LSS_LIGATURE>();
  lig->ligatures = *Glyphs("f_i");
  lig->components.push_back(Glyphs("f i"));
  AddLookup(data, kTableGsub, 4, std::move(lig));

  auto context = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
  auto rule = std::make_unique<OT_CONTEXT>();
  rule->backtrack.push_back(Glyphs("a"));
  rule->input.push_back(Glyphs("b"));
  rule->input.push_back(Glyphs("c"));
  rule->lookahead.push_back(Glyphs("d"));
  // A record holds an input position and then a lookup index. Lookup 0 turns b at position 0 into
  // x, so only b gets the mark, and c is written bare between it and the lookahead.
  rule->records.push_back({0, 0});
  context->rules.push_back(std::move(rule));
  // Backtrack farthest first; an ignore rule marks its first input only.
  auto ignore = std::make_unique<OT_CONTEXT>();
  // Backtrack is stored nearest first: n stands next to b, and m before n, so the text reverses
  // them to "m n". The rule has no records, which is what makes it an ignore statement.
  ignore->backtrack.push_back(Glyphs("n"));
  ignore->backtrack.push_back(Glyphs("m"));
  ignore->input.push_back(Glyphs("b"));
  ignore->input.push_back(Glyphs("c"));
  context->rules.push_back(std::move(ignore));
  // A ligature found at both input positions gives the ligature glyph alone.
  auto ligatureRule = std::make_unique<OT_CONTEXT>();
  ligatureRule->input.push_back(Glyphs("f"));
  ligatureRule->input.push_back(Glyphs("i"));
  // Lookup 1 is the ligature. It consumes f and i together, so both positions are marked and f_i
  // is the whole result.
  ligatureRule->records.push_back({0, 1});
  context->rules.push_back(std::move(ligatureRule));
  EXPECT_EQ(Statements(*context, data),
            "    sub a b' c d by x;\n"
            "    ignore sub m n b' c;\n"
            "    sub f' i' by f_i;\n");
}

TEST(FeatureText, PositioningStatements) {
  auto font = FontWithGlyphs({"A", "V"});
  OT_DATA data;
  // The glyph pairs below hold glyph indices, not names. The writer needs this font to turn 0 and
  // 1 into A and V.
  data.textFont = font.get();
  OT_VALUE v;
  v.values[OT_VALUE::XAdvance] = -80;
  OT_VALUE placed = v;
  placed.values[OT_VALUE::YPlacement] = 5;

  auto pair = std::make_unique<OT_LSP_PAIR>();
  pair->format = 1;
  // Bit 4 of a value format stands for the horizontal advance. A value with nothing but an advance
  // is written as the short form, a single number.
  pair->valueFormat1 = 4;
  pair->glyphPairs.push_back({0, 1, v, {}});
  EXPECT_EQ(Statements(*pair, data), "    pos A V -80;\n");
  // In format 2 even a single glyph is bracketed, so the same pair reads as a class pair and not
  // as a glyph pair.
  pair->format = 2;
  EXPECT_EQ(Statements(*pair, data), "    pos [A] [V] -80;\n");
  pair->format = 1;
  // The vertical placement needs the full record, in the order x placement, y placement, x
  // advance, y advance. The format is still 4, so the values themselves decide which form is
  // written.
  pair->glyphPairs[0].value1 = placed;
  EXPECT_EQ(Statements(*pair, data), "    pos A V <0 5 -80 0>;\n");
  // A value for the second glyph has a value record after each glyph.
  pair->valueFormat1 = 0;
  // value1 still holds the placement from the step before, yet "<NULL>" is written: a format of 0
  // means the glyph has no value, whatever its record contains. The second value takes the full
  // form although it has only an advance.
  pair->valueFormat2 = 4;
  pair->glyphPairs[0].value2 = v;
  EXPECT_EQ(Statements(*pair, data), "    pos A <NULL> V <0 0 -80 0>;\n");
  // A set writerMark keeps the statement in the text but comments it out with a leading #.
  pair->writerMark = 1;
  pair->valueFormat1 = 4;
  pair->valueFormat2 = 0;
  pair->glyphPairs[0].value1 = v;
  EXPECT_EQ(Statements(*pair, data), "#    pos A V -80;\n");

  // Class pairs name their classes; the large _space class against few glyphs is left out.
  auto classes = std::make_unique<OT_LSP_PAIR>();
  classes->format = 2;
  classes->valueFormat1 = 4;
  auto left = Glyphs("A Aacute"), right = Glyphs("V W");
  std::string spaceNames;
  // With 150 glyphs, _space is left out against the two glyphs of _V but kept against a list of
  // four, so the size of the other side matters as well.
  for (int i = 0; i < 150; ++i) spaceNames += "s" + std::to_string(i) + " ";
  auto space = Glyphs(spaceNames.c_str());
  for (auto [coverage, name] : {std::pair{left.get(), "_A"}, {right.get(), "_V"}, {space.get(), "_space"}}) {
    OT_CLASSENTRY e;
    e.coverage = coverage;
    e.useCount = 1;
    std::strcpy(e.name, name);
    // The index is read before the push, when the table's size is the position the new entry will
    // get.
    coverage->classIndex = static_cast<int32_t>(data.classTable.size());
    data.classTable.push_back(e);
  }
  OT_PAIRRECORD record;
  record.first = *left;
  record.second = *right;
  record.value1 = v;
  classes->records.push_back(record);
  record.first = *space;
  classes->records.push_back(record);
  // This set belongs to no class and must be written as a glyph list. A class link left over from
  // the previous second set would give @_V here.
  record.second = *Glyphs("a b c d");
  classes->records.push_back(record);
  EXPECT_EQ(Statements(*classes, data), "    pos @_A @_V -80;\n    pos @_space [a b c d] -80;\n");

  auto single = std::make_unique<OT_LSP_SINGLE>();
  single->coverage = *Glyphs("a b c d e");
  single->values.push_back(placed);
  EXPECT_EQ(Statements(*single, data), "    pos [a b c d] <0 5 -80 0>;\n    pos e <0 5 -80 0>;\n");

  auto cursive = std::make_unique<OT_LSP_CURSIVE>();
  cursive->coverage = *Glyphs("alef beh");
  // Absence is carried by the point index, not by the coordinates, so an anchor at 0 0 can still
  // be a real one.
  OT_LIST_RECORD absent = Anchor(0, 0, kAnchorAbsent);
  cursive->records.push_back({Anchor(10, 20), absent});
  cursive->records.push_back({Anchor(1, 2, 7), Anchor(3, 4)});
  EXPECT_EQ(Statements(*cursive, data),
            "    pos cursive alef <anchor 10 20> <anchor NULL>;\n"
            "    pos cursive beh <anchor 1 2 contourpoint 7> <anchor 3 4>;\n");

  // Two mark classes: every mark with its class, then one statement per base with both.
  auto marks = std::make_unique<OT_LSP_MARKTOBASE>();
  marks->markCoverage = *Glyphs("acute cedilla grave");
  marks->baseCoverage = *Glyphs("a c");
  marks->classCount = 2;
  marks->markRecords = {{0, Anchor(100, 500)}, {1, Anchor(100, 0)}, {0, Anchor(90, 500)}};
  // Anchors are stored base by base with classCount entries each, so base b and class k are at b *
  // 2 + k. Entry 3 is base c with class 1, and since it is absent, the statement for c names only
  // class 0.
  marks->baseAnchors = {Anchor(250, 480), Anchor(250, 0), Anchor(240, 470), absent};
  EXPECT_EQ(Statements(*marks, data),
            "    markClass acute <anchor 100 500> @mark1_0;\n"
            "    markClass grave <anchor 90 500> @mark1_0;\n"
            "    markClass cedilla <anchor 100 0> @mark1_1;\n"
            "    pos base a <anchor 250 480> mark @mark1_0 <anchor 250 0> mark @mark1_1;\n"
            "    pos base c <anchor 240 470> mark @mark1_0;\n");
  // Written again, the classes get new names.
  EXPECT_NE(Statements(*marks, data).find("@mark2_0"), std::string::npos);
}

// The steps share one data object and depend on their order, because the last flag written is
// remembered between calls. That is why the second 8 gives no text.
TEST(FeatureText, LookupFlagIsWrittenWhenItChanges) {
  OT_DATA data;
  struct Step {
    int32_t flag;
    const char* text;
  } steps[] = {{8, "lookupflag IgnoreMarks;\n"},
               {8, ""},
               {0, "lookupflag 0;\n"},
               {0x000F, "lookupflag IgnoreBaseGlyphs IgnoreLigatures IgnoreMarks RightToLeft;\n"},
               {0x0100, "lookupflag 0;\n"}};
  // The last step, 0x0100, has only a mark attachment class and none of the four named bits. The
  // text has no form for it here, so it comes out as 0, a change from the 0x000F before it.
  for (const Step& s : steps) {
    std::string out;
    WriteLookupFlag(out, data, s.flag);
    EXPECT_EQ(out, s.text) << s.flag;
  }
}

// The liga example: two latn/dflt lookups; cyrl with one default lookup and SRB repeating it
// and adding one.
struct LigaCyrlSrb {
  OT_DATA data;
  LigaCyrlSrb() {
    // The call takes no argument, so it acts on state outside this fixture. It runs before
    // anything is built, so that what earlier tests left behind can't affect the expected text.
    ResetLayoutContext();
    for (const char* tags : {"a a.1", "b b.1", "c c.1", "d d.1"}) {
      // For "a a.1" the first character is the input glyph and the text from index 2 is the
      // result, so input names have to be one character long. The four strings become lookups 0 to
      // 3.
      std::string t = tags;
      AddLookup(data, kTableGsub, 1, Single(t.substr(0, 1).c_str(), t.substr(2).c_str()));
    }
    auto latn = std::make_unique<OT_SCRIPT>(MakeTag("latn"));
    latn->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("dflt"));
    // The script number is an index into data.scripts, which is still empty at this point. It must
    // agree with the order of the pushes at the end: latn 0, cyrl 1.
    latn->defaultLanguage->script = 0;
    auto cyrl = std::make_unique<OT_SCRIPT>(MakeTag("cyrl"));
    cyrl->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("dflt"));
    cyrl->defaultLanguage->script = 1;
    cyrl->languages.push_back(std::make_unique<OT_LANGUAGE>(MakeTag("SRB ")));
    cyrl->languages[0]->script = 1;
    // Adds one liga feature per language system, so a single tag has three entries. The languages
    // are plain pointers into the scripts, and the languages' own feature lists stay empty here.
    auto feature = [&](std::vector<int32_t> lookups, std::vector<OT_LANGUAGE*> languages) {
      auto f = std::make_unique<OT_FEATURE>(MakeTag("liga"));
      f->lookups = lookups;
      f->languages = languages;
      data.features.push_back(std::move(f));
    };
    feature({0, 1}, {latn->defaultLanguage.get()});
    feature({2}, {cyrl->defaultLanguage.get()});
    // SRB repeats lookup 2 of the cyrl default and adds 3. The walk compares the two lists to
    // decide what to write under the language.
    feature({2, 3}, {cyrl->languages[0].get()});
    // The scripts are moved only after the features have taken their language pointers, as latn
    // and cyrl are null afterwards. The pointers remain good because the move hands over the owner
    // and not the object.
    data.scripts.push_back(std::move(latn));
    data.scripts.push_back(std::move(cyrl));
  }
};

// Three liga features become one block. The two latn lookups get names from the tag and a counter,
// while a single lookup is written bare. SRB shows only d, since it takes over c from the cyrl
// default.
TEST(FeatureText, BlockWalkNamesScriptsAndLanguages) {
  LigaCyrlSrb f;
  f.data.BuildFeatureBlocks(true);
  ASSERT_EQ(f.data.featureBlocks.size(), 1u);
  EXPECT_EQ(f.data.featureBlocks[0]->text,
            "feature liga {\n"
            " script latn;\n"
            "lookup liga0 {\n"
            "    sub a by a.1;\n"
            "} liga0;\n"
            "lookup liga1 {\n"
            "    sub b by b.1;\n"
            "} liga1;\n"
            " script cyrl;\n"
            "    sub c by c.1;\n"
            " language SRB ;\n"
            "    sub d by d.1;\n"
            "} liga;\n");
  // The order differs from the script table: cyrl comes before latn although latn was added first.
  EXPECT_EQ(f.data.LanguageSystemText(),
            "languagesystem cyrl dflt;\nlanguagesystem cyrl SRB ;\nlanguagesystem latn dflt;\n");
  // With a tag override the stored text gives way to the generated block.
  std::string renamed;
  // The override also reaches the lookup names: tag ss01 and counter 0 give ss010.
  f.data.WriteFeatureBlock(renamed, 0, "ss01");
  EXPECT_EQ(renamed.substr(0, 16), "feature ss01 {\n ");
  EXPECT_NE(renamed.find("lookup ss010 {"), std::string::npos);
}

TEST(FeatureText, LanguageWithoutTheDefaultLookupsExcludesThem) {
  LigaCyrlSrb f;
  // Feature 2 is the SRB one, and it no longer contains the default's lookup 2. Without
  // exclude_dflt the language would inherit c, so the text has to rule it out. The double space
  // comes from the padded tag "SRB " plus a separator.
  f.data.features[2]->lookups = {3};
  f.data.BuildFeatureBlocks(true);
  const std::string& text = f.data.featureBlocks[0]->text;
  EXPECT_NE(text.find(" language SRB  exclude_dflt;\n    sub d by d.1;\n"), std::string::npos) << text;
}

// Class text comes first, then the blocks in order, each part followed by a carriage return and
// line feed. The block with the excluded tag vanishes entirely, while the one with an include
// statement leaves kRefusedText in its place.
TEST(FeatureText, FeaturesExceptOneTagAndStoredTexts) {
  OT_DATA data;
  data.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("liga"), "LIGA\n"));
  data.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("MORT"), "MORT\n"));
  data.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("kern"), "include(other.fea);\n"));
  data.ClassText() = "@c = [a];\n";
  std::string out;
  data.WriteFeaturesExcept(out, "MORT");
  EXPECT_EQ(out, std::string("@c = [a];\n\r\nLIGA\n\r\n") + kRefusedText + "\r\n");
}

TEST(FeatureText, KernFeatureFromTheFontsKerning) {
  auto font = FontWithGlyphs({"A", "Aacute", "Agrave", "V", "T"});
  auto addClass = [&](const char* text, bool left, bool right) {
    // The class list stores the pointer itself, so it gets its own heap copy, which this test
    // doesn't free.
    char* copy = strdup(text);
    font->classes.Append(&copy, 1);
    ITEMARRAY<KERN_CLASS_INFO> records;
    // The flags are loaded after the append so that the records have an entry for the new class at
    // count - 1. They are a separate list, and changes reach the font only through the store call
    // below.
    font->LoadKerningClassFlags(&records);
    records.At(font->classes.count - 1)->left = left;
    records.At(font->classes.count - 1)->right = right;
    font->StoreKerningClassFlags(records);
  };
  auto pair = [&](int32_t left, int32_t right, int32_t value) {
    font->GetGlyph(left)->SetKerningPair(PAIR_REQUEST{right, value, 0, 0, nullptr});
  };
  EXPECT_EQ(FontKernFeatureText(font.get()), "");
  // The class is flagged for the left side only, with A as its key glyph. A pair set on A there
  // stands for all three glyphs, but T A, with A on the right, remains a plain glyph pair.
  addClass("_A: A' Aacute Agrave", true, false);
  pair(0, 3, -80);
  // Aacute has its own value, so it is written first as a glyph pair and drops out of the class
  // statement. What remains, A and Agrave, no longer matches the class and is listed by name.
  pair(1, 3, -60);
  pair(4, 0, -30);
  EXPECT_EQ(FontKernFeatureText(font.get()),
            "feature kern {\n"
            "   pos Aacute V -60;\n"
            "   pos T A -30;\n"
            "   enum pos [A Agrave] V -80;\n"
            "   subtable;\n"
            "} kern;\n\n");
  // Without the exception the left side is the complete class again, so it can be written as @_A.
  font->GetGlyph(1)->RemovePair(3);
  EXPECT_EQ(FontKernFeatureText(font.get()),
            "feature kern {\n"
            "   pos T A -30;\n"
            "   enum pos @_A V -80;\n"
            "   subtable;\n"
            "} kern;\n\n");
}

TEST(FeatureText, KernFeatureBreaksGlyphPairsAfterFiveThousand) {
  std::vector<std::string> names;
  for (int i = 0; i < 72; ++i) names.push_back("g" + std::to_string(i));
  auto font = FontWithGlyphs(names);
  int pairs = 0;
  // 72 glyphs give 5184 possible pairs, enough for 5001. Both loops test the limit, because ending
  // only the inner one would let the next left glyph start a new row.
  for (int32_t left = 0; left < 72 && pairs < 5001; ++left) {
    for (int32_t right = 0; right < 72 && pairs < 5001; ++right, ++pairs) {
      // The values run from -1 to -50 and are never 0, so none of the pairs can be mistaken for
      // one without kerning.
      font->GetGlyph(left)->SetKerningPair(PAIR_REQUEST{right, -1 - pairs % 50, 0, 0, nullptr});
    }
  }
  const std::string text = FontKernFeatureText(font.get());
  std::vector<std::string> lines = Lines(text);
  const auto pos = [&](size_t i) { return lines[i].rfind("   pos ", 0) == 0; };
  size_t statements = 0, breakAt = 0, breaks = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (pos(i)) ++statements;
    if (lines[i] == "   subtable;") {
      ++breaks;
      // Records how many pairs came before the break. The font has no classes, so the closing
      // subtable line that follows class pairs is not expected and the count of breaks stays at 1.
      breakAt = statements;
    }
  }
  EXPECT_EQ(statements, 5001u);
  EXPECT_EQ(breaks, 1u);
  EXPECT_EQ(breakAt, 5000u);  // the break comes right before the 5001st pair
}

TEST(FeatureText, AaltListsSingleAndAlternateFeaturesOnce) {
  LigaCyrlSrb f;
  auto alternates = std::make_unique<OT_LSS_ALTERNATE>();
  alternates->coverage = *Glyphs("a");
  alternates->sequences.push_back(Glyphs("a.1 a.2"));
  // The fixture fills lookups 0 to 3, so this one is 4 and the ligature below is 5.
  AddLookup(f.data, kTableGsub, 3, std::move(alternates));
  auto ligature = std::make_unique<OT_LSS_LIGATURE>();
  AddLookup(f.data, kTableGsub, 4, std::move(ligature));
  // One ligature lookup is enough to keep liga out of aalt, even though its other lookups are
  // single substitutions. The two salt features share a tag and must give one line.
  for (int i = 0; i < 3; ++i) f.data.features[static_cast<size_t>(i)]->lookups.push_back(5);  // liga: a ligature
  for (OT_LANGUAGE* l : {f.data.scripts[0]->defaultLanguage.get(), f.data.scripts[1]->defaultLanguage.get()}) {
    auto salt = std::make_unique<OT_FEATURE>(MakeTag("salt"));
    salt->lookups = {4};
    salt->languages = {l};
    f.data.features.push_back(std::move(salt));
  }
  f.data.BuildFeatureBlocks(true);
  f.data.MakeAaltFeature();
  ASSERT_EQ(f.data.featureBlocks[0]->tag, "aalt");
  EXPECT_EQ(f.data.featureBlocks[0]->text, "feature aalt{\n  feature salt;\n} aalt;\n");
  // Without qualifying features the aalt block and feature go; the others keep their places.
  auto aalt = std::make_unique<OT_FEATURE>(MakeTag("aalt"));
  aalt->languages = {f.data.scripts[0]->defaultLanguage.get()};
  f.data.features.push_back(std::move(aalt));
  // Features 0 to 2 are liga, 3 and 4 salt, so the new aalt is 5. The language refers to it by
  // index, to show that this reference is removed too.
  f.data.scripts[0]->defaultLanguage->features = {0, 5};
  // Pointing both salt features at the ligature lookup leaves no feature that qualifies for aalt.
  f.data.features[3]->lookups = {5};
  f.data.features[4]->lookups = {5};
  f.data.MakeAaltFeature();
  EXPECT_EQ(f.data.FindFeatureBlock("aalt"), -1);
  EXPECT_EQ(f.data.FindFeature("aalt"), -1);
  // Five of the features are not aalt, so a size of 6 means the removed one leaves its slot
  // behind. Erasing the slot would shift later features and break the indices that languages hold.
  EXPECT_EQ(f.data.features.size(), 6u);
  EXPECT_EQ(f.data.scripts[0]->defaultLanguage->features, (std::vector<int32_t>{0}));
}

TEST(FeatureText, VoltProject) {
  auto font = FontWithGlyphs({"A", "f_i", "a", "A.sc", "b"});
  font->GetGlyph(0)->AddUnicode(65);
  font->GetGlyph(0)->glyphClass = 1;
  font->GetGlyph(1)->glyphClass = 2;
  font->GetGlyph(1)->layout = new GLYPH_LAYOUT();
  // Two carets divide the ligature into three parts, which gives COMPONENTS 3.
  OT_VALUE_RECORD caret;
  font->GetGlyph(1)->layout->carets.Append(&caret, 1);
  font->GetGlyph(1)->layout->carets.Append(&caret, 1);
  // _a and _A differ only in case, so the second gets its class index appended and becomes _A001.
  // A class without glyphs gets no group.
  for (const char* text : {"_a: a", "_A: A A.sc", "empty:"}) {
    char* copy = strdup(text);
    font->classes.Append(&copy, 1);
  }
  OT_DATA data;
  AddLookup(data, kTableGsub, 1, Single("A", "A.sc"))->tag = MakeTag("s001");
  auto context = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
  // Two equal rules show that context groups are not shared: each rule gets its own numbered
  // group, cntx000 and cntx001, while both stay in the one lookup s002-000.
  for (int r = 0; r < 2; ++r) {
    auto rule = std::make_unique<OT_CONTEXT>();
    rule->input.push_back(Glyphs("A"));
    rule->lookahead.push_back(Glyphs("a b"));
    rule->records.push_back({0, 0});
    context->rules.push_back(std::move(rule));
  }
  AddLookup(data, kTableGsub, 6, std::move(context))->tag = MakeTag("s002");
  // This lookup has no subtables, so it gets no definition, and the kern feature that uses nothing
  // else is left out as well.
  AddLookup(data, kTableGpos, 1, nullptr)->tag = MakeTag("p003");
  auto latn = std::make_unique<OT_SCRIPT>(MakeTag("latn"));
  latn->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("dflt"));
  // The indices are set before the features exist and must match the order of the pushes below:
  // smcp 0, kern 1.
  latn->defaultLanguage->features = {0, 1};
  data.scripts.push_back(std::move(latn));
  auto smcp = std::make_unique<OT_FEATURE>(MakeTag("smcp"));
  smcp->lookups = {1};
  data.features.push_back(std::move(smcp));
  auto kern = std::make_unique<OT_FEATURE>(MakeTag("kern"));
  kern->lookups = {2};
  data.features.push_back(std::move(kern));

  std::string out;
  WriteVoltProject(data, out, font.get());
  // Lines in this format end with a carriage return alone, so a single line feed anywhere is an
  // error.
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_EQ(out,
            "\r"
            "DEF_GLYPH \"A\" ID 0 UNICODE 65 TYPE BASE END_GLYPH\r"
            "DEF_GLYPH \"f_i\" ID 1 TYPE LIGATURE COMPONENTS 3 END_GLYPH\r"
            "DEF_GLYPH \"a\" ID 2 END_GLYPH\r"
            "DEF_GLYPH \"A.sc\" ID 3 END_GLYPH\r"
            "DEF_GLYPH \"b\" ID 4 END_GLYPH\r"
            "DEF_GROUP \"_a\"\r ENUM GLYPH \"a\" END_ENUM\rEND_GROUP\r"
            "DEF_GROUP \"_A001\"\r ENUM GLYPH \"A\" GLYPH \"A.sc\" END_ENUM\rEND_GROUP\r"
            "DEF_SCRIPT NAME \"latn\" TAG \"latn\"\r\r"
            "DEF_LANGSYS NAME \"Default\" TAG \"dflt\"\r\r"
            "DEF_FEATURE NAME \"smcp\" TAG \"smcp\"\r LOOKUP \"s002-000\"\rEND_FEATURE\r"
            "END_LANGSYS\rEND_SCRIPT\r"
            "DEF_GROUP \"cntx000\"\r ENUM GLYPH \"a\" GLYPH \"b\" END_ENUM\rEND_GROUP\r"
            "DEF_GROUP \"cntx001\"\r ENUM GLYPH \"a\" GLYPH \"b\" END_ENUM\rEND_GROUP\r"
            "DEF_LOOKUP \"s001\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r"
            "IN_CONTEXT\rEND_CONTEXT\rAS_SUBSTITUTION\r"
            "SUB GLYPH \"A\"\rWITH GLYPH \"A.sc\"\rEND_SUB\rEND_SUBSTITUTION\r"
            "DEF_LOOKUP \"s002-000\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r"
            "IN_CONTEXT\r RIGHT GROUP \"cntx000\"\rEND_CONTEXT\rAS_SUBSTITUTION\r"
            "SUB GLYPH \"A\"\rWITH GLYPH \"A.sc\"\rEND_SUB\rEND_SUBSTITUTION\r"
            "IN_CONTEXT\r RIGHT GROUP \"cntx001\"\rEND_CONTEXT\rAS_SUBSTITUTION\r"
            "SUB GLYPH \"A\"\rWITH GLYPH \"A.sc\"\rEND_SUB\rEND_SUBSTITUTION\r"
            "GRID_PPEM 20\rPRESENTATION_PPEM 72\rPPOSITIONING_PPEM 144\rCMAP_FORMAT 1 0 0\rCMAP_FORMAT 3 1 4 END\r");
}

TEST(FeatureText, VoltLookupNamesStayUniqueWhenTagsRepeat) {
  // Past the 999th lookup the four-character tags repeat ("s1000" keeps "s100").
  OT_DATA data;
  AddLookup(data, kTableGsub, 1, Single("a", "b"))->tag = MakeTag("s100");
  // The repeated tag gets the suffix _1. The feature's reference and the definition must both use
  // that name, or the feature would point at the first lookup twice.
  AddLookup(data, kTableGsub, 1, Single("c", "d"))->tag = MakeTag("s100");
  auto latn = std::make_unique<OT_SCRIPT>(MakeTag("latn"));
  latn->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("dflt"));
  latn->defaultLanguage->features = {0};
  data.scripts.push_back(std::move(latn));
  auto feature = std::make_unique<OT_FEATURE>(MakeTag("salt"));
  feature->lookups = {0, 1};
  data.features.push_back(std::move(feature));
  std::string out;
  WriteVoltProject(data, out, nullptr);
  EXPECT_NE(out.find(" LOOKUP \"s100\"\r LOOKUP \"s100_1\"\r"), std::string::npos) << out;
  EXPECT_NE(out.find("DEF_LOOKUP \"s100_1\""), std::string::npos);
}

// The results are indices into the one list that both tables share, so the substitution lookups
// are reported as 4 and 5, not counted from 0 again.
TEST(FeatureText, LookupsTheTextCannotCarryAreListed) {
  OT_DATA data;
  AddLookup(data, kTableGpos, 2, std::make_unique<OT_LSP_PAIR>());
  AddLookup(data, kTableGpos, 6, nullptr);                                  // mark to mark
  // The flag rules this one out, not its subtable: the flag text has no form for a mark attachment
  // class, whereas the 0x0008 of the next lookup can be written.
  AddLookup(data, kTableGpos, 1, std::make_unique<OT_LSP_SINGLE>(), 0x0100);  // mark attachment class
  AddLookup(data, kTableGsub, 1, Single("a", "b"), 0x0008);
  AddLookup(data, kTableGsub, 6, std::make_unique<OT_LSS_CHAINED_CONTEXT>());  // rules not read
  AddLookup(data, kTableGsub, 8, nullptr);
  EXPECT_EQ(data.UnwritableLookups(kTableGpos), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(data.UnwritableLookups(kTableGsub), (std::vector<int32_t>{4, 5}));
}

// Reads the text into data and returns the blocks as pairs of tag and text, which can be compared
// directly. The class text stays in data for the caller to check.
std::vector<std::pair<std::string, std::string>> Parse(const std::string& text, OT_DATA* data) {
  bytes::Reader in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  data->ParseFeatureText(in, text.size());
  std::vector<std::pair<std::string, std::string>> blocks;
  for (const auto& b : data->featureBlocks) blocks.emplace_back(b->tag, b->text);
  return blocks;
}

// Line feeds become carriage return and line feed, and a block ends with a bare carriage return.
// Text before the first block goes to the class text. A new feature line starts a block even if
// the last one was never closed, but one behind a # does not.
TEST(FeatureText, ReadingTextBackIntoBlocks) {
  using Blocks = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    const char* text;
    const char* classText;
    Blocks blocks;
  } cases[] = {
      {"two lines", "languagesystem DFLT dflt;\nfeature liga { sub f i by fi; } liga;", "languagesystem DFLT dflt;\r\n",
       {{"liga", "feature liga { sub f i by fi; } liga;\r"}}},
      {"blank line between blocks", "feature liga {\n} liga;\n\nfeature kern {\n} kern;",
       "",
       {{"liga", "feature liga {\r\n} liga;\r"}, {"kern", "feature kern {\r\n} kern;\r"}}},
      {"unclosed tag", "feature liga {\nsub a by b;\n# feature smcp\n", "",
       {{"liga", "feature liga {\r\nsub a by b;\r\n# feature smcp\r"}}},
      {"long tag word", "feature ligature { feature kern { } kern;", "",
       {{"liga", "feature ligature { \r"}, {"kern", "feature kern { } kern;\r"}}},
      {"comment before the first block", "# feature liga\n@a = [a];\nfeature kern {} kern;",
       "# feature liga\r\n@a = [a];\r\n",
       {{"kern", "feature kern {} kern;\r"}}},
      {"no block", " \n\t\n", "", {}},
      {"text without blocks", "@a = [a b];", "@a = [a b];", {}},
  };
  for (const Case& k : cases) {
    // Each case needs fresh data, because blocks and class text from an earlier case would
    // otherwise mix with the new ones.
    OT_DATA data;
    EXPECT_EQ(Parse(k.text, &data), k.blocks) << k.name;
    EXPECT_EQ(data.ClassText(), k.classText) << k.name;
  }
}

TEST(FeatureText, WriteReadWriteIsStable) {
  LigaCyrlSrb f;
  f.data.BuildFeatureBlocks(true);
  std::string first;
  // An empty tag matches no block, so everything is written.
  f.data.WriteFeaturesExcept(first, "");
  OT_DATA once, twice;
  Parse(first, &once);
  std::string second, third;
  once.WriteFeaturesExcept(second, "");
  Parse(second, &twice);
  twice.WriteFeaturesExcept(third, "");
  // The first text is not part of the comparison, since reading changes its line ends. From the
  // second text on, another round must change nothing.
  EXPECT_EQ(second, third);
  ASSERT_EQ(twice.featureBlocks.size(), 1u);
  EXPECT_EQ(twice.featureBlocks[0]->tag, "liga");
}

TEST(FeatureText, NamesOutsideTheGrammarAreRenamedAndKeywordsEscaped) {
  struct Case {
    const char* name;
    bool legal;
  };
  // The limit is 63 characters, tested from both sides. The strings must outlive the table, which
  // keeps only their c_str pointers.
  static const std::string longest(63, 'x'), tooLong(64, 'x');
  const Case cases[] = {{"a", true},        {".notdef", true}, {"f_f_i", true},   {"uni0041.sc", true}, {"1a", false},
               {".hidden", false}, {"a;b", false},    {"a b", false},    {"%s%n", false},      {"", false},
               {"a-b", false},     {"@x", false},     {longest.c_str(), true}, {tooLong.c_str(), false}};
  for (const Case& k : cases) EXPECT_EQ(IsFeatureGlyphName(k.name), k.legal) << k.name;

  std::string out;
  // A glyph whose name is a keyword gets a backslash so that it isn't read as the keyword. Only a
  // full match counts, so subx stays as it is.
  WriteFeatureName(out, "sub");
  out += ' ';
  WriteFeatureName(out, "subx");
  EXPECT_EQ(out, "\\sub subx");

  // Every keyword is escaped, whatever its length or first letter; names that differ from a
  // keyword by a letter, its case or its length are not.
  static const char* const kKeywords[] = {
#define FEATURE_KEYWORD(word) word,
#include "fontlib/layout/feature_keywords.def"
#undef FEATURE_KEYWORD
  };
  // The words come from the .def list through the macro above, so a keyword added there is tested
  // here without further change.
  for (const char* keyword : kKeywords) EXPECT_TRUE(IsFeatureKeyword(keyword)) << keyword;
  for (const char* name : {"", "b", "bY", "By", "Sub", "subs", "su", "null", "NULLx", "UseMarkFilteringSetx", "A", "T"})
    EXPECT_FALSE(IsFeatureKeyword(name)) << name;

  // The replacement names come from a counter and not from the glyph index: glyph0 is already
  // taken, so glyph 1 becomes glyph1 and glyph 3 becomes glyph2.
  auto font = FontWithGlyphs({"a", "b;} feature x {", "glyph0", "%s%n"});
  OT_DATA data;
  auto coverage = Glyphs("a");
  OT_CLASSENTRY entry;
  entry.coverage = coverage.get();
  std::strcpy(entry.name, "bad name");
  data.classTable.push_back(entry);
  std::vector<std::string> notes;
  // The count covers glyphs and classes together: two glyph names and one class name.
  EXPECT_EQ(CheckFeatureNames(font.get(), &data, &notes), 3);
  EXPECT_EQ(notes, (std::vector<std::string>{"b;} feature x { -> glyph1", "%s%n -> glyph2", "@bad name -> @_class0"}));
  // The new name is stored in the font and not just reported in the notes, so text written
  // afterwards uses it.
  EXPECT_STREQ(font->GetGlyph(1)->GetName(), "glyph1");
}

}  // namespace
}  // namespace fontlib::layout
