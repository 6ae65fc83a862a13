// The program's own Type 1 font writer: the PFB framing, the VMusage fix-up, the standard
// Subrs, the .notdef it adds, names made PostScript names, hints and flex, and every URW base
// 35 font written back by it, judged by t1disasm and FreeType against the shipped font.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "bytes/whole_file.h"
#include "generate/generation_context.h"
#include "generate/ps_font_generator.h"
#include "model/hints/char_hints.h"
#include "runtime/numeric/transform_record.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "tests/fontlib/font/urw_side_file_judges.h"
#include "tests/fontlib/formats/freetype_outline.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using fontlib::test::DecryptedPart;
using fontlib::test::Disassembled;
using fontlib::test::GlyphProgram;
using fontlib::test::Segments;

class PSFontGeneratorTest : public testing::GenerateTest {
 protected:
  std::vector<uint8_t> Write(ObjRef font, uint32_t options) {
    PreparePSGeneration(font, 1000, options);
    return WriteType1FontProgram(font, options);
  }
};

TEST_F(PSFontGeneratorTest, PfbSegmentsFrameTheClearAndEncryptedParts) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  const std::vector<uint8_t> pfb = Write(font, kPSFormatPfb);
  const auto segments = Segments(pfb);
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[0].type, 1);
  EXPECT_EQ(segments[1].type, 2);
  EXPECT_EQ(segments[2].type, 1);
  EXPECT_EQ(segments[3].type, 3);
  EXPECT_EQ(pfb[pfb.size() - 2], 0x80);
  EXPECT_EQ(pfb.back(), 0x03);
  EXPECT_TRUE(segments[0].data.ends_with("currentfile eexec\r")) << segments[0].data;
  EXPECT_TRUE(segments[2].data.starts_with("\r" + std::string(64, '0'))) << segments[2].data.substr(0, 80);
  EXPECT_NE(segments[2].data.find("cleartomark{restore}if"), std::string::npos);

  // The VMusage number is the file's length plus 1024; blanks of the placeholder stay.
  const std::string vm = "%%VMusage: 1024 " + std::to_string(pfb.size() + 1024);
  EXPECT_NE(segments[0].data.find(vm), std::string::npos) << segments[0].data.substr(0, 200);

  const std::string priv = DecryptedPart(pfb);
  EXPECT_TRUE(priv.starts_with("dup\r/Private")) << priv.substr(0, 40);
  EXPECT_NE(priv.find("/Subrs 16 array"), std::string::npos);
  EXPECT_NE(priv.find("/CharStrings"), std::string::npos);
  // Without the flex option there are no OtherSubrs.
  EXPECT_EQ(priv.find("/OtherSubrs"), std::string::npos);
  EXPECT_NE(DecryptedPart(Write(font, kPSFormatPfb | kPSFlex)).find("/OtherSubrs"), std::string::npos);
}

TEST_F(PSFontGeneratorTest, PfaHalvesTheVmUsageAndWritesTheEncryptedPartInHexadecimal) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  const std::vector<uint8_t> pfa = Write(font, kPSFormatPfa);
  const std::string text(pfa.begin(), pfa.end());
  EXPECT_NE(text.find("%%VMusage: 1024 " + std::to_string(pfa.size() / 2 + 1024)), std::string::npos);
  const size_t start = text.find("currentfile eexec\r") + 18;
  const size_t end = text.find(std::string(64, '0'));
  ASSERT_LT(start, end);
  for (size_t i = start; i < end; ++i) {
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(text[i])) || text[i] == '\r') << i;
  }
  // 36 bytes of data per line: 72 hexadecimal digits.
  EXPECT_EQ(text.find('\r', start) - start, 72u);
}

TEST_F(PSFontGeneratorTest, StandardSubrsOfAnOrdinaryFont) {
  const ObjRef font = NewTestFont(1000);
  PreparePSGeneration(font, 1000, kPSFormatPfb);
  const auto subrs = StandardSubrs(font);
  ASSERT_EQ(subrs.size(), 16u);
  // 3 0 callothersubr pop pop setcurrentpoint return; 0 1 callothersubr return; …
  EXPECT_EQ(subrs[0], (std::vector<uint8_t>{142, 139, 12, 16, 12, 17, 12, 17, 12, 33, 11}));
  EXPECT_EQ(subrs[1], (std::vector<uint8_t>{139, 140, 12, 16, 11}));
  EXPECT_EQ(subrs[2], (std::vector<uint8_t>{139, 141, 12, 16, 11}));
  EXPECT_EQ(subrs[3], (std::vector<uint8_t>{11}));
  EXPECT_EQ(subrs[4], (std::vector<uint8_t>{140, 142, 12, 16, 12, 17, 10, 11}));
  EXPECT_EQ(subrs[13], (std::vector<uint8_t>{150, 10, 151, 10, 11}));
}

TEST_F(PSFontGeneratorTest, GlyphProgramsThroughT1disasm) {
  const ObjRef font = NewTestFont(250);
  Glyph(font, 'A', 150, 10, 0, 140, 175);
  int status = 0;
  const std::string text = Disassembled(Write(font, kPSFormatPfb), &status);
  if (text.empty()) GTEST_SKIP() << "t1disasm is not installed";
  EXPECT_EQ(status, 0) << text;
  // Scaled to 1000 units, counter-clockwise, short forms for the axis-parallel lines.
  EXPECT_EQ(GlyphProgram(text, "A"),
            "40 600 hsbw 0 vmoveto 520 hlineto 700 vlineto -520 hlineto -700 vlineto closepath endchar");
  // No glyph named .notdef: one of 125 font units is added (500 at 250 units per em).
  EXPECT_EQ(GlyphProgram(text, ".notdef"), "0 500 hsbw endchar");
}

TEST_F(PSFontGeneratorTest, GlyphNamesBecomeDistinctPostScriptNames) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'a', 500, 0, 0, 400, 400);
  Glyph(font, 'b', 500, 0, 0, 300, 300);
  ObjRef encoding = TagObject(font, kTagEncoding);
  EncodingVectorPut(encoding, 'b', FindMName(kClassMName, "a%"));
  SetEncodingSlot(encoding, 1000);
  int status = 0;
  const std::string text = Disassembled(Write(font, kPSFormatPfb), &status);
  if (text.empty()) GTEST_SKIP() << "t1disasm is not installed";
  EXPECT_EQ(status, 0);
  EXPECT_NE(GlyphProgram(text, "a"), "(missing)");
  // "a%" is "a" as a name; the second "a" is told apart by its character number.
  EXPECT_NE(GlyphProgram(text, "a.98"), "(missing)") << text;
}

// Two curves bending off a horizontal line by `depth` units, between two vertical lines.
void FlexGlyph(ObjRef font, double depth) {
  bool created = false;
  const ObjRef character = FontGetChar(font, 'F', &created, true);
  PutReal(character, kTagWidth, 0, testing::U(400));
  const ObjRef p = ObjectNew(kClassCubicPath);
  using testing::U;
  PathMoveto(p, U(100), U(0));
  PathLineto(p, U(100), U(500));
  PathCurveto(p, U(130), U(500), U(170), U(500 - depth), U(200), U(500 - depth));
  PathCurveto(p, U(230), U(500 - depth), U(270), U(500), U(300), U(500));
  PathLineto(p, U(300), U(0));
  PathClose(p);
  MListInsLast(CompPathList(TagObject(character, kTagPath)), p);
}

TEST_F(PSFontGeneratorTest, ShallowCurvePairsBecomeFlexWithTheFlexOption) {
  const struct {
    double depth;
    uint32_t options;
    bool flex;
  } cases[] = {{3, kPSFlex, true}, {6, kPSFlex, true}, {7, kPSFlex, false}, {3, 0, false}};
  for (const auto& c : cases) {
    const ObjRef font = NewTestFont(1000);
    FlexGlyph(font, c.depth);
    int status = 0;
    const std::string text = Disassembled(Write(font, kPSFormatPfb | c.options), &status);
    if (text.empty()) GTEST_SKIP() << "t1disasm is not installed";
    EXPECT_EQ(status, 0);
    const std::string program = GlyphProgram(text, "F");
    SCOPED_TRACE(program);
    EXPECT_EQ(program.find("1 callsubr") != std::string::npos, c.flex) << c.depth;
    if (c.flex) {
      // Written counter-clockwise, from (300, 500): the reference point (200, 500), the seven
      // moves, then the flex height and the end point.
      EXPECT_NE(program.find("1 callsubr -100 0 rmoveto 2 callsubr 70 0 rmoveto 2 callsubr -40 -" +
                             std::to_string(int(c.depth)) + " rmoveto 2 callsubr -30 0 rmoveto"),
                std::string::npos);
      EXPECT_NE(program.find("50 100 500 0 callsubr -500 vlineto"), std::string::npos);
      EXPECT_EQ(program.find("rrcurveto"), std::string::npos);
    }
  }
}

TEST_F(PSFontGeneratorTest, StemHintsAfterTheWidthWithTheHintsOption) {
  const ObjRef font = NewTestFont(1000);
  const ObjRef character = Glyph(font, 'm', 600, 50, 0, 550, 500);
  const ObjRef set = ObjectNew(kClassCharHint);
  auto stem = [](double a, double b) {
    Hint h;
    h.v[0] = testing::U(a), h.v[1] = testing::U(b);
    return h;
  };
  // Evenly spaced vertical stems, the middle one wider: one vstem3 (positions from the side
  // bearing 50); two horizontal stems.
  for (const Hint& h : {stem(450, 500), stem(50, 100), stem(240, 310)}) AppendHint(GetHintOfType(set, 0, 0), h);
  for (const Hint& h : {stem(0, 30), stem(470, 500)}) AppendHint(GetHintOfType(set, 1, 0), h);
  PutObject(character, kTagHints, kTagHandOver, set);
  int status = 0;
  const std::string hinted = Disassembled(Write(font, kPSFormatPfb | kPSIncludeHints), &status);
  if (hinted.empty()) GTEST_SKIP() << "t1disasm is not installed";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(GlyphProgram(hinted, "m").starts_with("50 600 hsbw 0 50 190 70 400 50 vstem3 0 30 hstem 470 30 hstem "))
      << GlyphProgram(hinted, "m");
  EXPECT_EQ(GlyphProgram(Disassembled(Write(font, kPSFormatPfb), &status), "m").find("stem"), std::string::npos);
}

TEST_F(PSFontGeneratorTest, ABaseAndAShiftedStandardAccentAreWrittenAsSeac) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  Glyph(font, 'B', 400, 200, 0, 300, 100);
  auto composite = [&](int32_t code, Fixed accent_scale) {
    const ObjRef character = Glyph(font, code, 600, 0, 0, 0, 0);
    XformRecord identity{};
    identity.flags = kXformIdentity;
    identity.a = identity.d = kFixedOne;
    XformRecord shift = identity;
    shift.flags = kXformTy | (accent_scale != kFixedOne ? kXformA : 0);
    shift.ty = testing::U(800);
    shift.a = accent_scale;
    const ObjRef list = CompPathList(TagObject(character, kTagPath));
    MListInsLast(list, NewCharComp(font, identity, 'A'));
    MListInsLast(list, NewCharComp(font, shift, 'B'));
  };
  composite('C', kFixedOne);
  composite('D', 2 * kFixedOne);
  int status = 0;
  const std::string text = Disassembled(Write(font, kPSFormatPfb), &status);
  if (text.empty()) GTEST_SKIP() << "t1disasm is not installed";
  EXPECT_EQ(status, 0);
  // asb 200, adx 0 + 200 − 50, ady 800, the standard codes of A and B.
  EXPECT_EQ(GlyphProgram(text, "C"), "50 600 hsbw 200 150 800 65 66 seac endchar");
  // A scaled accent is drawn as outlines: the base's rectangle and the accent's.
  const std::string scaled = GlyphProgram(text, "D");
  EXPECT_EQ(scaled.find("seac"), std::string::npos) << scaled;
  EXPECT_NE(scaled.find("-700 vlineto"), std::string::npos) << scaled;
  EXPECT_NE(scaled.find("200 hlineto"), std::string::npos) << scaled;
}

// FontWrite writes the options' program to a stream: the PFB of the Type 1 writer for 0x81,
// a Type 3 font with bit 15.
TEST_F(PSFontGeneratorTest, FontWriteMessageWritesTheProgramOfTheOptions) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  for (const uint32_t options : {0x81u, 0x8100u}) {
    const auto memory = std::make_shared<HeapStream>();
    const ObjRef stream = Retain(NewStreamObject(kClassHeapStream, memory));
    uint32_t word = options;
    SendToClass(kClassPSFontGenerator, kMsgFontWrite, font, stream, &word);
    const std::string text(memory->Bytes().begin(), memory->Bytes().end());
    if (options == 0x81u) {
      EXPECT_EQ(Segments(std::vector<uint8_t>(text.begin(), text.end())).size(), 4u);
    } else {
      EXPECT_NE(text.find("/FontType 3 def"), std::string::npos);
      EXPECT_NE(text.find("/A<"), std::string::npos);
    }
    Release(stream);
  }
}

// Every URW base 35 font opened and written back by the program's writer: t1disasm decodes it
// and FreeType draws every glyph as the shipped font does.
TEST_F(PSFontGeneratorTest, UrwFontsWrittenBackKeepTheirOutlines) {
  using namespace fontlib::testing::urw;
  const std::vector<std::string> fonts = UrwFonts();
  if (fonts.empty()) GTEST_SKIP() << "the URW base 35 Type 1 fonts are not installed";
  FreeType freeType;
  size_t glyphs = 0;
  for (const std::string& name : fonts) {
    SCOPED_TRACE(name);
    const std::string source = std::string(kUrwFolder) + name + ".t1";
    const ObjRef document = NewDocument();
    ObjRef font = kNullObject;
    TryWithFrame([&] { font = fontio::FontOpen(document, File(source)); }, [](int16_t, int32_t) {});
    ASSERT_NE(font, kNullObject);
    const std::string written = scratch_.Path(name + ".pfb");
    GenerateType1FontFile(font, kPSFormatPfb, written);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(bytes::ReadWholeFile(written, &bytes));
    int status = 0;
    const std::string text = Disassembled(bytes, &status);
    if (!text.empty()) {
      EXPECT_EQ(status, 0);
    }

    FT_Face shipped = nullptr, ours = nullptr;
    ASSERT_EQ(FT_New_Face(freeType.library, source.c_str(), 0, &shipped), 0);
    ASSERT_EQ(FT_New_Face(freeType.library, written.c_str(), 0, &ours), 0);
    for (FT_Long g = 0; g < ours->num_glyphs; ++g) {
      char glyph_name[64] = {};
      FT_Get_Glyph_Name(ours, static_cast<FT_UInt>(g), glyph_name, sizeof glyph_name);
      const FT_UInt at = FT_Get_Name_Index(shipped, glyph_name);
      if (at == 0 && std::string(glyph_name) != ".notdef") {
        ADD_FAILURE() << glyph_name << " is not in the shipped font";
        continue;
      }
      EXPECT_EQ(fontlib::test::FreeTypeOutlineAt(ours, static_cast<FT_UInt>(g)),
                fontlib::test::FreeTypeOutlineAt(shipped, at))
          << glyph_name;
      ++glyphs;
    }
    FT_Done_Face(ours);
    FT_Done_Face(shipped);
    ReleaseOpened(font);
    Release(document);
  }
  RecordProperty("glyphs", static_cast<int>(glyphs));
  EXPECT_GT(glyphs, 5000u);
}

}  // namespace
}  // namespace generate
