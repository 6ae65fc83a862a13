// AFM and metrics-file import: widths and pairs scaled to the font's em and placed by glyph
// name, lines that are not asked for or not known skipped, glyph names that look like
// keywords, the program's own metrics file with its em square, ascent and descent.
#include "app/fontio/afm_read.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/fontio/pfm_read.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace fontio {
namespace {

constexpr double kUnit = 1.0 / 65536;  // one step of a 16.16 value

// Reads metrics text into a small font that encodes A, B, C and Euro at 65, 66, 67 and 128. The
// font starts without characters, so a width can be found only after a read has created the
// character.
class AfmRead : public testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    const ObjRef vector = ObjectNew(kClassPSArray);
    for (auto [code, text] : std::vector<std::pair<int32_t, const char*>>{{65, "A"}, {66, "B"}, {67, "C"}, {128, "Euro"}}) {
      const ObjRef name = MakeName(text);
      EncodingVectorPut(vector, code, name);
      Release(name);
    }
    EncodingVectorPut(vector, 255, kNullObject);
    PutObject(font_, kTagEncoding, kTagHandOver, vector);
    PutLong(font_, kTagMaxChars, 0, 256);
  }
  void TearDown() override {
    Release(font_);
    FontIOTest::TearDown();
  }
  // Writing leaves the stream positioned after the text, so it is set back to the start before
  // reading. The answer is whether the text was recognised as metrics; a failure raised by the
  // reader passes through to the caller.
  bool Read(const std::string& text, uint32_t flags) {
    HeapStream stream;
    int32_t count = static_cast<int32_t>(text.size());
    stream.Write(count, text.data());
    stream.SetPosition(0);
    return AFMRead(font_, &stream, flags);
  }
  // The last argument false asks for the character without creating it, so looking does not change
  // the font. The answer -1 means there is no such character, which keeps it apart from a width of
  // 0.
  double Width(int32_t code) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    return ch != kNullObject ? FixedToDouble(TagReal(ch, kTagWidth)) : -1;
  }
  double Pair(int32_t left, int32_t right) { return FixedToDouble(GetPair(TagObject(font_, kTagKernPairs), left, right)); }
  int32_t Pairs() { return DictGetCount(TagObject(font_, kTagKernPairs)); }
  ObjRef font_ = kNullObject;
};

// Several lines are traps: a comment holding what looks like a metrics line, a glyph named like
// the keyword C, a glyph with code -1 and one the font does not encode. Of the three pairs the one
// with Zcaron must be dropped, leaving two.
constexpr const char* kAfm =
    "StartFontMetrics 2.0\n"
    "Comment made for the test C 99 ; WX 1 ;\n"
    "FontName Sample-Regular\n"
    "Ascender 800\n"
    "Descender -200\n"
    "StartCharMetrics 4\n"
    "C 65 ; WX 500 ; N A ; B 10 0 490 700 ;\n"
    "C 67 ; WX 722 ; N C ; B 20 -10 700 710 ;\n"
    "C -1 ; WX 250 ; N Euro ;\n"
    "C 90 ; WX 600 ; N Zcaron ;\n"
    "EndCharMetrics\n"
    "StartKernData\n"
    "StartKernPairs 3\n"
    "KPX A Zcaron -30\n"
    "KPX A C -40\n"
    "KP C A -20 0\n"
    "EndKernPairs\n"
    "EndKernData\n"
    "EndFontMetrics\n";

TEST_F(AfmRead, WidthsAndPairsLandAtTheCodesOfTheirGlyphs) {
  // The em is stored as a 16.16 value. AFM units are thousandths of the em, so the factor is 2.048
  // and the width 500 becomes 1024.
  PutReal(font_, kTagEm, 0, 2048 << 16);
  ASSERT_TRUE(Read(kAfm, kMetricsWidths | kMetricsKerning));
  EXPECT_EQ(Width(65), 1024);
  EXPECT_NEAR(Width(67), 722 * 2.048, kUnit);  // a glyph named like the keyword "C"
  EXPECT_EQ(Width(128), 250 * 2.048);  // code -1: placed by its name
  EXPECT_EQ(Width(90), -1);            // Zcaron is not in the font
  EXPECT_EQ(Width(99), -1);            // the comment line was skipped
  EXPECT_NEAR(Pair(65, 67), -40 * 2.048, kUnit);
  EXPECT_NEAR(Pair(67, 65), -20 * 2.048, kUnit);
  EXPECT_EQ(Pairs(), 2);
}

TEST_F(AfmRead, WhatIsNotAskedForIsSkipped) {
  ASSERT_TRUE(Read(kAfm, kMetricsKerning));
  // With kerning alone requested no character is created, so the width is still missing although
  // the text lists it.
  EXPECT_EQ(Width(65), -1);
  EXPECT_EQ(Pairs(), 2);
  ASSERT_TRUE(Read(std::string(kAfm), kMetricsWidths));
  // No em is set here, and the font's own em of 125 gives 500 * 125 / 1000 = 62.5.
  EXPECT_EQ(Width(65), 62.5);
  EXPECT_EQ(Pairs(), 2);  // unchanged
  EXPECT_FALSE(Read("just some text\nwith words\n", kMetricsWidths | kMetricsKerning));
}

TEST_F(AfmRead, AscentAndDescentWhenAsked) {
  ASSERT_TRUE(Read(kAfm, kMetricsAscentDescent | kMetricsWidths));
  EXPECT_EQ(FixedToDouble(TagReal(font_, kTagAscent)), 100);
  // The file says -200 and the font keeps the descent as a positive distance: 200 * 0.125 = 25.
  EXPECT_EQ(FixedToDouble(TagReal(font_, kTagDescent)), 25);
  // Starts at a value that is not the expected code, so a read that raises nothing fails the
  // check. Ascent and descent both zero must raise 13010.
  int16_t code = 1;
  TryWithFrame([&] { Read("StartFontMetrics 2.0\nAscender 0\nDescender 0\n", kMetricsAscentDescent); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 13010);
}

TEST_F(AfmRead, OwnMetricsFileWithItsEmSquare) {
  const std::string met =
      "QlmMetricsFile\n2048 emsquare\n1638 ascent\n-410 descent\n\n% Output character spacing\n"
      "A 1024 width\n(C) 512 width\n128 256 width\n\n% Output kerning pairs\nA (C) -100 kern\nB 2#101 akern\n";
  ASSERT_TRUE(Read(met, kMetricsWidths | kMetricsKerning | kMetricsAscentDescent));
  // The file's own em square sets the scale: 1024 * 125 / 2048 = 62.5.
  EXPECT_EQ(Width(65), 62.5);
  EXPECT_EQ(Width(67), 31.25);
  EXPECT_EQ(Width(128), 15.625);
  EXPECT_EQ(Pair(65, 67), -100 * 125.0 / 2048);
  EXPECT_EQ(Pair(66, 5), 1.0);
  EXPECT_NEAR(FixedToDouble(TagReal(font_, kTagAscent)), 1638 * 125.0 / 2048, 1.0 / 65536);
  EXPECT_NEAR(FixedToDouble(TagReal(font_, kTagDescent)), 410 * 125.0 / 2048, 1.0 / 65536);
  // A bad radix number ends the reading: not recognised, what came before stays.
  EXPECT_FALSE(Read("QlmMetricsFile\nB 300 width\n99#1 width\n", kMetricsWidths));
  // The width of B was read before the bad number and is kept. This text names no em square, so
  // the scale is 125 / 1000 again and not the 2048 of the file read before: 300 * 0.125 = 37.5.
  EXPECT_EQ(Width(66), 300 * 0.125);
}

}  // namespace
}  // namespace fontio
