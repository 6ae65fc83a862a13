// Bitmap strikes imported from Windows raster font files: a file our writer made comes back as
// the same strikes (each glyph one undo step), into the template layer scaled to the em, and a
// damaged file or a font of another version is refused whole, naming the file.
#include "generate/fon_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/fon_writer.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/document/font_document.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;
using Ink = std::set<std::pair<int, int>>;

Ink InkOf(ObjRef bitmap) {
  Ink ink;
  if (bitmap == kNullObject) return ink;
  const bitmaps::MonoBitmap p = bitmaps::LoadPixels(bitmap);
  for (int r = 0; r < p.Rows(); ++r) {
    for (int c = 0; c < p.Columns(); ++c) {
      if (p.At(p.LeftPixel() + c, p.TopPixel() - r)) ink.insert({p.LeftPixel() + c, p.TopPixel() - r});
    }
  }
  return ink;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b.at(at) = uint8_t(v);
  b.at(at + 1) = uint8_t(v >> 8);
}

class FonImportTest : public testing::CommandStackTest {
 protected:
  void SetUp() override {
    CommandStackTest::SetUp();
    source_ = MakeDocument();
    // Strikes of 12 and 16 pixels with hand-set glyphs.
    for (int size : {12, 16}) {
      const ObjRef strike = QlmDocGetBMFont(source_, kTagBitmapFonts, size, true, kBMFontExact);
      SetGlyph(strike, 'A', {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 0}}, 6);
      SetGlyph(strike, 'B', {{3, -2}, {10, 5}}, 12);  // starts right of the origin, reaches column 10
      SetGlyph(strike, 'C', {}, 4);
      bitmaps::RecomputeStrikeExtents(strike, kNullObject);
    }
    path_ = ::testing::TempDir() + "import_test.fon";
    bytes_ = bitmaps::FonFileBytes(source_, {12, 16}, "import_test");
    Save(bytes_);
    target_ = MakeDocument();
  }
  void TearDown() override {
    Release(source_);
    Release(target_);
    std::remove(path_.c_str());
    CommandStackTest::TearDown();
  }
  ObjRef MakeDocument() {
    const ObjRef document = NewDocument();
    const ObjRef font = TagObject(document, kTagFont);
    PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
    PutObject(font, kTagFamilyName, kTagHandOver, NewMString(kClassMString, "Pix"));
    return document;
  }
  static void SetGlyph(ObjRef strike, int32_t code, const Ink& ink, int width) {
    const ObjRef ch = FontGetChar(strike, code, nullptr, true);
    bitmaps::MonoBitmap p;
    for (auto [x, y] : ink) {
      p.ExtendToInclude(U(x), U(y), U(x), U(y));
      p.Pixel(U(x), U(y), bitmaps::kModeSet);
    }
    const ObjRef bits = bitmaps::NewBitmapObject(kClassQKBitmap, nullptr);
    bitmaps::StorePixels(bits, p);
    PutObject(ch, kTagBits, kTagHandOver, bits);
    PutReal(ch, kTagWidth, 0, U(width));
  }
  void Save(const std::vector<uint8_t>& bytes) {
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static ObjRef Char(ObjRef document, int size, int32_t code) {
    const ObjRef strike = QlmDocGetBMFont(document, kTagBitmapFonts, size, false, kBMFontExact);
    return strike != kNullObject ? FontGetChar(strike, code, nullptr, false) : kNullObject;
  }
  // The failure's code (0 when the import went through) and the alert reporting it.
  int16_t Import(int flags, std::string* alert = nullptr) {
    int16_t code = 0;
    int32_t extra = 0;
    const bool done = TryWithFrame([&] { ImportBitmapsFromFon(path_, target_, flags); },
                                   [&](int16_t c, int32_t e) { code = c, extra = e; });
    if (!done && alert != nullptr) {
      SetAlertPresenter([&](const AlertRequest& r) {
        *alert = r.message + " " + r.explanation;
        return 1;
      });
      ReportFailure(code, extra);
      SetAlertPresenter(nullptr);
    }
    return done ? 0 : code;
  }
  // A file of the 12-pixel strike alone: imported without the Choose Font dialog.
  void UseOneStrike() {
    bytes_ = bitmaps::FonFileBytes(source_, {12}, "import_test");
    Save(bytes_);
  }
  size_t FontResourceAt() const { return size_t(bytes_[222] | bytes_[223] << 8) * 16; }

  ObjRef source_ = kNullObject, target_ = kNullObject;
  std::string path_;
  std::vector<uint8_t> bytes_;
};

TEST_F(FonImportTest, WrittenStrikesComeBackEqualOneUndoStepPerGlyph) {
  ASSERT_TRUE(ImportBitmapsFromFile(target_, path_));
  for (int size : {12, 16}) {
    for (int32_t code : {'A', 'B', 'C'}) {
      const ObjRef was = Char(source_, size, code), now = Char(target_, size, code);
      ASSERT_NE(now, kNullObject) << size << char(code);
      EXPECT_EQ(InkOf(TagObject(now, kTagBits)), InkOf(TagObject(was, kTagBits))) << size << char(code);
      EXPECT_EQ(TagReal(now, kTagWidth), TagReal(was, kTagWidth)) << size << char(code);
    }
    const ObjRef strike = QlmDocGetBMFont(target_, kTagBitmapFonts, size, false, kBMFontExact);
    const ObjRef original = QlmDocGetBMFont(source_, kTagBitmapFonts, size, false, kBMFontExact);
    EXPECT_EQ(TagLong(strike, kTagAscent), TagLong(original, kTagMaxAscent));
    EXPECT_EQ(TagLong(strike, kTagMaxDescent), TagLong(original, kTagMaxDescent));
  }
  // The last glyph imported (code 255 of the 16-pixel strike) is undone alone.
  const ObjRef last = Char(target_, 16, 255);
  ASSERT_NE(TagObjectIfKnown(last, kTagBits), kNullObject);
  const ObjRef imported = TagObject(last, kTagBits);
  app::undo::DMCmdUndoIt(QlmDocDM(target_));
  EXPECT_NE(TagObjectIfKnown(last, kTagBits), imported);
  EXPECT_EQ(InkOf(TagObject(Char(target_, 16, 'A'), kTagBits)), InkOf(TagObject(Char(source_, 16, 'A'), kTagBits)));
}

TEST_F(FonImportTest, OverwriteAndTheTemplateLayer) {
  UseOneStrike();
  // Without overwriting a glyph that already has pixels keeps them.
  const ObjRef strike = QlmDocGetBMFont(target_, kTagBitmapFonts, 12, true, kBMFontExact);
  SetGlyph(strike, 'A', {{7, 7}}, 9);
  ASSERT_EQ(Import(kFonIntoStrikes | kFonIntoTemplate), 0);
  EXPECT_EQ(InkOf(TagObject(Char(target_, 12, 'A'), kTagBits)), (Ink{{7, 7}}));
  EXPECT_EQ(InkOf(TagObject(Char(target_, 12, 'B'), kTagBits)), InkOf(TagObject(Char(source_, 12, 'B'), kTagBits)));
  // The template layer holds the glyph's image, scaled from the pixel height to the em.
  const ObjRef background = TagObject(target_, kTagBackground);
  const ObjRef font = TagObject(target_, kTagFont);
  const ObjRef templ = static_cast<ObjRef>(Send(background, kMsgBGGetChar, int32_t('A'), font));
  const ObjRef images = TagObject(templ, kTagBits);
  ASSERT_EQ(MListSize(images), 1);
  const XformRecord t = bitmaps::BitmapTransform(MListAt(images, 0));
  FixedPoint one{};
  XformVector(t, U(1), 0, one);
  const int32_t height = TagLong(QlmDocGetBMFont(target_, kTagBitmapFonts, 12, false, kBMFontExact), kTagAscent) +
                         TagLong(QlmDocGetBMFont(target_, kTagBitmapFonts, 12, false, kBMFontExact), kTagDescent);
  EXPECT_NEAR(one.x / 65536.0, double(TagLong(font, kTagEm)) / height, 0.01);
  // Importing again without overwriting adds images beside them; overwriting starts afresh.
  ASSERT_EQ(Import(kFonIntoTemplate), 0);
  EXPECT_EQ(MListSize(TagObject(templ, kTagBits)), 2);
  ASSERT_EQ(Import(kFonIntoTemplate | kFonOverwrite), 0);
  EXPECT_EQ(MListSize(TagObject(templ, kTagBits)), 1);
}

TEST_F(FonImportTest, DamagedFilesAreRefusedWholeNamingTheFile) {
  UseOneStrike();
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&, size_t font)> apply;
  };
  const Damage damages[] = {
      {"not a Windows font file", [](auto& b, size_t) { b[0] = 'X'; }},
      {"resource table beyond the end", [](auto& b, size_t) { Put16(b, 128 + 0x24, 0xFF00); }},
      {"a FONT resource beyond the end", [](auto& b, size_t) { Put16(b, 222, 0xFFF0); }},
      {"a font of version 3.0", [](auto& b, size_t font) { Put16(b, font, 0x300); }},
      {"a reversed character range", [](auto& b, size_t font) { b[font + 95] = 200, b[font + 96] = 100; }},
      {"a character image outside its font", [](auto& b, size_t font) { Put16(b, font + 118 + 2, 0xFFF0); }},
      {"a character width reaching outside its font", [](auto& b, size_t font) { Put16(b, font + 118, 0x7F00); }},
      {"a face name outside its font", [](auto& b, size_t font) { Put16(b, font + 105, 0xFFF0); }},
      {"a pixel height beyond 16.16 coordinates", [](auto& b, size_t font) { Put16(b, font + 74, 0xFFDE); }},
      {"a file cut short", [](auto& b, size_t) { b.resize(b.size() / 2); }},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> damaged = bytes_;
    d.apply(damaged, FontResourceAt());
    Save(damaged);
    std::string alert;
    EXPECT_EQ(Import(kFonIntoStrikes | kFonIntoTemplate | kFonOverwrite, &alert), kErrNoFonFonts) << d.what;
    EXPECT_NE(alert.find("\"import_test.fon\" cannot be imported"), std::string::npos) << d.what << ": " << alert;
    EXPECT_EQ(MListSize(TagObject(target_, kTagBitmapFonts)), 0) << d.what;
    EXPECT_FALSE(ImportBitmapsFromFile(target_, path_)) << d.what;
  }
}

}  // namespace
}  // namespace generate
