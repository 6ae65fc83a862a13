// PFM import: widths and pairs scaled to the font's em, ANSI codes placed by glyph, other
// character sets kept as they are, pairs naming code 255 dropped, a cut file refused.
#include "app/fontio/pfm_read.h"

#include <gtest/gtest.h>

#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/io/stream.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/app/fontio/pfm_file.h"

namespace fontio {
namespace {

using testing::MakePfm;

// Each test gets its own empty outline font in font_, gives it an encoding and runs PFMRead on
// bytes built in memory, then looks at the results through Width and Pair.
class PfmRead : public testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  }
  void TearDown() override {
    // Balances the Retain in SetUp, and comes before the base fixture is torn down, the reverse of
    // the order there.
    Release(font_);
    FontIOTest::TearDown();
  }
  double Width(int32_t code) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    // -1 marks a code without a character, which a width of 0 could not be told from.
    return ch != kNullObject ? FixedToDouble(TagReal(ch, kTagWidth)) : -1;
  }
  double Pair(int32_t left, int32_t right) { return FixedToDouble(GetPair(TagObject(font_, kTagKernPairs), left, right)); }
  // The font's encoding: a dense vector with "A" and "B" at the codes given.
  void EncodeAB(int32_t a, int32_t b) {
    const ObjRef vector = ObjectNew(kClassPSArray);
    for (auto [code, text] : {std::pair{a, "A"}, std::pair{b, "B"}}) {
      const ObjRef name = MakeName(text);
      EncodingVectorPut(vector, code, name);
      Release(name);
    }
    // Written after the names, so a glyph given code 255 would lose its name here.
    EncodingVectorPut(vector, 255, kNullObject);
    // The vector is handed over to the font, so unlike the names it is not released here.
    PutObject(font_, kTagEncoding, kTagHandOver, vector);
    PutLong(font_, kTagMaxChars, 0, 256);
  }
  ObjRef font_ = kNullObject;
};

TEST_F(PfmRead, AnsiWidthsAndPairsGoToTheCodesOfTheirGlyphs) {
  EncodeAB(200, 201);
  const auto pfm = MakePfm(0, 65, {500, 600}, {{65, 66, -40}, {65, 90, -20}});
  ASSERT_TRUE(PFMRead(font_, pfm, kMetricsWidths | kMetricsKerning));
  // No em is set in this test, and values come out at an eighth: 500 gives 62.5, 600 gives 75 and
  // the pair's -40 gives -5.
  EXPECT_EQ(Width(200), 62.5);
  EXPECT_EQ(Width(201), 75);
  // The file's own code for "A" gets no character, since the encoding has that glyph at 200.
  EXPECT_EQ(Width(65), -1);
  EXPECT_EQ(Pair(200, 201), -5);
  // "Z" is not in the font: that pair is dropped.
  EXPECT_EQ(DictGetCount(TagObject(font_, kTagKernPairs)), 1);
}

TEST_F(PfmRead, OtherCharacterSetsKeepTheirCodesAndScaleByTheEm) {
  EncodeAB(65, 66);
  // The em is 16.16 fixed point. Widths are in thousandths of it: 500 * 2048 / 1000 = 1024.
  PutReal(font_, kTagEm, 0, 2048 << 16);
  const auto pfm = MakePfm(2, 65, {500, 250}, {{65, 66, -100}, {255, 65, -10}});
  ASSERT_TRUE(PFMRead(font_, pfm, kMetricsWidths | kMetricsKerning));
  EXPECT_EQ(Width(65), 1024);
  EXPECT_EQ(Width(66), 512);
  // -204.8 has no exact 16.16 value, so one unit of the last place is allowed.
  EXPECT_NEAR(Pair(65, 66), -204.8, 1.0 / 65536);
  EXPECT_EQ(DictGetCount(TagObject(font_, kTagKernPairs)), 1);
}

TEST_F(PfmRead, FlagsChooseWhatIsReadAndACutFileFails) {
  EncodeAB(65, 66);
  const auto pfm = MakePfm(2, 65, {500, 600}, {{65, 66, -40}});
  ASSERT_TRUE(PFMRead(font_, pfm, kMetricsKerning));
  // With the kerning flag alone no character is made for the widths.
  EXPECT_EQ(Width(65), -1);
  EXPECT_EQ(Pair(65, 66), -5);

  std::vector<uint8_t> cut(pfm.begin(), pfm.end() - 3);
  // Stays 1 unless the handler runs, so 1 means nothing was raised.
  int16_t code = 1;
  TryWithFrame([&] { PFMRead(font_, cut, kMetricsWidths | kMetricsKerning); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrShortRead);
  const std::vector<uint8_t> tiny(20, 0);
  // Reset, or the code left by the first failure would satisfy the next check.
  code = 1;
  TryWithFrame([&] { PFMRead(font_, tiny, kMetricsWidths); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrShortRead);
  // A null font is answered with false, not with a raised failure, so no frame is needed.
  EXPECT_FALSE(PFMRead(kNullObject, pfm, kMetricsWidths));
}

}  // namespace
}  // namespace fontio
