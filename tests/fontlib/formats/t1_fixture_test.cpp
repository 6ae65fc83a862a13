// Small fonts assembled with t1asm at test time, as PFB and as PFA: a font with seac, flex,
// hint replacement, div and a glyph the interpreter rejects, and variants of it that pin
// the dictionary rules and the error codes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fontlib/font/encoding.h"
#include "fontlib/font/mm_design.h"
#include "tests/fontlib/formats/t1_assembled.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

const GLYPH* Named(const FONT& font, const char* name) {
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    if (std::string(font.glyphs->data[i]->GetName()) == name) return font.glyphs->data[i];
  }
  return nullptr;
}

TEST(T1Fixture, TinyFontInBothForms) {
  ReadResult pfb = ReadType1(Assembled(TinySource(), "-b"));
  ReadResult pfa = ReadType1(Assembled(TinySource(), "-a"));
  ASSERT_EQ(pfb.result, 1);
  ASSERT_EQ(pfa.result, 1);
  EXPECT_EQ(FirstDifference(FontPicture(*pfa.font), FontPicture(*pfb.font)), "");
  const FONT& font = *pfb.font;
  const FONT_INFO& info = font.info;
  EXPECT_STREQ(info.fontName, "Tiny-Regular");
  EXPECT_STREQ(info.fullName, "Tiny Regular");
  EXPECT_STREQ(info.typographicFamily, "Tiny");
  EXPECT_STREQ(info.version, "001.002");
  // The notice is its own text (the vendor and year come from it); no /Copyright, no copyright.
  EXPECT_STREQ(info.notice, "Copyright 2026 Tiny Makers");
  EXPECT_EQ(info.copyright, nullptr);
  EXPECT_STREQ(info.manufacturer, "Tiny Makers");
  // FontBBox {-10 -250 900 880}: the top, and the depth below the baseline; the box stays in master 0.
  EXPECT_EQ(std::make_pair(info.ascent, info.descent), std::make_pair(int16_t{880}, int16_t{250}));
  EXPECT_EQ(font.masters.records[0].fontBBox.min.y, -250);
  EXPECT_EQ(info.sourcePath, nullptr);  // read from memory
  EXPECT_EQ(std::make_pair(info.versionMajor, info.versionMinor), std::make_pair(uint16_t{1}, uint16_t{2}));
  EXPECT_EQ(info.unitsPerEm, 1000);
  EXPECT_DOUBLE_EQ(info.slantAngle, 12.0);
  EXPECT_DOUBLE_EQ(info.italicAngle, -12.0);
  EXPECT_EQ(info.weightClass, 700);
  EXPECT_EQ(info.styleFlags, 33);  // bold and italic
  EXPECT_EQ(info.uniqueID, 4001234);
  EXPECT_EQ(std::make_pair(info.underlinePosition, info.underlineThickness), std::make_pair(int16_t{-120}, int16_t{60}));
  EXPECT_EQ(font.ttInfo.fsType, 8);  // 12 reduced to its strongest bit
  EXPECT_EQ(info.panose[0], 2);
  EXPECT_GE(info.year, 2026);
  EXPECT_GE(MacTimeToTime(font.ttInfo.created), 1767225600);  // created now, counted from 1904
  EXPECT_STREQ(font.encoding->NameAt(65), "A");
  EXPECT_STREQ(font.encoding->NameAt(194), "acute");
  EXPECT_STREQ(font.design->masters[0].name, "Untitled");

  const MASTER_INFO& master = font.masters.records[0];
  EXPECT_EQ(info.blueValuesCount, 4);
  EXPECT_EQ(std::vector<int32_t>(master.blueValues, master.blueValues + 4), (std::vector<int32_t>{-20, 0, 700, 720}));
  EXPECT_DOUBLE_EQ(master.blueScale, 0.039625);
  EXPECT_EQ(master.blueShift, 7);
  EXPECT_EQ(master.forceBold, 1);
  // StemSnapH [80 72 90] with StdHW 80: sorted, 80 taken out and put in front.
  std::vector<std::string> stems;
  for (int32_t i = 0; i < font.ttInfo.hStems.count; ++i) stems.emplace_back(font.ttInfo.hStems.data[i].name);
  for (int32_t i = 0; i < font.ttInfo.vStems.count; ++i) stems.emplace_back(font.ttInfo.vStems.data[i].name);
  EXPECT_EQ(stems, (std::vector<std::string>{"Y: 80", "Y: 72", "Y: 90", "X: 88"}));

  // "broken" divides by zero: rejected, and only it.
  EXPECT_EQ(font.glyphs->count, 5);
  EXPECT_EQ(Named(font, "broken"), nullptr);
  const GLYPH* aacute = Named(font, "Aacute");
  ASSERT_NE(aacute, nullptr);
  ASSERT_NE(aacute->components, nullptr);
  ASSERT_EQ(aacute->components->count, 2);
  EXPECT_EQ(aacute->components->data[0].glyph, 1);  // A at (0, 0)
  EXPECT_EQ(aacute->components->data[0].offsets[0].x, 0);
  EXPECT_EQ(aacute->components->data[1].glyph, 2);  // acute at (adx + sbx - asb, ady)
  EXPECT_EQ(aacute->components->data[1].offsets[0].x, 150 + 20 - 50);  // asb 50, adx 150, ady 100
  EXPECT_EQ(aacute->components->data[1].offsets[0].y, 100);
  EXPECT_EQ(aacute->nodeCount, 0);

  const GLYPH* flexed = Named(font, "flexed");
  ASSERT_NE(flexed, nullptr);
  EXPECT_EQ(OutlineText(*flexed, 0),
            "M 100 0\nC 130 10 150 20 170 20\nC 190 20 210 10 230 0\nL 230 100\nL 100 100\nL 104 100\n");
  const HintProgram& program = flexed->hints->program;
  ASSERT_EQ(program.count, 2);  // a group at node 4, then the stem of subroutine 4
  EXPECT_EQ(int{program.data[0].code}, 255);
  EXPECT_EQ(int32_t{program.data[0].value}, 4);
  EXPECT_NE(flexed->flags & kGlyphHasProgram, 0u);
}

TEST(T1Fixture, DictionaryRulesAndErrorCodes) {
  const std::string tiny = TinySource();
  struct Case {
    const char* what;
    std::string source;
    int result;
    uint16_t error;
  };
  const std::string fontInfoEnd = "/FSType 12 def\nend readonly def\n";
  const Case cases[] = {
      {"an encoding code past 255", Replaced(tiny, "dup 65 /A put", "dup 300 /A put"), 0, kT1EncodingCode},
      {"a boolean that is not one", Replaced(tiny, "/ForceBold true def", "/ForceBold maybe def"), 0, kT1BadBoolean},
      {"no design positions before the map", Replaced(tiny, fontInfoEnd, fontInfoEnd + "/BlendDesignMap [[[0 0][1000 1]]] def\n"), 0,
       kT1DesignMapEarly},
      {"a design map that is no array", Replaced(tiny, fontInfoEnd, fontInfoEnd + "/BlendAxisTypes /Weight def\n"), 0, kT1NotAnArray},
      {"blended values for three masters in a one-master font",
       Replaced(tiny, "/BlueValues [700 720 -20 0] def", "/Blend 3 dict dup begin\n/BlueValues [[700 701 702][720 721 722]] def"), 0,
       kT1MasterMismatch},
  };
  for (const Case& c : cases) {
    ReadResult read = ReadType1(Assembled(c.source, "-b"));
    EXPECT_EQ(read.result, c.result) << c.what;
    EXPECT_EQ(read.error, c.error) << c.what;
    EXPECT_NE(read.font, nullptr) << c.what;  // the FONT is kept
  }
  // Reals the file spells "nan" or "inf" never reach an integer conversion.
  ReadResult odd = ReadType1(Assembled(Replaced(Replaced(tiny, "[0.001 0 0.000212557 0.001 0 0]", "[inf 0 nan nan 0 0]"),
                                                "/ItalicAngle -12 def", "/ItalicAngle nan def"), "-b"));
  EXPECT_EQ(odd.result, 1);
  ASSERT_NE(odd.font, nullptr);
  EXPECT_EQ(odd.font->info.unitsPerEm, 1000);
  EXPECT_EQ(odd.font->glyphs->count, 5);
  // Design positions that are not integers end the import without a FONT.
  ReadResult half = ReadType1(Assembled(
      Replaced(tiny, fontInfoEnd, fontInfoEnd + "/BlendDesignPositions [[0 0][1 0][0 0.5][1 1]] def\n"), "-b"));
  EXPECT_EQ(half.result, 0);
  EXPECT_EQ(half.error, kT1DesignPosition);
  EXPECT_EQ(half.font, nullptr);
  // Input without a single token: no FONT either.
  ReadResult empty = ReadType1(std::vector<uint8_t>(100, ' '));
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.font, nullptr);
}

TEST(T1Fixture, FirstOnlyKeysAndShortDictionaries) {
  const std::string tiny = TinySource();
  // A second FontInfo: later FontName, Notice and ItalicAngle are ignored.
  std::string second = Replaced(tiny, "/FontName /Tiny-Regular def",
                                "/FontInfo 2 dict dup begin end readonly def\n/FontName /Tiny-Regular def\n/ItalicAngle -30 def");
  second = Replaced(second, "/FontInfo 10 dict dup begin\n/version (001.002) readonly def\n/Notice (Copyright 2026 Tiny Makers) readonly def",
                    "/FontInfo 10 dict dup begin\n/version (001.002) readonly def");
  second = Replaced(second, "/FontName /Tiny-Regular def", "/FontName /Tiny-Regular def\n/Notice (Later) readonly def");
  ReadResult read = ReadType1(Assembled(second, "-b"));
  ASSERT_NE(read.font, nullptr);
  EXPECT_EQ(read.font->info.fontName, nullptr);
  EXPECT_EQ(read.font->info.notice, nullptr);
  EXPECT_DOUBLE_EQ(read.font->info.italicAngle, -12.0);

  // Announced with 9 entries, holding 6 before "end": every glyph is read, the import ends well.
  ReadResult shortDict = ReadType1(Assembled(Replaced(tiny, "/CharStrings 6 dict", "/CharStrings 9 dict"), "-b"));
  EXPECT_EQ(shortDict.result, 1);
  ASSERT_NE(shortDict.font, nullptr);
  EXPECT_EQ(shortDict.font->glyphs->count, 5);

  // A charstring of lenIV + 1 bytes makes no glyph; the next takes its index.
  ReadResult tinyGlyph = ReadType1(Assembled(Replaced(tiny, "/.notdef {\n\t0 500 hsbw\n\tendchar\n\t} ND", "/.notdef {\n\tendchar\n\t} ND"), "-b"));
  ASSERT_NE(tinyGlyph.font, nullptr);
  EXPECT_EQ(tinyGlyph.font->glyphs->count, 4);
  EXPECT_STREQ(tinyGlyph.font->glyphs->data[0]->GetName(), "A");
  ASSERT_NE(Named(*tinyGlyph.font, "Aacute"), nullptr);
  EXPECT_EQ(Named(*tinyGlyph.font, "Aacute")->components->data[0].glyph, 0);

  // A wide font matrix scales the outlines horizontally.
  ReadResult wide = ReadType1(Assembled(Replaced(tiny, "[0.001 0 0.000212557 0.001 0 0]", "[0.0012 0 0 0.001 0 0]"), "-b"));
  ASSERT_NE(wide.font, nullptr);
  EXPECT_EQ(OutlineText(*Named(*wide.font, "A"), 0), "M 24 0\nL 384 700\nL 744 0\n");
  EXPECT_DOUBLE_EQ(wide.font->info.slantAngle, 0.0);
}

// With ParaTypeSeac the seac codes are glyph numbers, and the parts are placed by the side
// bearings of the accented glyph, its base and its accent. A glyph the interpreter rejects
// after its seac leaves nothing to the glyph that takes its number next.
TEST(T1Fixture, ParaTypeSeacPlacesThePartsBySideBearings) {
  std::string source = Replaced(TinySource(), "/FSType 12 def\n", "/ParaTypeSeac true def\n/FSType 12 def\n");
  source = Replaced(source, "/CharStrings 6 dict", "/CharStrings 7 dict");
  source = Replaced(source, "\t20 600 hsbw\n\t50 150 100 65 194 seac", "\t30 600 hsbw\n\t50 -40 100 1 2 seac");
  source = Replaced(source, "\t1 0 div\n\tendchar\n\t} ND\n",
                    "\t50 150 100 1 2 seac\n\t1 0 div\n\tendchar\n\t} ND\n/plain {\n\t0 500 hsbw\n\tendchar\n\t} ND\n");
  ReadResult read = ReadType1(Assembled(source, "-b"));
  ASSERT_NE(read.font, nullptr);
  const GLYPH* aacute = Named(*read.font, "Aacute");
  ASSERT_NE(aacute, nullptr);
  ASSERT_NE(aacute->components, nullptr);
  ASSERT_EQ(aacute->components->count, 2);
  // The shift: sbx 30 - the base's sbx 20 - the negative adx -40.
  EXPECT_EQ(aacute->components->data[0].glyph, 1);
  EXPECT_EQ(aacute->components->data[0].offsets[0].x, 50);
  // The accent: shift 50 + adx -40 + the base's sbx 20 - the accent's sbx 50, at ady.
  EXPECT_EQ(aacute->components->data[1].glyph, 2);
  EXPECT_EQ(aacute->components->data[1].offsets[0].x, -20);
  EXPECT_EQ(aacute->components->data[1].offsets[0].y, 100);
  const GLYPH* plain = Named(*read.font, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->components == nullptr ? 0 : plain->components->count, 0);
  EXPECT_EQ(Named(*read.font, "broken"), nullptr);
}

TEST(T1Fixture, ProgressAnnouncesTheSizeAndCanCancel) {
  std::vector<uint8_t> bytes = Assembled(TinySource(), "-a");
  T1_PARSER parser(bytes);
  FONT* font = nullptr;
  std::vector<std::pair<int32_t, int64_t>> calls;
  int result = Type1Reader::ImportFont(&parser, &font, [&](int32_t what, intptr_t value) {
    if (what == 2) {
      const int32_t* pair = reinterpret_cast<const int32_t*>(value);
      calls.emplace_back(what, int64_t{pair[0]} * 1000000 + pair[1]);
      return 0;
    }
    calls.emplace_back(what, value);
    return value >= 2048 ? 1 : 0;
  });
  std::unique_ptr<FONT> owned(font);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(2, static_cast<int64_t>(bytes.size())));  // {0, size}
  EXPECT_EQ(calls[1], std::make_pair(1, int64_t{0}));
  EXPECT_EQ(calls.back().first, 1);
  EXPECT_GE(calls.back().second, 2048);
  EXPECT_LT(calls.back().second, 2048 + 8);  // checked every 1,024 bytes, hexadecimal or not
  EXPECT_LE(parser.Position(), static_cast<uint64_t>(calls.back().second) + 8);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(parser.error, kT1Cancelled);
  EXPECT_NE(font, nullptr);  // the FONT is kept
}

TEST(T1Fixture, TwoMasterBlend) {
  const std::string source = TwoMasterSource();
  ReadResult read = ReadType1(Assembled(source, "-b"));
  ASSERT_EQ(read.result, 1) << read.error;
  const FONT& font = *read.font;
  EXPECT_EQ(font.design->masterCount, 2);
  EXPECT_EQ(font.design->axisCount, 1);
  EXPECT_STREQ(font.design->axes[0]->name, "Weight");
  EXPECT_EQ(font.design->mapCounts[0], 2);
  EXPECT_DOUBLE_EQ(font.design->designMaps[0][1].design, 900.0);
  EXPECT_STREQ(font.design->masters[1].name, "Wt1 ");
  EXPECT_DOUBLE_EQ(font.info.weights.x[1], 0.75);
  const MASTER_INFO* r = font.masters.records;
  EXPECT_EQ(font.info.blueValuesCount, 4);
  EXPECT_EQ(std::vector<int32_t>(r[0].blueValues, r[0].blueValues + 4), (std::vector<int32_t>{-20, 0, 650, 670}));
  EXPECT_EQ(std::vector<int32_t>(r[1].blueValues, r[1].blueValues + 4), (std::vector<int32_t>{-22, 0, 660, 682}));
  EXPECT_EQ(std::make_pair(r[0].stdHW, r[1].stdHW), std::make_pair(80, 90));
  EXPECT_EQ(std::make_pair(r[0].forceBold, r[1].forceBold), std::make_pair(1, 0));
  const GLYPH* a = Named(font, "A");
  ASSERT_NE(a, nullptr) << FontPicture(font);
  ASSERT_EQ(a->masters, 2);
  EXPECT_EQ(std::make_pair(a->advances[0].x, a->advances[1].x), std::make_pair(int16_t{600}, int16_t{650}));
  EXPECT_EQ(OutlineText(*a, 1), "M 22 0\nL 322 700\nL 622 0\n");
}

}  // namespace
}  // namespace fontlib::test
