// The application's BDF files of a document's strikes: the template lines with the name as a
// token, the box and rows of each character's ink, the scalable width in thousandths of the
// em, the encodings by name, and the copyright kept inside its quotes.
#include "generate/bdf_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/bitmaps/bitmap_object.h"
#include "model/document/font_document.h"
#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

class BDFGeneratorTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    document_ = NewDocument();
    font_ = TagObject(document_, kTagFont);
    PutObject(font_, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
    PutLong(font_, kTagEm, 0, 1000);
    PutObject(font_, kTagName, kTagHandOver, NewMString(kClassMString, "my font-2"));
    PutObject(font_, kTagNotice, kTagHandOver, NewMString(kClassMString, "Say \"hi\"\nto all"));
    strike_ = QlmDocGetBMFont(document_, kTagBitmapFonts, 12, true, kBMFontExact);
  }
  void TearDown() override {
    Release(document_);
    GenerateTest::TearDown();
  }
  // A strike character inked over columns l..r and rows b..t.
  void Block(int32_t code, int l, int b, int r, int t, int width) {
    const ObjRef ch = FontGetChar(strike_, code, nullptr, true);
    const bitmaps::GlyphRect box{U(l), U(b), U(r), U(t)};
    bitmaps::MonoBitmap p(&box);
    p.FillRect(box, bitmaps::kModeSet);
    const ObjRef bits = bitmaps::NewBitmapObject(kClassQKBitmap, nullptr);
    bitmaps::StorePixels(bits, p);
    PutObject(ch, kTagBits, kTagHandOver, bits);
    PutReal(ch, kTagWidth, 0, U(width));
  }
  ObjRef document_ = kNullObject, font_ = kNullObject, strike_ = kNullObject;
};

TEST_F(BDFGeneratorTest, AnEmptyStrikeWritesNoCharacters) {
  PutLong(strike_, kTagMaxAscent, 0, 9);
  PutLong(strike_, kTagMaxDescent, 0, 3);
  EXPECT_EQ(BDFStrikeText(font_, strike_),
            "STARTFONT 2.1\nFONT Myfont-2\nSIZE 12 75 75\nFONTBOUNDINGBOX 0 0 0 0\n"
            "STARTPROPERTIES 3\nFONT_ASCENT 9\nFONT_DESCENT 3\nCopyright \"Say \"\"hi\"\" to all\"\nENDPROPERTIES\n"
            "CHARS 0\nENDFONT\n");
}

TEST_F(BDFGeneratorTest, CharactersWriteTheirBoxesRowsAndWidths) {
  Glyph(font_, 'A', 600, 0, 0, 500, 700);
  Block('A', 0, 0, 7, 9, 7);   // 8 by 10 pixels
  Block('B', 1, -2, 9, -1, 9);  // 9 pixels wide, only in the strike
  const std::string text = BDFStrikeText(font_, strike_);
  EXPECT_NE(text.find("FONTBOUNDINGBOX 10 12 0 -2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CHARS 2\n"), std::string::npos);
  EXPECT_NE(text.find("STARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 7 0\nBBX 8 10 0 0\nBITMAP\n" +
                      [] {
                        std::string rows;
                        for (int i = 0; i < 10; ++i) rows += "ff\n";
                        return rows;
                      }() +
                      "ENDCHAR\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("STARTCHAR B\nENCODING 66\nSWIDTH 0 0\nDWIDTH 9 0\nBBX 9 2 1 -2\nBITMAP\nff80\nff80\nENDCHAR\n"),
            std::string::npos)
      << text;
}

TEST_F(BDFGeneratorTest, EncodingsFollowTheNames) {
  Block(5, 0, 0, 0, 0, 1);  // ".notdef" in the font's encoding: its own code
  const std::string text = BDFStrikeText(font_, strike_);
  EXPECT_NE(text.find("STARTCHAR .notdef\nENCODING 5\n"), std::string::npos) << text;
}

TEST_F(BDFGeneratorTest, OneFilePerSizeWithAStrikeAndNoneWhereItCannotBeWritten) {
  Block('A', 0, 0, 3, 3, 5);
  const std::string folder = ::testing::TempDir() + "bdf_generator";
  std::filesystem::create_directories(folder);
  const std::vector<std::string> written = BDFGenerateFont(font_, {12, 14}, folder);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(std::filesystem::path(written[0]).filename().string(), "Myfont-2.12");
  EXPECT_EQ(std::filesystem::file_size(written[0]), BDFStrikeText(font_, strike_).size());
  int16_t code = 0;
  EXPECT_FALSE(TryWithFrame([&] { BDFGenerateFont(font_, {12}, folder + "/missing"); },
                            [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, kErrShortWrite);
  EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace generate
