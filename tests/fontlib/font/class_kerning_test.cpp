#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

void AddKerningClass(FONT& font, const char* text, bool left, bool right) {
  char* copy = strdup(text);
  font.classes.Append(&copy, 1);
  ITEMARRAY<KERN_CLASS_INFO> records;
  font.LoadKerningClassFlags(&records);
  records.At(font.classes.count - 1)->left = left;
  records.At(font.classes.count - 1)->right = right;
  font.StoreKerningClassFlags(records);
}

std::string DescribePairs(FONT& font, const ITEMARRAY<CLASS_PAIR>& pairs) {
  std::string out;
  for (int32_t i = 0; i < pairs.count; ++i) {
    const CLASS_PAIR& p = pairs.data[i];
    out += std::string(font.GetGlyph(p.left)->GetName()) + " " + font.GetGlyph(p.right)->GetName() + " " +
           std::to_string(p.values[0]) + "\n";
  }
  return out;
}

// T and Tcedilla in the left class _T (key T), o and oacute in the right class _o (key o).
struct TeeOh {
  TeeOh() {
    for (const char* n : {"T", "Tcedilla", "o", "oacute", "x"}) testing::AppendNamed(font, n);
    AddKerningClass(font, "_T: T Tcedilla", true, false);
    AddKerningClass(font, "_o: o oacute", false, true);
    testing::AddPair(font.GetGlyph(0), 2, -80);
  }
  std::string Expand(uint32_t options = 0, int32_t limit = 0, std::vector<int32_t> codes = {}) {
    ITEMARRAY<CLASS_PAIR> out;
    font.ProcessGlyphList(&out, options, limit, codes.empty() ? nullptr : codes.data(),
                          static_cast<int32_t>(codes.size()), nullptr, 0);
    return DescribePairs(font, out);
  }
  FONT font{0};
};

TEST(ClassKerning, ExpansionAndPrecedence) {
  TeeOh t;
  EXPECT_EQ(t.Expand(), "T o -80\nT oacute -80\nTcedilla o -80\nTcedilla oacute -80\n");
  testing::AddPair(t.font.GetGlyph(1), 3, -40);  // an explicit pair wins
  testing::AddPair(t.font.GetGlyph(1), 2, 0);    // and a zero one drops the class pair
  testing::AddPair(t.font.GetGlyph(4), 2, 25);   // glyph to class
  EXPECT_EQ(t.Expand(), "T o -80\nT oacute -80\nTcedilla oacute -40\nx o 25\nx oacute 25\n");
  EXPECT_EQ(t.Expand(0x10, 2), "T o -80\nT oacute -80\n");
}

TEST(ClassKerning, FilterByCodes) {
  TeeOh t;
  t.font.GetGlyph(0)->AddUnicode(0x54);
  t.font.GetGlyph(2)->AddUnicode(0x6F);
  EXPECT_EQ(t.Expand(0x02, 0, {0x6F, 0x54}), "T o -80\n");
  EXPECT_EQ(t.Expand(0x02), "");
}

TEST(ClassKerning, StrongestOfThree) {
  FONT font(0);
  for (const char* n : {"a", "b", "c"}) testing::AppendNamed(font, n);
  testing::AddPair(font.GetGlyph(0), 1, -80);
  testing::AddPair(font.GetGlyph(0), 2, 120);
  testing::AddPair(font.GetGlyph(1), 2, -40);
  ITEMARRAY<CLASS_PAIR> out;
  font.ProcessGlyphList(&out, 0x10, 2, nullptr, 0, nullptr, 0);
  EXPECT_EQ(DescribePairs(font, out), "a c 120\na b -80\n");
}

TEST(ClassKerning, ReduceKeepsDifferingPairs) {
  TeeOh t;
  t.font.design->masterCount = 1;
  testing::AddPair(t.font.GetGlyph(1), 2, -80);  // implied by the left class: removed
  testing::AddPair(t.font.GetGlyph(1), 3, -70);  // differs from T-oacute? T has no such pair: kept
  testing::AddPair(t.font.GetGlyph(4), 2, -30);
  testing::AddPair(t.font.GetGlyph(4), 3, -31);  // differs from x-o: kept with option 1
  t.font.ReduceClassKerning(0, 0x01);
  EXPECT_EQ(t.font.GetGlyph(1)->firstPairs.count, 1);
  EXPECT_EQ(t.font.GetGlyph(1)->firstPairs.data[0], 3);
  EXPECT_EQ(t.font.GetGlyph(4)->firstPairs.count, 2);
  t.font.ReduceClassKerning(0, 0);
  EXPECT_EQ(t.font.GetGlyph(4)->firstPairs.count, 1);
  EXPECT_EQ(t.font.GetGlyph(0)->firstPairs.count, 1);
}

TEST(ClassKerning, MembersRolesAndClassesOfAGlyph) {
  TeeOh t;
  ITEMARRAY<int32_t> members;
  EXPECT_EQ(t.font.GetClassMembers(&members, "_A: missing Tcedilla o'"), 1);
  EXPECT_EQ(t.font.GetClassMembers(&members, "_A: missing' Tcedilla"), 0);
  EXPECT_EQ(t.font.GetClassMembers(&members, "_A: missing"), -1);
  EXPECT_EQ(t.font.GetClassMembers(&members, "metrics: T"), -1);
  EXPECT_EQ(members.count, 1);
  std::vector<uint8_t> roles = t.font.GetClassRoles(nullptr);
  EXPECT_EQ(roles, (std::vector<uint8_t>{4, 1, 8, 2, 0}));
  ITEMARRAY<int32_t> asKey, asMember;
  t.font.FindClassesOfGlyph(&asKey, 3, &asMember, '_');
  EXPECT_EQ(asKey.count, 0);
  ASSERT_EQ(asMember.count, 1);
  EXPECT_EQ(asMember.data[0], 1);
}

// Classes and pairs written once as a feature file (fontTools builds the font and expands its
// kerning) and once as the library's classes and key pairs.
TEST(ClassKerning, ExpansionEqualsFontToolsPairs) {
  const std::vector<const char*> glyphNames = {"A", "Aacute", "Agrave", "V", "W", "T", "o", "oacute",
                                               "odieresis", "e", "eacute", "period", "comma"};
  struct Class {
    const char* name;
    std::vector<const char*> members;  // the first is the key
    bool left;
  } classes[] = {
      {"_A", {"A", "Aacute", "Agrave"}, true},
      {"_VW", {"V", "W"}, true},
      {"_o", {"o", "oacute", "odieresis"}, false},
      {"_e", {"e", "eacute"}, false},
      {"_punct", {"period", "comma"}, false},
  };
  struct Pair {
    const char* left;
    const char* right;
    int value;
  } classPairs[] = {{"A", "o", -30}, {"A", "period", 10}, {"V", "o", -70}, {"V", "e", -60}, {"V", "period", -90}},
    glyphPairs[] = {{"Aacute", "oacute", -12}, {"W", "e", -45}, {"T", "o", -100}, {"Agrave", "comma", 0}};

  FONT font(0);
  for (const char* n : glyphNames) testing::AppendNamed(font, n);
  std::ostringstream fea;
  for (const Class& c : classes) {
    std::string members;
    for (const char* m : c.members) members += std::string(members.empty() ? "" : " ") + m;
    AddKerningClass(font, (std::string(c.name) + ": " + members).c_str(), c.left, !c.left);
    fea << "@" << c.name + 1 << " = [" << members << "];\n";
  }
  auto classOf = [&](const char* key, bool left) {
    for (const Class& c : classes) {
      if (c.left == left && std::strcmp(c.members[0], key) == 0) return std::string("@") + (c.name + 1);
    }
    return std::string();
  };
  int32_t g = -1, r = -1;
  fea << "feature kern {\n";
  // A glyph's pair with the key of a right class kerns the glyph with the whole class, and
  // wins over class pairs: an enumerated glyph-to-class rule.
  for (const Pair& p : glyphPairs) {
    ASSERT_TRUE(font.FindGlyph(p.left, &g, 0) && font.FindGlyph(p.right, &r, 0));
    testing::AddPair(font.GetGlyph(g), r, static_cast<int16_t>(p.value));
    std::string rightClass = classOf(p.right, false);
    if (rightClass.empty()) {
      fea << "  pos " << p.left << " " << p.right << " " << p.value << ";\n";
    } else {
      fea << "  enum pos " << p.left << " " << rightClass << " " << p.value << ";\n";
    }
  }
  for (const Pair& p : classPairs) {
    ASSERT_TRUE(font.FindGlyph(p.left, &g, 0) && font.FindGlyph(p.right, &r, 0));
    testing::AddPair(font.GetGlyph(g), r, static_cast<int16_t>(p.value));
    fea << "  pos " << classOf(p.left, true) << " " << classOf(p.right, false) << " " << p.value << ";\n";
  }
  fea << "} kern;\n";
  quill::testing::ScratchDir dir;
  std::ofstream(dir.Path("kern.fea")) << fea.str();
  std::string names;
  for (const char* n : glyphNames) names += std::string(names.empty() ? "" : ",") + n;
  std::string expected;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/font/class_kerning_judge.py",
                                        dir.Path("kern.fea"), names},
                                       &expected),
            0)
      << expected;
  ITEMARRAY<CLASS_PAIR> out;
  font.ProcessGlyphList(&out, 0, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(DescribePairs(font, out), expected);
  EXPECT_GT(out.count, 20);
}

}  // namespace
}  // namespace fontlib
