// Multiple Master output of the program's own Type 1 writer: blended charstrings from the
// masters' programs, the design-vector procedures, and a two-master font judged by t1disasm and
// by FreeType's Multiple Master interface at the masters' corners and half way between.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include "generate/generation_context.h"
#include "generate/mm_font_output.h"
#include "generate/multiple_master.h"
#include "generate/ps_font_generator.h"
#include "model/document/font_document.h"
#include "model/hints/blue_zones.h"
#include "runtime/core/failure.h"
#include "sfnt/type1_number.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using Records = std::vector<CharstringRecord>;

// Encodes the numbers in order and then the operator, giving one charstring fragment to join with
// others through Cat. An empty number list gives the operator alone, as Program({}, 1) does after
// a blend has already left its operands on the stack.
std::vector<uint8_t> Program(std::initializer_list<int32_t> numbers, uint16_t op) {
  std::vector<uint8_t> out;
  for (int32_t v : numbers) {
    const auto e = sfnt::EncodeType1Integer(v);
    // e.bytes is a buffer of fixed length and e.size says how much of it is in use; copying the
    // whole buffer would put stray bytes into the program.
    out.insert(out.end(), e.bytes.begin(), e.bytes.begin() + e.size);
  }
  const auto e = sfnt::EncodeType1Operator(op);
  out.insert(out.end(), e.bytes.begin(), e.bytes.begin() + e.size);
  return out;
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Type 1 operators 22 and 4 move along one axis, 6 and 7 draw lines along one axis, and 30 and 31
// are curves with two vectors along the axes. Each must come back as 21, 5 or 8 with the omitted
// zeros filled in, so that masters using different short forms can be compared operand by operand.
TEST(MMCharstrings, ShortFormsAreReadAsTheirGeneralForms) {
  const Records r = ReadCharstringRecords(Cat({Program({5}, 22), Program({6}, 4), Program({7}, 6), Program({8}, 7),
                                               Program({1, 2, 3, 4}, 30), Program({1, 2, 3, 4}, 31)}));
  // For operator 30, the operands 1 2 3 4 are dy1 dx2 dy2 dx3, which become 0 1 2 3 4 0. Operator
  // 31 starts horizontally, so the same operands become 1 0 2 3 0 4.
  const Records expected = {{21, {5, 0}}, {21, {0, 6}}, {5, {7, 0}}, {5, {0, 8}}, {8, {0, 1, 2, 3, 4, 0}}, {8, {1, 0, 2, 3, 0, 4}}};
  EXPECT_EQ(r, expected);
}

// A blended row pushes the first master's values, then each operand's differences from the first
// master, then a Subr number and callsubr (10); the row's own operator follows without operands.
// In the first case 20-10 and 60-50 give the two tens. Subr 8 returns two blended operands and
// Subr 7 returns one.
TEST(MMCharstrings, RowsThatDifferAreBlendedThroughTheBlendSubrs) {
  const struct {
    std::vector<Records> masters;
    std::vector<uint8_t> blended;
  } kCases[] = {
      // An hstem at 10 and 20, 50 and 60 wide: bases, position delta, width delta, Subr 8.
      {{{{1, {10, 50}}}, {{1, {20, 60}}}}, Cat({Program({10, 50, 10, 10, 8}, 10), Program({}, 1)})},
      // Lines and stems alike in both masters need no blend.
      {{{{1, {10, 50}}, {5, {30, 40}}}, {{1, {10, 50}}, {5, {30, 40}}}}, Cat({Program({10, 50}, 1), Program({30, 40}, 5)})},
      // A curve whose first and last vectors are zero is a line; zero dy gives hlineto.
      {{{{8, {0, 0, 30, 0, 0, 0}}}, {{8, {0, 0, 50, 0, 0, 0}}}}, Cat({Program({30, 20, 7}, 10), Program({}, 6)})},
      // A move that changes along y only: vmoveto of a one-operand blend.
      {{{{21, {0, 5}}}, {{21, {0, 9}}}}, Cat({Program({5, 4, 7}, 10), Program({}, 4)})},
  };
  for (const auto& c : kCases) EXPECT_EQ(BlendCharstrings(c.masters), c.blended);
}

// With sixteen masters one operand takes sixteen stack entries and the Subr number. Two at once
// would need 32 entries, more than the 24 of the Type 1 operand stack. The width 50 is the same in
// all masters, so it follows the call as a plain number and the stem operator finds both operands.
TEST(MMCharstrings, SixteenMastersBlendOneOperandAtATime) {
  std::vector<Records> masters;
  for (int j = 0; j < 16; ++j) masters.push_back({{1, {10 + j, 50}}});
  std::vector<uint8_t> expected;
  const auto e10 = sfnt::EncodeType1Integer(10);
  expected.insert(expected.end(), e10.bytes.begin(), e10.bytes.begin() + e10.size);
  // Master j has its stem at 10 + j, so its difference from the first master is j, and the
  // differences stand in master order.
  for (int j = 1; j < 16; ++j) {
    const auto d = sfnt::EncodeType1Integer(j);
    expected.insert(expected.end(), d.bytes.begin(), d.bytes.begin() + d.size);
  }
  expected = Cat({expected, Program({7}, 10), Program({50}, 1)});
  EXPECT_EQ(BlendCharstrings(masters), expected);
}

// The result is the index of the first master whose rows do not match those of master 0. Since
// master 0 cannot differ from itself, 0 means that all of them match. Here b draws a line (5)
// where a moves (21).
TEST(MMCharstrings, TheFirstMasterThatDiffersIsNamed) {
  const Records a = {{13, {0, 500}}, {21, {1, 2}}}, b = {{13, {0, 600}}, {5, {1, 2}}};
  EXPECT_EQ(CompareMasterCharstrings({a, a, b}), 2);
  // A program that is a mere beginning of the first master's also counts as different, although
  // every row it has is equal.
  EXPECT_EQ(CompareMasterCharstrings({a, Records{a[0]}}), 1);
  EXPECT_EQ(CompareMasterCharstrings({a, a}), 0);
}

// Holds two fonts, each in its own document and each with a single box as glyph A. The tests join
// them with MakeMM and then write or prepare the font through light_ alone.
class MMFontOutputTest : public testing::GenerationLogTest {
 protected:
  void SetUp() override {
    GenerationLogTest::SetUp();
    // The methods are installed before Master makes the first document.
    InstallFontDocumentMethods();
    InstallMultiMasterMethods();
    InstallMultiMasterOutput();
    light_ = Master("TestMM Light");
    bold_ = Master("TestMM Bold");
    // The numbers after the character are the advance width and then the left, bottom, right and
    // top edges. All but the bottom differ between the two masters, so the blend shows in each of
    // them.
    Glyph(light_, 'A', 600, 50, 0, 550, 700);
    Glyph(bold_, 'A', 650, 40, 0, 600, 720);
  }
  // The documents go before the base class takes down its environment. Master records each one as
  // soon as it is made, so a test that stops at an ASSERT still has them freed.
  void TearDown() override {
    for (ObjRef d : documents_) SendFree(d);
    GenerationLogTest::TearDown();
  }
  // Returns the font and not the document; the document is kept only in documents_, for TearDown.
  ObjRef Master(const char* name) {
    const ObjRef document = NewDoc(kClassQlmDoc, kNullObject);
    documents_.push_back(document);
    const ObjRef font = TagObject(document, kTagFont);
    PutObject(font, kTagName, kTagHandOver, NewMString(kClassMString, name));
    PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
    PutReal(font, kTagEm, 0, 1000 << 16);  // font units are output units
    return font;
  }
  // Describes one axis from 0 to 1000 with light at 0, bold at 1 and one instance half way. The
  // first map point and the light master's position are left at the zeros MMSetup starts with.
  ObjRef MakeMM() {
    MMSetup s;
    s.axis_count = 1;
    s.master_count = 2;
    SetMMText(s.font_name, "TestMM");
    SetMMText(s.axes[0].type, "Weight");
    SetMMText(s.axes[0].label, "Weight");
    s.axes[0].point_count = 2;
    s.axes[0].maximum = 1000;
    s.axes[0].points[1] = {1000, 1};
    s.masters[1].design[0] = 1;
    s.instance_count = 1;
    s.instances[0].normalized[0] = 0.5f;
    const ObjRef list = NewMList(kClassMList, 0);
    // The order of the list is the order of s.masters: light must come first to match position 0,
    // and bold second to match position 1.
    MListInsLast(list, light_);
    MListInsLast(list, bold_);
    const ObjRef mm = NewMultiMaster(list, s, 0);
    // Attaching lets the writer find the Multiple Master object from a font, as it is handed
    // light_ and nothing else.
    AttachMultiMaster(mm);
    return mm;
  }
  ObjRef light_ = kNullObject, bold_ = kNullObject;
  std::vector<ObjRef> documents_;
};

TEST_F(MMFontOutputTest, DesignVectorProceduresOfOneAxis) {
  const ObjRef mm = MakeMM();
  // With 0.3 on the stack, the loop adds up the coordinates, 1 exch sub turns the sum into 0.7,
  // and the roll puts that first. The result is 0.7 0.3, the weights of light and bold in master
  // order.
  EXPECT_EQ(MMConvertProc(mm), "0 index exch\rpop \r0 1 1 1 {index add} for 1 exch sub 2 1 roll\r");
  // Subtracts the axis minimum and divides by its length, so design 500 becomes 0.5.
  EXPECT_EQ(MMNormalizeProc(mm), "0 sub 1000 div\r");
}

// The corner boxes of glyph A in FreeType at blend coordinate t.
std::vector<long> BoxAt(FT_Face face, double t) {
  // FreeType takes 16.16 fixed numbers, so 0.5 is passed as 32768. The coordinates are set before
  // the glyph is loaded because loading interpolates at the current ones. A failure returns an
  // empty vector, which cannot equal the five expected numbers.
  FT_Fixed coords[1] = {static_cast<FT_Fixed>(t * 65536)};
  if (FT_Set_MM_Blend_Coordinates(face, 1, coords) != 0) return {};
  if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {};
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  return {box.xMin, box.yMin, box.xMax, box.yMax, face->glyph->metrics.horiAdvance};
}

TEST_F(MMFontOutputTest, ATwoMasterFontInterpolatesInFreeType) {
  MakeMM();
  const std::vector<uint8_t> pfb = WriteMultipleMasterFontProgram(light_, kPSFormatMultipleMaster);
  const std::string priv = fontlib::test::DecryptedPart(pfb);
  EXPECT_NE(priv.find("/Subrs 16 array"), std::string::npos);
  int status = 0;
  const std::string text = fontlib::test::Disassembled(pfb, &status);
  // An empty disassembly skips these checks, and the FreeType part below still runs.
  if (!text.empty()) {
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("/BlendDesignPositions[[0 ][1 ]]def"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("/WeightVector[0.500 0.500 ]def"), std::string::npos);
    EXPECT_NE(fontlib::test::GlyphProgram(text, "A").find("callsubr"), std::string::npos) << text;
  }

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType reads from the caller's buffer without copying it, so pfb has to outlive the face.
  ASSERT_EQ(FT_New_Memory_Face(library, pfb.data(), static_cast<FT_Long>(pfb.size()), 0, &face), 0);
  EXPECT_TRUE(FT_HAS_MULTIPLE_MASTERS(face));
  FT_Multi_Master info{};
  ASSERT_EQ(FT_Get_Multi_Master(face, &info), 0);
  EXPECT_EQ(info.num_axis, 1u);
  EXPECT_EQ(info.num_designs, 2u);
  EXPECT_EQ(BoxAt(face, 0), (std::vector<long>{50, 0, 550, 700, 600}));
  EXPECT_EQ(BoxAt(face, 1), (std::vector<long>{40, 0, 600, 720, 650}));
  // Each value is the mean of the two masters: (50+40)/2 = 45, (550+600)/2 = 575, (700+720)/2 =
  // 710, and the width (600+650)/2 = 625.
  EXPECT_EQ(BoxAt(face, 0.5), (std::vector<long>{45, 0, 575, 710, 625}));
  // The face goes first, since closing the library also destroys the faces still open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Ghostscript at the font's weights, and the kit at the axis's ends and middle.
  quill::testing::ScratchDir scratch;
  const std::string path = scratch.Path("TestMM.pfb");
  quill::testing::WriteFileBytes(path, pfb);
  const std::string gsBox = fontlib::test::GhostscriptBoxOfA(path, "TestMM");
  if (!gsBox.empty()) {
    EXPECT_EQ(gsBox, "45 0 575 710");
  }
  // The keys are design values on the axis from 0 to 1000, not blend coordinates, so 500 is the
  // same place as 0.5 in BoxAt.
  fontlib::test::ExpectKitInstancesOfA(path, {
      {"0", "600 width\n  50 0 move\n  550 0 line\n  550 700 line\n  50 700 line\n"},
      {"1000", "650 width\n  40 0 move\n  600 0 line\n  600 720 line\n  40 720 line\n"},
      {"500", "625 width\n  45 0 move\n  575 0 line\n  575 710 line\n  45 710 line\n"},
  });
}

// Two axes of four masters: the narrow and wide forms of each weight, each box its own.
TEST_F(MMFontOutputTest, FourMastersOnTwoAxesInterpolateInFreeType) {
  const ObjRef narrow_bold = bold_;
  const ObjRef wide_light = Master("TestMM Wide"), wide_bold = Master("TestMM Wide Bold");
  Glyph(wide_light, 'A', 800, 60, 0, 760, 700);
  Glyph(wide_bold, 'A', 900, 30, 0, 870, 740);
  MMSetup s;
  s.axis_count = 2;
  s.master_count = 4;
  SetMMText(s.font_name, "TestMM");
  for (int k = 0; k < 2; ++k) {
    SetMMText(s.axes[k].type, k == 0 ? "Weight" : "Width");
    SetMMText(s.axes[k].label, k == 0 ? "Weight" : "Width");
    s.axes[k].point_count = 2;
    s.axes[k].maximum = 1000;
    s.axes[k].points[1] = {1000, 1};
  }
  // Bit 0 of the index is the weight and bit 1 the width, giving (0,0), (1,0), (0,1) and (1,1).
  // The font list below must keep this order or the corners would show the wrong boxes.
  for (int j = 0; j < 4; ++j) s.masters[j].design = {float(j & 1), float(j >> 1)};
  s.instance_count = 1;
  s.instances[0].normalized = {0.5f, 0.5f};
  const ObjRef list = NewMList(kClassMList, 0);
  for (ObjRef f : {light_, narrow_bold, wide_light, wide_bold}) MListInsLast(list, f);
  AttachMultiMaster(NewMultiMaster(list, s, 0));
  const std::vector<uint8_t> pfb = WriteMultipleMasterFontProgram(light_, kPSFormatMultipleMaster);

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, pfb.data(), static_cast<FT_Long>(pfb.size()), 0, &face), 0);
  FT_Multi_Master info{};
  ASSERT_EQ(FT_Get_Multi_Master(face, &info), 0);
  EXPECT_EQ(info.num_axis, 2u);
  EXPECT_EQ(info.num_designs, 4u);
  // At a corner one master has weight 1 and the others 0. At (0.5, 0.5) each has 0.25, so the
  // advance is 2950/4 = 737.5, which is reported as 738.
  const auto box = [&](double weight, double width) {
    FT_Fixed coords[2] = {static_cast<FT_Fixed>(weight * 65536), static_cast<FT_Fixed>(width * 65536)};
    if (FT_Set_MM_Blend_Coordinates(face, 2, coords) != 0) return std::vector<long>{};
    if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::vector<long>{};
    FT_BBox b;
    FT_Outline_Get_CBox(&face->glyph->outline, &b);
    return std::vector<long>{b.xMin, b.yMin, b.xMax, b.yMax, face->glyph->metrics.horiAdvance};
  };
  EXPECT_EQ(box(0, 0), (std::vector<long>{50, 0, 550, 700, 600}));
  EXPECT_EQ(box(1, 0), (std::vector<long>{40, 0, 600, 720, 650}));
  EXPECT_EQ(box(0, 1), (std::vector<long>{60, 0, 760, 700, 800}));
  EXPECT_EQ(box(1, 1), (std::vector<long>{30, 0, 870, 740, 900}));
  // The middle is the mean of the four corners.
  EXPECT_EQ(box(0.5, 0.5), (std::vector<long>{45, 0, 695, 715, 738}));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  quill::testing::ScratchDir scratch;
  const std::string path = scratch.Path("TestMM.pfb");
  quill::testing::WriteFileBytes(path, pfb);
  const std::string gsBox = fontlib::test::GhostscriptBoxOfA(path, "TestMM");
  if (!gsBox.empty()) {
    // The lefts sum to 180, the rights to 2780 and the tops to 2860; a quarter of each gives 45,
    // 695 and 715.
    EXPECT_EQ(gsBox, "45 0 695 715");
  }
}

TEST_F(MMFontOutputTest, BlendedPrivateValuesKeepAtMostSevenBlueZones) {
  // Eight top zones in each master, 10 units high, the wide master's 20 units higher.
  for (int i = 0; i < 8; ++i) {
    for (const auto& [font, shift] : {std::pair{light_, 0}, std::pair{bold_, 20}}) {
      BlueZoneRecord zone{1, testing::U(100 * i + shift), testing::U(100 * i + shift + 10)};
      ASSERT_TRUE(BlueZonesInsert(TagObject(font, kTagYZones), zone));
    }
  }
  const ObjRef mm = MakeMM();
  PreparePSGeneration(light_, 1000, kPSFormatMultipleMaster);
  // The setup is read after PreparePSGeneration, because MakeMM filled in neither instance weights
  // nor blue values.
  const MMSetup s = MMGetSetup(mm);
  EXPECT_FLOAT_EQ(s.instances[0].weights[0], 0.5f);
  EXPECT_FLOAT_EQ(s.instances[0].weights[1], 0.5f);
  // Seven zones of two edges each make 14 values; the eighth zone is left out.
  ASSERT_EQ(s.blue_value_count, 14);
  EXPECT_EQ(s.other_blue_count, 0);
  EXPECT_FLOAT_EQ(s.blue_values[0], 10);
  EXPECT_FLOAT_EQ(s.blue_values[1], 20);
  // The top of the seventh zone is 610 in light and 630 in bold, which blend to 620. The first
  // zone's edges, 0 and 10 against 20 and 30, give 10 and 20 in the same way.
  EXPECT_FLOAT_EQ(s.blue_values[13], 620);
  // The instance's box is the masters' boxes at its weights.
  EXPECT_FLOAT_EQ(s.instances[0].bbox[2], 575);
}

TEST_F(MMFontOutputTest, ACharstringTooLongForReadersIsLoggedAndFailsTheFont) {
  // A zigzag of 8000 curves whose every point differs between the masters.
  for (const auto& [font, lift] : {std::pair{light_, 0}, std::pair{bold_, 7}}) {
    const ObjRef c = Glyph(font, 'Z', 600, 0, 0, 0, 0);
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, 0, 0);
    for (int i = 0; i < 8000; ++i) {
      // Charstrings hold relative vectors, so raising the whole outline would change only its
      // start. The first control point is therefore lifted once more: where y stays level, it
      // rises by 1 in light and by 8 in bold, and the curve needs blending.
      const Fixed x = testing::U(i % 2 == 0 ? 300 : 0), y = testing::U(i / 10 + lift);
      PathCurveto(p, x + testing::U(3), y + testing::U(1 + lift), x + testing::U(5), y + testing::U(2), x, y);
    }
    PathClose(p);
    MListInsLast(CompPathList(TagObject(c, kTagPath)), p);
  }
  MakeMM();
  // The code stays 0 if the writer returns normally, so a failure that never comes is caught by
  // the check below.
  int16_t code = 0;
  TryWithFrame([&] { WriteMultipleMasterFontProgram(light_, kPSFormatMultipleMaster); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrMastersIncompatible);
  EXPECT_NE(LogText().find("Character 90 is too long for a charstring"), std::string::npos) << LogText().substr(0, 400);
}

TEST_F(MMFontOutputTest, ACharacterMissingInAMasterFailsTheFontAfterItsCharStrings) {
  MakeMM();
  // B is added to light alone, after the masters were attached, so the mismatch has to be found
  // while the font is written. Masters are counted from 0 in the log, which makes bold font 1, and
  // 66 is the code of B.
  Glyph(light_, 'B', 600, 50, 0, 550, 700);
  int16_t code = 0;
  TryWithFrame([&] { WriteMultipleMasterFontProgram(light_, kPSFormatMultipleMaster); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrMastersIncompatible);
  EXPECT_NE(LogText().find("Failed to find character 66 of font 1\n"), std::string::npos) << LogText();
}

}  // namespace
}  // namespace generate
