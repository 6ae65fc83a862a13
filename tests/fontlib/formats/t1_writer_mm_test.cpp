// The Multiple Master pieces of the library's Type 1 writer: the design-vector procedures run
// by Ghostscript's PostScript interpreter, the blend Subrs and OtherSubrs for 2, 4 and 9
// masters, and blended charstring numbers read back as tokens.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/formats/t1_charstring_buffer.h"
#include "fontlib/formats/t1_mm_procedures.h"
#include "fontlib/formats/t1_three_stems.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/formats/type1_font_file.h"
#include "sfnt/type1_cipher.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

// Charstring bytes as text: numbers and operator names, one space apart.
std::string Tokens(std::span<const uint8_t> b, size_t skip = 0) {
  // Two-byte operators are keyed as 0xC00 plus their second byte, so the pair 12 1 is looked up as
  // 0xC01 and cannot be taken for the one-byte operator 1. An operator that is absent here still
  // appears in the text, as "op" and its key in decimal, so an unexpected one shows up in a failed
  // comparison instead of vanishing.
  static const std::map<int, const char*> kNames = {
      {1, "hstem"},      {3, "vstem"},      {4, "vmoveto"},     {5, "rlineto"},     {6, "hlineto"},
      {7, "vlineto"},    {8, "rrcurveto"},  {10, "callsubr"},   {11, "return"},     {13, "hsbw"},
      {14, "endchar"},   {21, "rmoveto"},   {22, "hmoveto"},    {30, "vhcurveto"},  {31, "hvcurveto"},
      {0xC01, "vstem3"}, {0xC02, "hstem3"}, {0xC10, "callothersubr"}, {0xC11, "pop"}};
  std::string out;
  // Decrypted charstrings begin with filler bytes that are not part of the program; callers that
  // hold such bytes pass their count as skip. Plain buffers, such as a CHARSTRING_BUFFER's own
  // bytes, are read from 0.
  for (size_t i = skip; i < b.size();) {
    const int v = b[i];
    std::string t;
    // The first byte picks the number's form: 32 to 246 is a value of -107 to 107 in one byte, 247
    // to 254 carries a second byte, and 255 is followed by four bytes, high byte first. For
    // example 250 255 gives 3 * 256 + 255 + 108 = 1131. A number cut off by the end of the bytes
    // fails its length check and comes out as an "op" token, so nothing is read past the end.
    if (v >= 32 && v <= 246) {
      t = std::to_string(v - 139), i += 1;
    } else if (v >= 247 && v <= 250 && i + 1 < b.size()) {
      t = std::to_string((v - 247) * 256 + b[i + 1] + 108), i += 2;
    } else if (v >= 251 && v <= 254 && i + 1 < b.size()) {
      t = std::to_string(-(v - 251) * 256 - b[i + 1] - 108), i += 2;
    } else if (v == 255 && i + 4 < b.size()) {
      t = std::to_string(static_cast<int32_t>(b[i + 1] << 24 | b[i + 2] << 16 | b[i + 3] << 8 | b[i + 4])), i += 5;
    } else {
      int op = v;
      // The escape moves i onto the second byte, and the increment below then steps over whichever
      // byte was read last. A 12 that ends the bytes stays a one-byte operator.
      if (v == 12 && i + 1 < b.size()) op = 0xC00 | b[++i];
      ++i;
      const auto it = kNames.find(op);
      t = it != kNames.end() ? it->second : "op" + std::to_string(op);
    }
    out += (out.empty() ? "" : " ") + t;
  }
  return out;
}

// A design of `axes` axes with its masters at the corners, each axis mapped 0..1000 to 0..1.
void Corners(MM_DESIGN& d, int axes) {
  // Bit k of a master's number is its place on axis k. With two axes the masters 0 to 3 stand at
  // (0,0), (1,0), (0,1) and (1,1), and the expected weights in the tests below are listed in that
  // order.
  d.axisCount = axes;
  d.masterCount = 1 << axes;
  for (int j = 0; j < d.masterCount; ++j) {
    for (int k = 0; k < axes; ++k) d.masters[j].coords.values[k] = (j >> k) & 1;
  }
  for (int k = 0; k < axes; ++k) {
    d.mapCounts[k] = 2;
    d.designMaps[k][0] = {0, 0};
    d.designMaps[k][1] = {1000, 1};
  }
}

// The generated lines are fragments, and a line may leave a brace open for the next one to close,
// so they become a procedure only when joined in order inside one outer pair of braces.
std::string Procedure(const std::vector<std::string>& lines) {
  std::string out = "{\n";
  for (const std::string& l : lines) out += l + "\n";
  return out + "}";
}

// What Ghostscript leaves on the stack (top last, each "%.4g") after `program`; "" without gs.
std::string RunPostScript(const std::string& program) {
  // The stack is gathered bottom first into an array and each value is rounded to four decimals,
  // which hides floating-point noise. Because div yields a real, whole numbers print with a
  // decimal point, and each value is followed by a space: 1 comes out as "1.0 ". The expected
  // strings keep that trailing space.
  quill::testing::ProgramRun run;
  run.argv = {"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-c",
              program + " count array astore { 10000 mul round 10000 div =only ( ) print } forall"};
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  // A program that could not be run becomes an empty string, which the tests below read as
  // Ghostscript being absent; they then skip or leave out the check.
  if (r.status == -1) return "";
  return r.output;
}

// The three points make two straight pieces of different slope. The first rises 0.5 over 300
// units, hence the divisor 600: 250 gives (250 - 100) / 600 = 0.25. The second rises 0.5 over 500
// units, so 650 gives 0.5 + 250 / 1000 = 0.75. The middle point 400 belongs to the first piece,
// since the comparison is "le".
TEST(Type1MMProcedures, NormalizeFollowsAThreePointDesignMap) {
  MM_DESIGN d;
  Corners(d, 1);
  d.mapCounts[0] = 3;
  d.designMaps[0][0] = {100, 0};
  d.designMaps[0][1] = {400, 0.5};
  d.designMaps[0][2] = {900, 1};
  const std::vector<std::string> lines = MMNormalizeDesignVectorLines(d);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "dup 400 le { 100 sub 600 div } {");
  const std::string proc = Procedure(lines);
  for (const auto& [design, normalized] : std::vector<std::pair<int, std::string>>{
           {100, "0.0 "}, {250, "0.25 "}, {400, "0.5 "}, {650, "0.75 "}, {900, "1.0 "}}) {
    const std::string got = RunPostScript(std::to_string(design) + " " + proc + " exec");
    if (got.empty()) GTEST_SKIP() << "gs is not installed";
    EXPECT_EQ(got, normalized) << design << "\n" << proc;
  }
}

TEST(Type1MMProcedures, NormalizeAndConvertGiveEachMasterItsWeight) {
  MM_DESIGN two;
  Corners(two, 1);
  // With one axis the position x is replaced by two weights, 1 - x for master 0 and x for master
  // 1. For x = 0.25 the stack goes 0.25 0.25, then 0.25 0.75 after the subtraction, and 0.75 0.25
  // after the last exch.
  EXPECT_EQ(MMConvertDesignVectorLines(two), std::vector<std::string>{"dup 1 exch sub exch"});
  MM_DESIGN four;
  Corners(four, 2);
  four.mapCounts[1] = 4;  // a width map with a flat middle: 0..200 -> 0..0.5, 500 stays, -> 1 at 600
  four.designMaps[1][0] = {0, 0};
  four.designMaps[1][1] = {200, 0.5};
  four.designMaps[1][2] = {500, 0.5};
  four.designMaps[1][3] = {600, 1};
  const std::string normalize = Procedure(MMNormalizeDesignVectorLines(four));
  const std::string convert = Procedure(MMConvertDesignVectorLines(four));
  // A master's weight is the product over the axes of x where its coordinate is 1 and 1 - x where
  // it is 0. Design position 500 550 normalizes to 0.5 and 0.5 + 50 / 200 = 0.75, so masters 0 and
  // 1 each get 0.5 * 0.25 = 0.125 and masters 2 and 3 each get 0.5 * 0.75 = 0.375. Position 1000
  // 350 lies on the flat part of the width map and at the end of the weight axis.
  const struct {
    const char* design;
    const char* normalized;
    const char* weights;
  } kCases[] = {
      {"250 100", "0.25 0.25 ", "0.5625 0.1875 0.1875 0.0625 "},
      {"1000 350", "1.0 0.5 ", "0.0 0.5 0.0 0.5 "},
      {"0 600", "0.0 1.0 ", "0.0 0.0 1.0 0.0 "},
      {"500 550", "0.5 0.75 ", "0.125 0.125 0.375 0.375 "},
  };
  for (const auto& c : kCases) {
    const std::string got = RunPostScript(std::string(c.design) + " " + normalize + " exec");
    if (got.empty()) GTEST_SKIP() << "gs is not installed";
    EXPECT_EQ(got, c.normalized) << c.design << "\n" << normalize;
    // The normalized text is fed straight in as the operands of the second procedure; its trailing
    // space keeps the last number apart from the opening brace.
    EXPECT_EQ(RunPostScript(std::string(c.normalized) + convert + " exec"), c.weights) << c.normalized << "\n" << convert;
  }
}

// Master 0's weight, 0.25, does not occur in the procedure. Its value is taken whole and the other
// masters are given as differences from it, so with weights that add up to 1 the sum of value and
// weighted differences is the blended number.
TEST(Type1MMProcedures, BlendProcedureAddsWeightedDifferences) {
  MM_WEIGHTS w(4);
  w.x[0] = 0.25, w.x[1] = 0.5, w.x[2] = 0.125, w.x[3] = 0.125;
  const std::string blend = MMBlendProcedure(w, 4);
  EXPECT_EQ(blend, "0.5000 mul exch 0.1250 mul add exch 0.1250 mul add add ");
  // OtherSubr 14 hands $Blend master 0's value on top of the differences in reverse order.
  const std::string got = RunPostScript("/$Blend {" + blend + "} def 80 40 8 100 " + MMBlendOtherSubrs(4)[0] + " exec");
  if (!got.empty()) { // 100 + 8 × 0.5 + 40 × 0.125 + 80 × 0.125
    EXPECT_EQ(got, "119.0 ");
  }
  // With two masters there is a single difference, so no exch is needed to reach the next one.
  MM_WEIGHTS half(2);
  half.x[0] = half.x[1] = 0.5;
  EXPECT_EQ(MMBlendProcedure(half, 2), "0.5000 mul add");
}

// A blend Subr for v values takes v numbers of master 0 and then the differences of the others, v
// * masters numbers in all. More masters therefore mean fewer Subrs: two masters have them for 1,
// 2, 3, 4 and 6 values, four masters stop at 4 values, and nine masters have just the one for a
// single value.
TEST(Type1MMWriter, BlendSubrsAndOtherSubrsFollowTheMasterCount) {
  const struct {
    int masters;
    size_t subrs;
    size_t otherSubrs;
  } kCases[] = {{2, 5, 5}, {4, 4, 4}, {9, 1, 2}};
  for (const auto& c : kCases) {
    T1ESTREAM writer("/dev/null", 0);
    // The master count has to be set before the Subrs are built, because it is written into each
    // of them as the number of arguments.
    writer.SetMasterCount(c.masters);
    writer.BuildBlendSubrs();
    ASSERT_EQ(writer.SubrCount(), c.subrs) << c.masters;
    const int kValues[] = {1, 2, 3, 4, 6};
    for (size_t j = 0; j < c.subrs; ++j) {
      // The Subr's bytes are encrypted, so a copy is decrypted in place and its leading kT1LenIV
      // bytes are passed over. For two masters the last Subr reads "12 18 callothersubr", six pops
      // and "return": 6 values times 2 masters, handled by OtherSubr 14 + 4.
      std::vector<uint8_t> plain = writer.SubrBytes(j);
      sfnt::DecryptType1(plain, sfnt::kCharstringKey);
      std::string expected = std::to_string(kValues[j] * c.masters) + " " + std::to_string(14 + j) + " callothersubr";
      for (int k = 0; k < kValues[j]; ++k) expected += " pop";
      EXPECT_EQ(Tokens(plain, kT1LenIV), expected + " return") << c.masters << " masters, Subr " << j;
    }
    EXPECT_EQ(MMBlendOtherSubrs(c.masters).size(), c.otherSubrs) << c.masters;
  }
  // The arguments arrive reversed, so for values a and b with differences da and db the stack is
  // db da b a, a on top. The first exch and roll leave da a b db, and $Blend turns b and db into
  // B. Then exch and "3 2 roll" leave B a da, which blends to B A. With A on top, the charstring's
  // pops fetch the two results in their original order.
  EXPECT_EQ(MMBlendOtherSubrs(2)[1], "{ exch 4 -1 roll $Blend exch 3 2 roll $Blend } bind");
}

TEST(Type1MMCharstrings, NumbersThatDifferAreBlendedThroughTheSubrForTheirCount) {
  // Both masters start at the origin, so the coordinates in "to" are also the relative numbers
  // written. The expected text has master 0's numbers first, then the differences, then the Subr's
  // number: 5 blends one value and 6 blends two.
  const CsPoint from2[2] = {{0, 0}, {0, 0}};
  struct Case {
    const char* label;
    int masters;
    std::vector<CsPoint> to;
    std::string expected;
  };
  // The one-coordinate operators are usable when the other coordinate stays 0 in both masters,
  // since the operator is shared by them. When just one coordinate varies, it alone goes through
  // Subr 5 and the other is written as a plain number in its place, before or after the call.
  const std::vector<Case> kCases = {
      {"same in both masters", 2, {{10, 20}, {10, 20}}, "10 20 rlineto"},
      {"horizontal in both", 2, {{10, 0}, {30, 0}}, "10 20 5 callsubr hlineto"},
      {"vertical in both", 2, {{0, 10}, {0, 15}}, "10 5 5 callsubr vlineto"},
      {"both coordinates vary", 2, {{10, 20}, {12, 25}}, "10 20 2 5 6 callsubr rlineto"},
      {"x plain, y varies", 2, {{10, 20}, {10, 25}}, "10 20 5 5 callsubr rlineto"},
      {"x varies, y plain", 2, {{10, 20}, {12, 20}}, "10 2 5 callsubr 20 rlineto"},
  };
  for (const Case& c : kCases) {
    CHARSTRING_BUFFER cs;
    cs.SetMasters(c.masters);
    cs.WriteLineOrMoveMM(from2, c.to.data(), true);
    EXPECT_EQ(Tokens(cs.Bytes()), c.expected) << c.label;
  }
  // Nine masters blend two values one at a time.
  std::vector<CsPoint> from9(9), to9(9);
  // The differences from master 0 grow by 1 per master in x and by 2 in y. Each coordinate needs
  // its own call with nine numbers, 10 followed by 1 to 8 and 20 followed by 2 to 16.
  for (int m = 0; m < 9; ++m) to9[m] = {10 + m, 20 + 2 * m};
  CHARSTRING_BUFFER nine;
  nine.SetMasters(9);
  nine.WriteLineOrMoveMM(from9.data(), to9.data(), false);
  EXPECT_EQ(Tokens(nine.Bytes()), "10 1 2 3 4 5 6 7 8 5 callsubr 20 2 4 6 8 10 12 14 16 5 callsubr rmoveto");
}

TEST(Type1MMCharstrings, CurvesAndStemsBlendInGroupsTheMasterCountAllows) {
  // A curve whose every difference is alike in both masters has no blend at all.
  const CsPoint from[2] = {{0, 0}, {0, 0}};
  // The points are absolute and the curve is written relative to the point before: (10,5),
  // (20,15), (30,40) become 10 5, 10 10 and 10 25.
  const CsPoint c1[2] = {{10, 5}, {10, 5}}, c2[2] = {{20, 15}, {20, 15}}, e[2] = {{30, 40}, {30, 40}};
  const CsPoint* same[3] = {c1, c2, e};
  CHARSTRING_BUFFER cs;
  cs.SetMasters(2);
  cs.WriteCurveMM(from, same);
  EXPECT_EQ(Tokens(cs.Bytes()), "10 5 10 10 10 25 rrcurveto");
  // Two masters: one blend of six values.
  const CsPoint e2[2] = {{30, 40}, {31, 42}};
  // Only the last point differs, by 1 and 2, yet the six numbers are blended together, so the four
  // that agree are passed with differences of 0. Subr 9 is the one for six values.
  const CsPoint* moved[3] = {c1, c2, e2};
  cs.Reset();
  cs.WriteCurveMM(from, moved);
  EXPECT_EQ(Tokens(cs.Bytes()), "10 5 10 10 10 25 0 0 0 0 1 2 9 callsubr rrcurveto");
  // Starting and ending flat: hvcurveto, its four values one blend with two masters.
  const CsPoint h1[2] = {{10, 0}, {12, 0}}, h2[2] = {{20, 10}, {20, 10}}, h3[2] = {{20, 30}, {20, 30}};
  const CsPoint* hv[3] = {h1, h2, h3};
  cs.Reset();
  cs.WriteCurveMM(from, hv);
  EXPECT_EQ(Tokens(cs.Bytes()), "10 10 10 20 2 -2 0 0 8 callsubr hvcurveto");
  // Stems: plain when alike, a vertical stem measured from each master's side bearing.
  const int32_t pos[2] = {100, 100}, width[2] = {50, 50}, wider[2] = {50, 70}, sb[2] = {20, 10};
  cs.Reset();
  cs.WriteHStem(pos, width);
  cs.WriteVStem(pos, wider, sb);
  EXPECT_EQ(Tokens(cs.Bytes()), "100 50 hstem 80 50 10 20 6 callsubr vstem");
}

// A contour of a two-master glyph: per master the box left, bottom, right, top.
void AddBox(GLYPH* g, const std::array<std::array<int16_t, 4>, 2>& boxes) {
  // A node holds one point for each master, so both boxes share a single list of nodes and must
  // have the same structure. The corners run counter-clockwise from the bottom left, and the
  // fourth side is left to the closing of the path.
  for (int i = 0; i < 4; ++i) {
    NODE* node = g->AppendNodeSpace(i == 0 ? kNodeMove : kNodeLine);
    for (int m = 0; m < 2; ++m) {
      const auto& b = boxes[m];
      const SHORTPOINT corners[4] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
      node->SetPoint(2, corners[i], m, 0);
    }
  }
}

// A two-master font on a weight axis: glyph A a box from (50, 0)-(550, 700) wide 600 in the
// light master to (40, 0)-(600, 720) wide 650 in the bold one, at equal weights.
std::unique_ptr<FONT> TwoMasterFont() {
  auto font = std::make_unique<FONT>(0);
  font->design->AddAxis("Weight");
  // The count and the weights must agree: two weights of 0.5 for both x and y make the font's
  // current instance the mean of its masters, which is what the expected boxes at the font's own
  // weights rest on.
  font->info.weights.masters = 2;
  for (int m = 0; m < 2; ++m) font->info.weights.x[m] = font->info.weights.y[m] = 0.5;
  SetString(&font->info.fontName, "TestMM");
  SetString(&font->info.familyName, "TestMM");
  SetString(&font->info.version, "001.000");
  font->info.SetUnitsPerEm(1000);
  // The number of blue values is shared by the font while the values are kept per master. Only the
  // last differs, 710 against 720, so the written arrays show both a pair that agrees and one that
  // does not.
  font->info.blueValuesCount = 4;
  for (int m = 0; m < 2; ++m) {
    MASTER_INFO& r = font->masters.records[m];
    r.blueValues[0] = -10, r.blueValues[1] = 0, r.blueValues[2] = 700, r.blueValues[3] = 710 + 10 * m;
    r.blueScale = 0.039625;
    r.blueShift = 7;
    r.blueFuzz = 1;
  }
  auto* g = new GLYPH(2);
  g->SetName("A", 0);
  AddBox(g, {{{50, 0, 550, 700}, {40, 0, 600, 720}}});
  g->advances[0] = SHORTPOINT(600, 0);
  g->advances[1] = SHORTPOINT(650, 0);
  font->glyphs->Append(&g, 1);
  return font;
}

// The position t runs from 0 to 1 and is handed over as 16.16 fixed point. Unscaled loading keeps
// the result in font units, so it can be compared exactly. A failed call returns an empty list,
// which makes the comparison fail rather than use an outline that was not loaded.
std::vector<long> FreeTypeBoxOfA(FT_Face face, double t) {
  FT_Fixed coords[1] = {static_cast<FT_Fixed>(t * 65536)};
  if (FT_Set_MM_Blend_Coordinates(face, 1, coords) != 0) return {};
  if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return {};
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  return {box.xMin, box.yMin, box.xMax, box.yMax, face->glyph->metrics.horiAdvance};
}

TEST(Type1MMWriter, ATwoMasterFontInterpolatesInItsJudges) {
  auto font = TwoMasterFont();
  T1ESTREAM writer("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(writer.GenerateMultipleMaster(font.get(), 1, nullptr), 1) << writer.error;
  const std::vector<uint8_t> pfb = writer.Bytes();
  const std::string clear(pfb.begin(), pfb.end());
  // The font box is expected in two forms: one box at the current weights, such as (50 + 40) / 2 =
  // 45 for its left side, and one with a pair for each side that lists what each master has.
  for (const char* expected : {"/Weight (All) readonly def", "/BlendDesignPositions [[0 ][1 ]] def",
                               "/BlendDesignMap [[[0.0 0.000 ][1000.0 1.000 ]]] def", "/BlendAxisTypes [/Weight ] def",
                               "/WeightVector [0.5000 0.5000 ] def", "/$Blend { 0.5000 mul add} bind def",
                               "/FontBBox {45 0 575 710 } readonly def", "/FontBBox {{ 50 40 } { 0 0 } { 550 600 } { 700 720 }} def",
                               "dup 1 exch sub exch\r"}) {
    EXPECT_NE(clear.find(expected), std::string::npos) << expected << "\n" << clear.substr(0, 3000);
  }
  const std::string priv = test::DecryptedPart(pfb);
  for (const char* expected : {"/BlueValues [[ -10 -10 ][ 0 0 ][ 700 700 ][ 710 720 ]] def", "/BlueShift [ 7 7 ] def",
                               "{ 2 1 roll $Blend } bind", "dup /Private 22 dict dup begin"}) {
    EXPECT_NE(priv.find(expected), std::string::npos) << expected << "\n" << priv.substr(0, 3000);
  }
  int status = 0;
  const std::string text = test::Disassembled(pfb, &status);
  if (!text.empty()) {
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("dup 9 {"), std::string::npos) << text;  // Subrs 5 to 9 blend
    EXPECT_EQ(text.find("dup 10 {"), std::string::npos) << text;
    EXPECT_NE(test::GlyphProgram(text, "A").find("callsubr"), std::string::npos) << text;
  }

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType reads the font from the caller's memory without copying it, so pfb has to stay alive
  // and unchanged until the face is released.
  ASSERT_EQ(FT_New_Memory_Face(library, pfb.data(), static_cast<FT_Long>(pfb.size()), 0, &face), 0);
  EXPECT_TRUE(FT_HAS_MULTIPLE_MASTERS(face));
  // The two ends of the axis must give back the masters unchanged, and the middle their mean,
  // including the advance: (600 + 650) / 2 = 625.
  EXPECT_EQ(FreeTypeBoxOfA(face, 0), (std::vector<long>{50, 0, 550, 700, 600}));
  EXPECT_EQ(FreeTypeBoxOfA(face, 1), (std::vector<long>{40, 0, 600, 720, 650}));
  EXPECT_EQ(FreeTypeBoxOfA(face, 0.5), (std::vector<long>{45, 0, 575, 710, 625}));
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  quill::testing::ScratchDir scratch;
  const std::string path = scratch.Path("TestMM.pfb");
  quill::testing::WriteFileBytes(path, pfb);
  // The kit's instances at the axis's ends and middle, and Ghostscript at the font's weights.
  test::ExpectKitInstancesOfA(path, {
      {"0", "600 width\n  50 0 move\n  550 0 line\n  550 700 line\n  50 700 line\n"},
      {"1000", "650 width\n  40 0 move\n  600 0 line\n  600 720 line\n  40 720 line\n"},
      {"500", "625 width\n  45 0 move\n  575 0 line\n  575 710 line\n  45 710 line\n"},
  });
  const std::string gsBox = test::GhostscriptBoxOfA(path, "TestMM");
  if (!gsBox.empty()) {
    EXPECT_EQ(gsBox, "45 0 575 710");
  }
}

// Stems of every master: a horizontal stem alike in both is plain, three vertical stems the
// glyph marks as vstem3 are one vstem3 blending six values, measured from each side bearing.
TEST(Type1MMWriter, StemsOfEveryMasterAreBlended) {
  auto font = TwoMasterFont();
  GLYPH* g = font->glyphs->data[0];
  g->hints = new HINTS(2);
  g->flags |= kVstem3Flag;
  // A stem of a two-master glyph is one record per master.
  STEM s[2];
  // The same two records are refilled for each stem and appended again, so each stem has to be
  // complete for both masters before its Append.
  for (STEM& m : s) m.position = 0, m.width = 30;
  g->hints->horizontal->Append(s, 1);
  const int16_t vertical[3][2][2] = {{{50, 40}, {40, 50}}, {{250, 40}, {300, 50}}, {{450, 40}, {560, 50}}};
  for (const auto& stem : vertical) {
    for (int m = 0; m < 2; ++m) s[m].position = stem[m][0], s[m].width = stem[m][1];
    g->hints->vertical->Append(s, 1);
  }
  T1ESTREAM writer("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(writer.GenerateMultipleMaster(font.get(), 1, nullptr), 1);
  int status = 0;
  const std::string text = test::Disassembled(writer.Bytes(), &status);
  if (text.empty()) GTEST_SKIP() << "t1disasm is not installed";
  const std::string program = test::GlyphProgram(text, "A");
  // Positions are taken from side bearings 50 and 40. The third stem is at 450 - 50 = 400 in
  // master 0 and 560 - 40 = 520 in master 1, hence the 400 among the values and the 120 among the
  // differences. Each width is 40 with a difference of 10.
  EXPECT_NE(program.find("hsbw 0 30 hstem 0 40 200 40 400 40 0 10 60 10 120 10 9 callsubr vstem3"), std::string::npos)
      << program;
}

// Stems that overlap are replaced on the way: the groups after the first become Subrs after
// the blend Subrs, each stem in them blended like those of the charstring.
TEST(Type1MMWriter, OverlappingStemsAreReplacedThroughSubrs) {
  auto font = TwoMasterFont();
  GLYPH* g = font->glyphs->data[0];
  // A second box above the first; horizontal stems at each box's bottom and top that overlap.
  AddBox(g, {{{50, 650, 550, 900}, {40, 660, 600, 930}}});
  g->hints = new HINTS(2);
  STEM s[2];
  // The stems span 620 to 700 and 650 to 710 in master 0, and 640 to 720 and 660 to 730 in master
  // 1. They overlap in both masters, so they cannot be declared together and a second hint group
  // is needed.
  const int16_t stems[2][2][2] = {{{620, 80}, {640, 80}}, {{650, 60}, {660, 70}}};
  for (const auto& stem : stems) {
    for (int m = 0; m < 2; ++m) s[m].position = stem[m][0], s[m].width = stem[m][1];
    g->hints->horizontal->Append(s, 1);
  }
  T1ESTREAM writer("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(writer.GenerateMultipleMaster(font.get(), 1, nullptr), 1);
  ASSERT_GT(writer.SubrCount(), 10u);  // 0-4 standard, 5-9 blend, then the hint groups
  std::vector<uint8_t> group = writer.SubrBytes(10);
  sfnt::DecryptType1(group, sfnt::kCharstringKey);
  EXPECT_NE(Tokens(group, kT1LenIV).find("callsubr hstem"), std::string::npos) << Tokens(group, kT1LenIV);
  int status = 0;
  const std::string text = test::Disassembled(writer.Bytes(), &status);
  if (!text.empty()) {
    EXPECT_EQ(status, 0);
    // The charstring does not call the group directly: it pushes 10, the group's number, and calls
    // Subr 4, which does the replacement.
    EXPECT_NE(test::GlyphProgram(text, "A").find("10 4 callsubr"), std::string::npos) << test::GlyphProgram(text, "A");
  }
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, writer.Bytes().data(), static_cast<FT_Long>(writer.Bytes().size()), 0, &face), 0);
  EXPECT_EQ(FreeTypeBoxOfA(face, 1), (std::vector<long>{40, 0, 600, 930, 650}));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// An accented glyph of two standard parts is kept as seac: its side bearing, width and accent
// offset blended, so each master draws the accent where that master puts it.
TEST(Type1MMWriter, AnAccentedGlyphIsASeacOfBlendedOffsets) {
  auto font = TwoMasterFont();
  auto* grave = new GLYPH(2);
  grave->SetName("grave", 0);
  AddBox(grave, {{{200, 750, 300, 800}, {220, 760, 330, 820}}});
  grave->advances[0] = grave->advances[1] = SHORTPOINT(300, 0);
  font->glyphs->Append(&grave, 1);
  auto* accented = new GLYPH(2);
  accented->SetName("Agrave", 0);
  accented->components = new GlyphComponents();
  COMPONENT parts[2];
  parts[0].Init();
  // Components name their parts by glyph index, in the order the glyphs were appended: 0 is A and
  // 1 is grave. The offset is given for each master, the second one also raised by 10.
  parts[0].glyph = 0;
  parts[1].Init();
  parts[1].glyph = 1;
  parts[1].offsets[0] = SHORTPOINT(50, 0);
  parts[1].offsets[1] = SHORTPOINT(60, 10);
  accented->components->Append(parts, 2);
  accented->advances[0] = SHORTPOINT(600, 0);
  accented->advances[1] = SHORTPOINT(650, 0);
  font->glyphs->Append(&accented, 1);
  T1ESTREAM writer("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(writer.GenerateMultipleMaster(font.get(), 1, nullptr), 1);
  int status = 0;
  const std::string text = test::Disassembled(writer.Bytes(), &status);
  if (!text.empty()) {
    // The accent's side bearing is 200 in one master and 220 in the other. Its horizontal offset
    // is measured between side bearings: 50 + 200 - 50 = 200 and 60 + 220 - 40 = 240, a difference
    // of 40. The vertical one is 0 and 10. The codes 65 and 193 are A and grave in
    // StandardEncoding and are never blended.
    EXPECT_NE(test::GlyphProgram(text, "Agrave").find("200 20 5 callsubr 200 0 40 10 6 callsubr 65 193 seac"), std::string::npos) << text;
  }
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, writer.Bytes().data(), static_cast<FT_Long>(writer.Bytes().size()), 0, &face), 0);
  const auto box = [&](double t) {
    FT_Fixed coords[1] = {static_cast<FT_Fixed>(t * 65536)};
    const FT_UInt index = FT_Get_Name_Index(face, "Agrave");
    // Index 0 is what a name lookup returns when the name is not found, so it is treated as a
    // failure instead of measuring .notdef.
    if (index == 0 || FT_Set_MM_Blend_Coordinates(face, 1, coords) != 0) return std::vector<long>{};
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::vector<long>{};
    FT_BBox b;
    FT_Outline_Get_CBox(&face->glyph->outline, &b);
    return std::vector<long>{b.xMin, b.yMin, b.xMax, b.yMax, face->glyph->metrics.horiAdvance};
  };
  EXPECT_EQ(box(0), (std::vector<long>{50, 0, 550, 800, 600}));
  EXPECT_EQ(box(1), (std::vector<long>{40, 0, 600, 830, 650}));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// Four masters on a weight and a width axis: glyph A's top edge a curve whose control points
// stand 50 units above it, so the curve's numbers blend too.
TEST(Type1MMWriter, FourMastersOnTwoAxesInterpolateInFreeType) {
  auto font = std::make_unique<FONT>(0);
  font->design->AddAxis("Weight");
  font->design->AddAxis("Width");
  ASSERT_EQ(font->design->Masters(), 4);
  font->info.weights.masters = 4;
  for (int m = 0; m < 4; ++m) {
    font->design->masters[m].coords.values[0] = m & 1;
    font->design->masters[m].coords.values[1] = m >> 1;
    font->info.weights.x[m] = font->info.weights.y[m] = 0.25;
  }
  SetString(&font->info.fontName, "TestMM");
  font->info.SetUnitsPerEm(1000);
  // Each row is one master's left, right, top and advance. Rows 0 and 1 differ in weight, rows 2
  // and 3 are the same two weights at the other end of the width axis.
  const int16_t shapes[4][4] = {{50, 550, 700, 600}, {40, 600, 720, 650}, {60, 760, 700, 800}, {30, 870, 740, 902}};
  auto* g = new GLYPH(4);
  g->SetName("A", 0);
  for (int i = 0; i < 4; ++i) {
    NODE* node = g->AppendNodeSpace(i == 0 ? kNodeMove : i < 3 ? kNodeLine : kNodeCubic);
    for (int m = 0; m < 4; ++m) {
      const int16_t l = shapes[m][0], r = shapes[m][1], t = shapes[m][2];
      const SHORTPOINT ends[4] = {{l, 0}, {r, 0}, {r, t}, {l, t}};
      node->SetPoint(4, ends[i], m, 0);
      if (i == 3) {
        node->SetPoint(4, SHORTPOINT(static_cast<int16_t>(r - 100), static_cast<int16_t>(t + 50)), m, 1);
        node->SetPoint(4, SHORTPOINT(static_cast<int16_t>(l + 100), static_cast<int16_t>(t + 50)), m, 2);
      }
    }
  }
  for (int m = 0; m < 4; ++m) g->advances[m] = SHORTPOINT(shapes[m][3], 0);
  font->glyphs->Append(&g, 1);
  T1ESTREAM writer("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(writer.GenerateMultipleMaster(font.get(), 1, nullptr), 1) << writer.error;
  const std::vector<uint8_t> pfb = writer.Bytes();
  int status = 0;
  const std::string text = test::Disassembled(pfb, &status);
  if (!text.empty()) {
    EXPECT_NE(text.find("dup 8 {"), std::string::npos) << text;  // Subrs 5 to 8 blend
    EXPECT_EQ(text.find("dup 9 {"), std::string::npos) << text;
    EXPECT_NE(test::GlyphProgram(text, "A").find("7 callsubr"), std::string::npos) << text;  // three values at a time
  }
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, pfb.data(), static_cast<FT_Long>(pfb.size()), 0, &face), 0);
  const auto box = [&](double weight, double width) {
    FT_Fixed coords[2] = {static_cast<FT_Fixed>(weight * 65536), static_cast<FT_Fixed>(width * 65536)};
    if (FT_Set_MM_Blend_Coordinates(face, 2, coords) != 0) return std::vector<long>{};
    if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::vector<long>{};
    FT_BBox b;
    FT_Outline_Get_CBox(&face->glyph->outline, &b);
    return std::vector<long>{b.xMin, b.yMin, b.xMax, b.yMax, face->glyph->metrics.horiAdvance};
  };
  EXPECT_EQ(box(0, 0), (std::vector<long>{50, 0, 550, 750, 600}));
  EXPECT_EQ(box(1, 0), (std::vector<long>{40, 0, 600, 770, 650}));
  EXPECT_EQ(box(0, 1), (std::vector<long>{60, 0, 760, 750, 800}));
  EXPECT_EQ(box(1, 1), (std::vector<long>{30, 0, 870, 790, 902}));
  // The control box includes the curve's control points, so each top is 50 above the table's
  // value. The mean of 750, 770, 750 and 790 is 765; the right side is (550 + 600 + 760 + 870) / 4
  // = 695 and the advance 2952 / 4 = 738.
  EXPECT_EQ(box(0.5, 0.5), (std::vector<long>{45, 0, 695, 765, 738}));  // the mean of the corners
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The write entry's Type 1 file keeps every master when a Multiple Master font is asked for,
// and is one design otherwise.
TEST(Type1MMWriter, TheFileWriterWritesAllMastersWhenAskedTo) {
  quill::testing::ScratchDir scratch;
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const struct {
    bool multipleMaster, ascii;
    const char* name;
  } kCases[] = {{true, false, "mm.pfb"}, {true, true, "mm.pfa"}, {false, false, "one.pfb"}};
  for (const auto& c : kCases) {
    const bool multipleMaster = c.multipleMaster;
    // A fresh font for each case keeps one write from influencing the next.
    auto font = TwoMasterFont();
    Type1FileOptions options;
    options.writerFlags = 1;
    options.multipleMaster = multipleMaster;
    options.asciiOutput = c.ascii;
    const std::string path = scratch.Path(c.name);
    ASSERT_EQ(WriteType1FontFile(path.c_str(), nullptr, font.get(), options), kType1FileWritten);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    EXPECT_EQ(FT_HAS_MULTIPLE_MASTERS(face), multipleMaster) << c.name;
    if (multipleMaster) {
      EXPECT_EQ(FreeTypeBoxOfA(face, 1), (std::vector<long>{40, 0, 600, 720, 650})) << c.name;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace fontlib
