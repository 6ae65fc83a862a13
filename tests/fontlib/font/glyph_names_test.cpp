#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {


TEST(GlyphNames, NameForIndex) {
  FONT font(0);
  std::string name;
  font.GlyphNameForIndex(65, &name, 1);
  EXPECT_EQ(name, "_0041h");
  font.GlyphNameForIndex(0, &name, 0);
  EXPECT_EQ(name, ".notdef");
  font.GlyphNameForIndex(2, &name, 0);
  EXPECT_EQ(name, "CR");
  testing::AppendNamed(font, ".notdef");
  font.GlyphNameForIndex(0, &name, 0);
  EXPECT_EQ(name, "_0");
  font.GlyphNameForIndex(-1, &name, 1);  // a random number, 0..4096
  EXPECT_LE(std::stoi(name.substr(1, 4), nullptr, 16), 4096);
}

TEST(GlyphNames, NewNameCountsPastTakenNames) {
  FONT font(0);
  testing::AppendNamed(font, "_5");
  testing::AppendNamed(font, "_6");
  std::string name;
  EXPECT_EQ(font.NewGlyphName(5, &name, 0), 8);
  EXPECT_EQ(name, "_7");
  EXPECT_EQ(font.NewGlyphName(9, &name, 0), 10);
  EXPECT_EQ(name, "_9");
}

TEST(GlyphNames, NewNameFindsOneWhenTheSequenceIsTaken) {
  FONT font(0);
  for (int i = 0; i < 40; ++i) testing::AppendNamed(font, ("_" + std::to_string(i)).c_str());
  std::string name;
  font.NewGlyphName(3, &name, 0);
  int32_t found = -1;
  EXPECT_FALSE(font.FindGlyph(name.c_str(), &found, 0)) << name;
}

TEST(GlyphNames, UniqueSuffixes) {
  struct Case {
    const char* base;
    std::vector<const char*> present;
    const char* expected;
  } cases[] = {
      {"a.003", {"a.003"}, "a.004"},
      {"a", {"a"}, "a.001"},
      {"a", {"a", "a.001", "a.002"}, "a.003"},
      {"a.sc", {"a.sc"}, "a.sc.001"},
      {".001", {}, ".001.002"},  // an empty stem keeps the whole base
  };
  for (const Case& c : cases) {
    FONT font(0);
    for (const char* n : c.present) testing::AppendNamed(font, n);
    std::string out;
    font.MakeUniqueGlyphName(c.base, &out);
    EXPECT_EQ(out, c.expected) << c.base;
  }
}

TEST(GlyphNames, RepeatedNamesMadeUnique) {
  FONT font(0);
  for (int i = 0; i < 3; ++i) testing::AppendNamed(font, "x");
  testing::AppendNamed(font, "y");
  EXPECT_EQ(font.MakeGlyphNamesUnique(), 1);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"x", "x.001", "x.002", "y"}));
  EXPECT_EQ(font.MakeGlyphNamesUnique(), 0);
}

// Repeats are renamed in name order (bytes), then glyph order; since each new name depends on
// the names given before it, a different order gives different names.
TEST(GlyphNames, RepeatsRenamedInNameOrderThenGlyphOrder) {
  struct Case {
    std::vector<const char*> names;
    int changed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"b.001", "b.001", "b", "b"}, 1, {"b.001", "b.003", "b", "b.002"}},
      {{"a", "a", "a.001", "a.001"}, 1, {"a", "a.002", "a.001", "a.003"}},
      {{"c", "c", "c", "c.002"}, 1, {"c", "c.001", "c.003", "c.002"}},
      {{nullptr, "x", nullptr, "x"}, 1, {"<unnamed>", "x", "<unnamed>", "x.001"}},
      {{"B", "a", "B", "a", "B"}, 1, {"B", "a", "B.001", "a.001", "B.002"}},
      {{"one", nullptr, "two", nullptr}, 0, {"one", "<unnamed>", "two", "<unnamed>"}},
      {{"solo"}, 0, {"solo"}},
  };
  for (const Case& c : cases) {
    FONT font(0);
    for (const char* n : c.names) testing::AppendNamed(font, n);
    EXPECT_EQ(font.MakeGlyphNamesUnique(), c.changed) << c.expected[0];
    EXPECT_EQ(testing::Names(font), c.expected);
  }
}

// Enough glyphs that the repeat check's table fills and collides: every repeat is found.
TEST(GlyphNames, ManyRepeatsAllFound) {
  FONT font(0);
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 400; ++k) testing::AppendNamed(font, ("n" + std::to_string(k)).c_str());
  }
  EXPECT_EQ(font.MakeGlyphNamesUnique(), 1);
  std::vector<std::string> names = testing::Names(font);
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 400; ++k) {
      std::string expected = "n" + std::to_string(k) + (round == 0 ? "" : round == 1 ? ".001" : ".002");
      ASSERT_EQ(names[static_cast<size_t>(round * 400 + k)], expected);
    }
  }
}

// A name index built before a glyph was renamed behind its back must not survive the check.
TEST(GlyphNames, UniqueCheckLeavesNoStaleNameIndex) {
  FONT font(0);
  testing::AppendNamed(font, "p");
  GLYPH* q = testing::AppendNamed(font, "q");
  int32_t found = -1;
  ASSERT_TRUE(font.FindGlyph("q", &found, 1));
  q->SetName("r", 0);
  EXPECT_EQ(font.MakeGlyphNamesUnique(), 0);
  EXPECT_TRUE(font.FindGlyph("r", &found, 1));
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(font.FindGlyph("q", &found, 1));
}

TEST(GlyphNames, NamesFromUnicodeUseTheCounterForTheRest) {
  testing::LibraryScope library;
  FONT font(0);
  testing::AppendNamed(font, "old1", {0x41});
  testing::AppendNamed(font, "old2");
  testing::AppendNamed(font, "old3", {0x41});
  testing::AppendNamed(font, "old4");
  testing::AppendNamed(font, "old5");
  font.NameGlyphsFromUnicode(0, nullptr);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"A", ".notdef", "NULL", "CR", "_3"}));
}

TEST(GlyphNames, NamesFromUnicodeKeepingOwnNames) {
  testing::LibraryScope library;
  FONT font(0);
  testing::AppendNamed(font, "x", {0x42});  // becomes B
  testing::AppendNamed(font, "q");
  testing::AppendNamed(font, "q");          // a repeated kept name is made unique
  testing::AppendNamed(font, "A", {0x41});  // its own name is the name of its value: taken
  testing::AppendNamed(font, "y", {0xE123});
  font.NameGlyphsFromUnicode(0x04, nullptr);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"B", "q", "q.001", "A", "uniE123"}));
}

TEST(GlyphNames, NameOneGlyphFromUnicode) {
  testing::LibraryScope library;
  FONT font(0);
  testing::AppendNamed(font, "A", {0x41});
  testing::AppendNamed(font, "Agrave");
  auto* g = testing::Loose(nullptr, {0x41, 0xC0, 0x1F600});
  font.NameGlyphFromUnicode(g, 7);
  EXPECT_STREQ(g->GetName(), "u1F600");
  auto* h = testing::Loose(nullptr, {0x41});
  font.NameGlyphFromUnicode(h, 7);
  EXPECT_STREQ(h->GetName(), "_7");
  delete g;
  delete h;
}

TEST(GlyphNames, CompareByLengthThenBytes) {
  FONT font(0);
  GLYPH* a = testing::AppendNamed(font, "b");
  GLYPH* b = testing::AppendNamed(font, "aa");
  GLYPH* c = testing::AppendNamed(font, nullptr);
  EXPECT_LT(font.CompareGlyphs(a, b), 0);
  EXPECT_GT(font.CompareGlyphs(b, a), 0);
  EXPECT_LT(font.CompareGlyphs(c, a), 0);
}

TEST(GlyphSetEdits, DeleteRangeRenumbersComponentsPairsAndMarks) {
  FONT font(0);
  for (int i = 0; i < 10; ++i) testing::AppendNamed(font, ("g" + std::to_string(i)).c_str());
  GLYPH* user = font.GetGlyph(9);
  user->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 5;
  user->components->Append(&c, 1);
  c.glyph = 3;
  user->components->Append(&c, 1);
  testing::AddPair(font.GetGlyph(0), 3, -50);
  testing::AddPair(font.GetGlyph(0), 6, -60);
  int32_t marks[] = {2, 3, 7};
  font.glyphMarks.Append(marks, 3);
  font.ResetCodeMapToGlyphOrder();
  font.DeleteGlyphRange(3, 3);
  ASSERT_EQ(font.GlyphCount(), 9);
  EXPECT_STREQ(font.GetGlyph(3)->GetName(), "g4");
  ASSERT_EQ(user->components->count, 1);
  EXPECT_EQ(user->components->data[0].glyph, 4);
  ASSERT_EQ(font.GetGlyph(0)->firstPairs.count, 1);
  EXPECT_EQ(font.GetGlyph(0)->firstPairs.data[0], 5);
  EXPECT_EQ(font.glyphMarks.count, 2);
  EXPECT_EQ(font.glyphMarks.data[1], 6);
  EXPECT_EQ(font.lastSlot, 8);
}

TEST(GlyphSetEdits, DeleteAtCodesOfAUnicodeFont) {
  FONT font(0);
  testing::AppendNamed(font, "A", {0x41});
  testing::AppendNamed(font, "B", {0x42, 0x62});  // two uses: loses only the selected code
  testing::AppendNamed(font, "C", {0x43});
  testing::AddPair(font.GetGlyph(2), 0, -30);
  font.BuildCodeMap(0x40, 0x7F, nullptr);
  std::vector<bool> selection(0x40, false);
  selection[0x01] = selection[0x02] = true;  // A and B
  font.DeleteGlyphsAtCodes(0, 0x3F, selection);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1);
  EXPECT_EQ(font.GetGlyph(0)->GetUnicode(0), 0x62u);
  EXPECT_EQ(font.GetGlyph(1)->firstPairs.count, 0);
  EXPECT_EQ(font.CodeToGlyph(0x43), 1);
  EXPECT_EQ(font.CodeToGlyph(0x62), 0);
  EXPECT_EQ(font.CodeToGlyph(0x41), -1);
  EXPECT_EQ(font.CodeToGlyph(0x42), -1);
}

TEST(GlyphSetEdits, ScaleToUnitsPerEm) {
  FONT font(0);
  font.info.blueValuesCount = 2;
  font.info.stemSnapHCount = 1;
  font.masters.records[0].blueValues[0] = -15;
  font.masters.records[0].blueValues[1] = 500;
  font.masters.records[0].blueValues[2] = 77;  // past the count: kept
  font.masters.records[0].stemSnapH[0] = 81;
  font.masters.records[0].stdHW = 81;
  GLYPH* g = testing::AppendNamed(font, "a", {}, 500);
  font.ScaleToUnitsPerEm(2048, 2);
  EXPECT_EQ(font.info.unitsPerEm, 2048);
  EXPECT_EQ(font.masters.records[0].blueValues[0], -31);  // -30.72
  EXPECT_EQ(font.masters.records[0].blueValues[1], 1024);
  EXPECT_EQ(font.masters.records[0].blueValues[2], 77);
  EXPECT_EQ(font.masters.records[0].stemSnapH[0], 166);  // 165.888
  EXPECT_EQ(font.masters.records[0].stdHW, 81);
  EXPECT_EQ(font.info.underlinePosition, -205);  // -204.8
  EXPECT_EQ(g->advances[0].x, 1024);
}

TEST(GlyphSetEdits, ImportReplacingByNameRenumbersPairs) {
  FONT font(0);
  testing::AppendNamed(font, "z");
  GLYPH* mine = testing::AppendNamed(font, "a", {}, 100);
  FONT source(0);
  testing::AppendNamed(source, "a", {}, 300);
  GLYPH* b = testing::AppendNamed(source, "b", {}, 400);
  testing::AddPair(b, 0, -70);  // b -> a
  font.ImportGlyphs(&source, 0x20 | 0x02);
  ASSERT_EQ(testing::Names(font), (std::vector<std::string>{"z", "a", "b"}));
  EXPECT_EQ(font.GetGlyph(1), mine);
  EXPECT_EQ(mine->advances[0].x, 300);
  EXPECT_EQ(mine->label, 80);
  EXPECT_EQ(font.GetGlyph(0)->label, 0);
  ASSERT_EQ(font.GetGlyph(2)->firstPairs.count, 1);
  EXPECT_EQ(font.GetGlyph(2)->firstPairs.data[0], 1);
}

TEST(GlyphSetEdits, ImportClashOptions) {
  struct Case {
    uint32_t options;
    std::vector<std::string> names;
    int32_t incomingCodes;
  } cases[] = {
      {0x04, {"a"}, -1},
      {0x08, {"a", "a.001"}, 0},
      {0x10, {"a.001", "a"}, 1},
  };
  for (const Case& c : cases) {
    FONT font(0);
    testing::AppendNamed(font, "a", {0x61});
    FONT source(0);
    testing::AppendNamed(source, "a", {0x61});
    font.ImportGlyphs(&source, c.options);
    EXPECT_EQ(testing::Names(font), c.names) << c.options;
    if (c.incomingCodes >= 0) {
      EXPECT_EQ(font.GetGlyph(1)->GetUnicodeCount(), c.incomingCodes) << c.options;
      EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 1 - c.incomingCodes) << c.options;
    }
  }
}

TEST(GlyphSetEdits, ImportDecomposesComponentsLeftBehind) {
  FONT font(0);
  FONT source(0);
  GLYPH* base = testing::AppendNamed(source, "a");
  NODE_BUFFER node;
  SHORTPOINT at(10, 20);
  node.Set(1, kNodeMove, &at);
  base->AppendNode(node);
  GLYPH* user = testing::AppendNamed(source, "b");
  user->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 0;
  c.offsets[0] = SHORTPOINT(100, 0);
  user->components->Append(&c, 1);
  font.ImportGlyphs(&source, 0x04);  // nothing clashes: both arrive
  EXPECT_EQ(font.GetGlyph(1)->components->count, 1);
  FONT other(0);
  testing::AppendNamed(other, "a");
  other.ImportGlyphs(&source, 0x04);  // a is skipped: b's component is decomposed
  ASSERT_EQ(other.GlyphCount(), 2);
  const GLYPH* arrived = other.GetGlyph(1);
  EXPECT_FALSE(arrived->HasParts(kPartComponents));
  ASSERT_EQ(arrived->nodeCount, 1);
  EXPECT_EQ(arrived->GetNode(0)->Point(1, 0, 0).x, 110);
}

}  // namespace
}  // namespace fontlib
