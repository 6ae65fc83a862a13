// The fields of the PostScript templates: comments that depend on a value, lines that drop
// away, the font's names, the notice escaped whole, the encoding and the standard stems.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "generate/generation_context.h"
#include "generate/template_fields.h"
#include "model/document/list_templates.h"
#include "model/document/list_text.h"
#include "model/document/styles.h"
#include "runtime/core/atom.h"
#include "model/document/tag_values.h"
#include "runtime/collections/dict.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

// The lists the tests write, each line of a case one item.
std::map<std::string, std::vector<std::string>>& TestLists() {
  static std::map<std::string, std::vector<std::string>> lists;
  return lists;
}
int32_t ListCount(std::string_view name) {
  const auto found = TestLists().find(std::string(name));
  return found == TestLists().end() ? -1 : static_cast<int32_t>(found->second.size());
}
std::string ListItem(std::string_view name, int32_t item) { return TestLists()[std::string(name)][item - 1]; }
const ListTextSource kTestLists{&ListCount, &ListItem};

class TemplateFieldTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    SetListTextSource(&kTestLists);
    font_ = NewTestFont(1000);
  }
  void TearDown() override {
    SetListTextSource(nullptr);
    TestLists().clear();
    GenerateTest::TearDown();
  }
  // The template of these lines written for the font (line ends as LF).
  std::string Write(std::vector<std::string> lines) {
    TestLists()["T"] = std::move(lines);
    PreparePSGeneration(font_, 1000, 0);
    HeapStream s;
    const int mode = GetLineEndMode();
    SetLineEndMode(2);
    WriteFontTemplate(s, font_, "T");
    SetLineEndMode(mode);
    const auto bytes = s.Bytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ObjRef font_ = kNullObject;
};

TEST_F(TemplateFieldTest, FieldsDependingOnTheFontWriteTheirLines) {
  struct Case {
    const char* name;
    std::function<void(ObjRef font)> set;
    std::vector<std::string> lines;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"UniqueID 0 turns the line into a comment", [](ObjRef f) { PutLong(f, kTagUniqueID, 0, 0); },
       {"^6/UniqueID ^; def"}, "%/UniqueID 0 def\n"},
      {"a UniqueID is written", [](ObjRef f) { PutLong(f, kTagUniqueID, 0, 4000123); },
       {"^6/UniqueID ^; def"}, "/UniqueID 4000123 def\n"},
      {"a Multiple Master line vanishes whole", [](ObjRef) {}, {"a", "^b/BlendAxisTypes ^e def", "b"}, "a\nb\n"},
      {"codes outside the 75 write nothing", [](ObjRef) {}, {"x^/y^{z"}, "xyz\n"},
      {"Regular style: the family alone",
       [](ObjRef f) {
         TagDictPutString(f, kTagFamilyName, 0, "Family");
         TagDictPutString(f, kTagStyleName, 0, "Regular");
       },
       {"/FontName /^2 def", "/Weight (^K) def"}, "/FontName /Family def\n/Weight (Regular) def\n"},
      {"a style joins the family without its blanks",
       [](ObjRef f) {
         TagDictPutString(f, kTagFamilyName, 0, "Family");
         TagDictPutString(f, kTagStyleName, 0, "Bold Italic");
       },
       {"/FontName /^2 def", "/Weight (^K) def", "^z"}, "/FontName /Family-BoldItalic def\n/Weight (Bold) def\nFamily-Bold Italic\n"},
      {"names and texts of the font cannot end their token",
       [](ObjRef f) {
         TagDictPutString(f, kTagPostScriptFontName, 0, "Evil/x def (y)\r");
         TagDictPutString(f, kTagFamilyName, 0, "Fam) show (");
       },
       {"/FontName /^2 def", "/FamilyName (^J) def"}, "/FontName /Evilxdefy def\n/FamilyName (Fam\\) show \\() def\n"},
      {"the notice is escaped, parentheses and all",
       [](ObjRef f) { TagDictPutString(f, kTagNotice, 0, "(c) 2026 \\ Maker"); }, {"(^C)"}, "(\\(c\\) 2026 \\\\ Maker)\n"},
      {"an empty notice falls back to the copyright",
       [](ObjRef f) {
         const ObjRef copyright = NewDict(kClassLODict, 0);
         LODictPutString(copyright, 2, "Copyright line");
         PutObject(f, kTagCopyright, kTagHandOver, copyright);
       },
       {"(^C)"}, "(Copyright line)\n"},
      {"with no stems and no clusters a standard stem is one em", [](ObjRef) {},
       {"/StdHW [^P] def", "/StdVW [^Q] def"}, "/StdHW [1000.000] def\n/StdVW [1000.000] def\n"},
      {"user stems are written in order",
       [](ObjRef f) {
         const ObjRef stems = ObjectNew(kClassMRealArray);
         const Fixed values[] = {U(90), U(80)};
         for (int32_t i = 0; i < 2; ++i) {
           ArrayEnsureIndex(stems, i);
           std::memcpy(ArrayItemPtr(HandleData(stems), i), &values[i], sizeof(Fixed));
         }
         PutObject(f, kTagUserStemSnapH, kTagHandOver, stems);
       },
       {"/StdHW [^P] def", "/StemSnapH [^R] def"}, "/StdHW [90.000] def\n/StemSnapH [80.000 90.000] def\n"},
      {"the encoding of the standard vector is its name",
       [](ObjRef f) { PutObject(f, kTagEncoding, kTagHandOver, CloneEncodingVector(Encodings().roles.standard)); },
       {"/Encoding ^T def"}, "/Encoding StandardEncoding def\n"},
  };
  // Internal and font units alike, as in a font of 1000 units written at 1000.
  EmUnitScope units(1000 << 16, 1000 << 16);
  for (const Case& c : cases) {
    font_ = NewTestFont(1000);
    c.set(font_);
    EXPECT_EQ(Write(c.lines), c.written) << c.name;
  }
}

TEST_F(TemplateFieldTest, DimensionsComeFromTagsOrFromTheGlyphs) {
  // A cap height but no x-height tag and none of the glyphs it is measured from: 0.
  PutReal(font_, kTagCapsHeight, 0, U(700));
  EXPECT_EQ(Write({"^= ^> ^@ ^?"}), "700 0 750 250\n");
  // Measured from the glyphs: x from its top, H for the caps, d for the ascender, p below.
  font_ = NewTestFont(1000);
  Glyph(font_, 'x', 500, 0, 0, 400, 480);
  Glyph(font_, 'H', 600, 0, 0, 500, 690);
  Glyph(font_, 'd', 600, 0, 0, 500, 720);
  Glyph(font_, 'p', 600, 0, -210, 500, 480);
  for (const char* code : {"x", "H", "d", "p"}) {
    bool created = false;
    const ObjRef ch = FontGetChar(font_, static_cast<unsigned char>(code[0]), &created, false);
    Rect box{};
    CharGetBBox(ch, &box);
    TagDictPutRect(ch, kTagBbox, 0, box);
  }
  EXPECT_EQ(Write({"^= ^> ^@ ^?"}), "690 480 720 -210\n");
}

TEST_F(TemplateFieldTest, UnitsAreScaledAndSnappedToTheOutputGrid) {
  font_ = NewTestFont(2048);
  PreparePSGeneration(font_, 1000, 0);
  struct Case {
    double value;
    int16_t units;
  };
  for (const Case& c : {Case{2048, 1000}, Case{1.0, 0}, Case{-1.1, -1}, Case{3.07, 1}, Case{-3.07, -1}}) {
    EXPECT_EQ(ScaleToOutputUnits(U(c.value)), c.units) << c.value;
    // The snapped value lies on a whole output unit.
    EXPECT_NEAR(ScaleByEmFactor(SnapToOutputGrid(U(c.value))), c.units, 1e-3) << c.value;
  }
}

}  // namespace
}  // namespace generate
