// Glyph pictures drawn by the renderer: a picture file of two rectangle glyphs at size 100 is
// read back by ImageMagick's PICT reader and must show exactly the two rectangles where the
// sample layout sets them (the second one below the baseline, kept by the descent below the
// last line); the clipboard road leaves the same pixels in a bitmap object; the PackBits rows
// unpack to what was packed.
#include "generate/glyph_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generate/pict_generator.h"
#include "generate/pict_picture.h"
#include "model/bitmaps/bitmap_object.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "tests/generate/generation_test_support.h"
#include "tests/support/run_program.h"

namespace generate {
namespace {

namespace fw = ui::framework;

// ImageMagick's own program (the one on PATH may be a stand-in).
constexpr const char* kImageMagick = "/usr/bin/convert";

// The inked pixels of a picture as rows of '#' and '.'.
using Pixels = std::vector<std::string>;

// Reads a PICT file with ImageMagick into rows of pixels; empty when it cannot.
Pixels ReadWithImageMagick(const std::string& path) {
  const quill::testing::ProgramResult r =
      quill::testing::RunProgram({kImageMagick, "pict:" + path, "-compress", "none", "pbm:-"});
  if (r.status != 0) return {};
  std::istringstream in(r.output);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  if (magic != "P1") return {};
  Pixels rows(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char bit = 0;
      in >> bit;
      if (bit == '1') rows[y][x] = '#';
    }
  }
  return rows;
}

Pixels PixelsOf(const bitmaps::MonoBitmap& image) {
  Pixels rows(image.Rows(), std::string(image.Columns(), '.'));
  for (int y = 0; y < image.Rows(); ++y) {
    for (int x = 0; x < image.Columns(); ++x) {
      if (image.Row(y)[x / 8] & (0x80 >> (x % 8))) rows[y][x] = '#';
    }
  }
  return rows;
}

// The two glyphs as the layout sets them, worked out by hand: em 1000, ascent 750, descent
// 250, size 100 (a tenth). The first baseline lies at 75 + 20 = 95 pixels below the top; the
// picture is 20 + 40 + 20 = 80 wide and 95 + 25 = 120 high. 'A' (advance 400, ink 100..300
// both ways) covers columns 30..49, rows 65..84; 'B' at x = 60 (advance 200, ink x 0..100,
// y -150..-50) covers columns 60..69, rows 100..109.
Pixels Expected() {
  Pixels rows(120, std::string(80, '.'));
  for (int y = 65; y <= 84; ++y) rows[y].replace(30, 20, 20, '#');
  for (int y = 100; y <= 109; ++y) rows[y].replace(60, 10, 10, '#');
  return rows;
}

class GlyphPictureTest : public testing::GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    InstallPICTGeneratorMethods();
    SetGlyphPictureRenderer(&RenderGlyphPicture);
    list_ = Retain(NewMList(kClassMList, 0));
    MListInsLast(list_, Glyph(font_, 'A', 400, 100, 100, 300, 300));
    MListInsLast(list_, Glyph(font_, 'B', 200, 0, -150, 100, -50));
  }
  void TearDown() override {
    SetGlyphPictureRenderer({});
    Release(list_);
    GenerationTest::TearDown();
  }
  fw::GraphicExportRequest Request(int16_t flags) {
    fw::GraphicExportRequest request;
    request.characters = list_;
    request.size = 100 << 16;
    request.flags = flags;
    return request;
  }
  ObjRef list_ = kNullObject;
};

TEST_F(GlyphPictureTest, APictureFileShowsTheGlyphsWhereTheLayoutSetsThem) {
  if (!std::filesystem::exists(kImageMagick)) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string path = output_ + "/glyphs.pict";
  fw::GraphicExportRequest request = Request(kPictWriteFile);
  request.file = NewMFile(path, nullptr);
  int16_t code = 0;
  TryWithFrame([&] { SendToClass(kClassPICTGenerator, kMsgGenerateFont, font_, &request); },
               [&](int16_t c, int32_t) { code = c; });
  ASSERT_EQ(code, 0);
  const Pixels read = ReadWithImageMagick(path);
  ASSERT_FALSE(read.empty()) << "ImageMagick could not read the picture";
  const Pixels expected = Expected();
  ASSERT_EQ(read.size(), expected.size());
  for (size_t y = 0; y < read.size(); ++y) EXPECT_EQ(read[y], expected[y]) << "row " << y;
}

TEST_F(GlyphPictureTest, TheClipboardGetsTheSamePixelsInABitmapObject) {
  fw::GraphicExportRequest request = Request(kPictClipboard);
  SendToClass(kClassPICTGenerator, kMsgFontWrite, font_, kNullObject, &request);
  const auto bitmap = static_cast<ObjRef>(request.result);
  ASSERT_NE(bitmap, kNullObject);
  ASSERT_TRUE(IsKindOf(bitmap, kClassQKBitmap));
  const Pixels got = PixelsOf(bitmaps::LoadPixels(bitmap));
  EXPECT_EQ(got, Expected());
  SendFree(bitmap);
}

// Pictures of every row form: unpacked rows (under 8 bytes), packed rows with a one-byte count
// and packed rows wider than 250 bytes with a two-byte count, read back by ImageMagick.
TEST_F(GlyphPictureTest, PicturesOfEveryRowWidthReadBackAsDrawn) {
  if (!std::filesystem::exists(kImageMagick)) GTEST_SKIP() << "ImageMagick is not installed";
  for (const int32_t width : {16, 80, 2100}) {
    SCOPED_TRACE(width);
    const int32_t height = 5;
    const int32_t rowBytes = 2 * ((width + 15) / 16);
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height, 0);
    Pixels drawn(height, std::string(width, '.'));
    // A diagonal, the right edge, and a long run in the last row.
    const auto ink = [&](int x, int y) {
      bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      drawn[y][x] = '#';
    };
    for (int y = 0; y < height; ++y) ink(y * 3, y), ink(width - 1, y);
    for (int x = width / 4; x < width / 2; ++x) ink(x, height - 1);
    const std::string path = output_ + "/rows.pict";
    const auto header = PictFileHeader();
    const std::vector<uint8_t> picture = PictOfBitmap(width, height, rowBytes, bits);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    out.write(reinterpret_cast<const char*>(picture.data()), picture.size());
    out.close();
    EXPECT_EQ(ReadWithImageMagick(path), drawn);
  }
}

// PackBits as the format's description decodes it: n >= 0 copies n + 1 bytes, n < 0 repeats
// the next byte 1 - n times.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < packed.size();) {
    const auto n = static_cast<int8_t>(packed[i++]);
    if (n >= 0) {
      out.insert(out.end(), packed.begin() + i, packed.begin() + i + n + 1);
      i += n + 1;
    } else {
      out.insert(out.end(), 1 - n, packed[i++]);
    }
  }
  return out;
}

TEST(PackBits, RowsUnpackToThemselvesAndRunsShrink) {
  std::vector<uint8_t> mixed;
  for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0 : i));
  const std::vector<std::vector<uint8_t>> rows = {
      {0},
      {1, 2},
      {5, 5},
      std::vector<uint8_t>(300, 0xFF),  // longer than one run
      mixed,                            // longer than one literal
      {1, 1, 2, 3, 3, 3, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size());
    EXPECT_EQ(Unpack(PackBitsRow(row)), row);
  }
  EXPECT_EQ(PackBitsRow(std::vector<uint8_t>(300, 0xFF)).size(), 6u) << "three runs of two bytes";
}

}  // namespace
}  // namespace generate
