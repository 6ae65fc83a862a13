// The program's metrics file: header lines in user units, character tokens, widths of the
// glyphs with data in character order, kerning pairs; and the import front end that tells a
// PFM file by its size field.
#include "app/fontio/metrics_file.h"

#include <gtest/gtest.h>

#include <string>

#include "app/fontio/pfm_read.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/app/fontio/pfm_file.h"

namespace fontio {
namespace {

class MetricsFile : public testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    // Internal units 125 per em, the user's 2048.
    PutReal(font_, kTagUserEm, 0, 2048 << 16);
    PutReal(font_, kTagAscent, 0, DoubleToFixed(1638 * 125.0 / 2048));
    PutReal(font_, kTagDescent, 0, DoubleToFixed(410 * 125.0 / 2048));
  }
  void TearDown() override {
    Release(font_);
    SetLineEndMode(0);
    FontIOTest::TearDown();
  }
  // A character with an outline and the width given in user units.
  void Glyph(int32_t number, int32_t width) {
    const ObjRef character = FontGetChar(font_, number, nullptr, true);
    const ObjRef path = ObjectNew(kClassCubicPath);
    PathMoveto(path, 0, 0);
    PathLineto(path, 0x10000, 0x10000);
    MListInsLast(CompPathList(TagObject(character, kTagPath)), path);
    PutReal(character, kTagWidth, 0, DoubleToFixed(width * 125.0 / 2048));
  }
  std::string Written(uint32_t flags) {
    HeapStream stream;
    SetLineEndMode(2);
    WriteMetricsFile(font_, stream, flags);
    const auto bytes = stream.Bytes();
    return std::string(bytes.begin(), bytes.end());
  }
  ObjRef font_ = kNullObject;
};

TEST_F(MetricsFile, HeaderWidthsAndPairsInUserUnits) {
  EXPECT_EQ(Written(0), "QlmMetricsFile\n2048 emsquare\n1638 ascent\n-410 descent\n");
  Glyph(65, 1024);
  Glyph('(', 500);
  Glyph('1', 600);
  Glyph(200, 700);
  FontGetChar(font_, 66, nullptr, true);  // no data: no line
  PutPair(TagObject(font_, kTagKernPairs), 65, '1', DoubleToFixed(-64 * 125.0 / 2048));
  EXPECT_EQ(Written(kMetricsWidths | kMetricsKerning),
            "QlmMetricsFile\n2048 emsquare\n1638 ascent\n-410 descent\n"
            "\n% Output character spacing\n(\\() 500 width\n(1) 600 width\nA 1024 width\n200 700 width\n"
            "\n% Output kerning pairs\nA (1) -64 kern\n");
}

TEST_F(MetricsFile, ImportTellsPfmBySizeAndPassesTextToTheAfmReader) {
  const auto pfm = testing::MakePfm(2, 65, {500}, {});
  const std::string pfmPath = scratch_.Path("font.pfm");
  quill::testing::WriteFileBytes(pfmPath, pfm);
  EXPECT_TRUE(ReadMetricsFile(font_, pfmPath, kMetricsWidths));
  EXPECT_EQ(FixedToDouble(TagReal(FontGetChar(font_, 65, nullptr, false), kTagWidth)), 62.5);

  const std::string tiny = scratch_.Path("tiny.met");
  quill::testing::WriteFileBytes(tiny, std::vector<uint8_t>(20, 'x'));
  EXPECT_FALSE(ReadMetricsFile(font_, tiny, kMetricsWidths));

  const std::string met = scratch_.Path("font.met");
  const std::string text = "QlmMetricsFile\n1000 emsquare\n66 300 width\n";
  quill::testing::WriteFileBytes(met, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_TRUE(ReadMetricsFile(font_, met, kMetricsWidths));
  EXPECT_EQ(FixedToDouble(TagReal(FontGetChar(font_, 66, nullptr, false), kTagWidth)), 37.5);

  // Neither PFM nor AFM: the TrueType metrics reader comes last and reads nothing from it.
  const std::string other = scratch_.Path("other.bin");
  quill::testing::WriteFileBytes(other, std::vector<uint8_t>(64, 7));
  int16_t code = 1;
  bool read = true;
  TryWithFrame([&] { read = ReadMetricsFile(font_, other, kMetricsWidths); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_FALSE(read);
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace fontio
