#include "app/bitmaps/glyph_preview_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/bitmaps/glyph_preview_raster.h"
#include "model/bitmaps/path_contours.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;


// A filled square of `side` units standing on the baseline at x = 0, in a 1000-unit em.
PreviewGlyph Square(double side, double advance) {
  PreviewGlyph g;
  ScanContour c;
  c.start = {0, 0};
  for (auto [x, y] : {std::pair{side, 0.0}, {side, side}, {0.0, side}}) c.segments.push_back({false, {}, {}, {F(x), F(y)}});
  g.contours = {c};
  g.box = {0, 0, F(side), F(side)};
  g.width = F(advance);
  g.vertical_extent = F(1000);
  g.ascent = F(800);
  g.descent = F(200);
  return g;
}

// Columns and rows holding a pixel darker than mid-grey, from a preview block.
struct Ink {
  int left = 1000, right = -1, top = 1000, bottom = -1;  // top and bottom from the top row
};
Ink InkOf(const std::vector<uint32_t>& block) {
  Ink ink;
  const int w = static_cast<int>(block[1]), h = static_cast<int>(block[2]);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      if ((block[3 + static_cast<size_t>(r) * w + c] & 0xFF) < 128) {
        const int from_top = h - 1 - r;
        ink.left = std::min(ink.left, c), ink.right = std::max(ink.right, c);
        ink.top = std::min(ink.top, from_top), ink.bottom = std::max(ink.bottom, from_top);
      }
    }
  }
  return ink;
}

TEST(GlyphPreviewDrawing, PreviewsAreFortyFourByFortyTwoWithTheEmBetweenMargins) {
  PreviewCache cache;
  const PreviewStyle filled{};
  ASSERT_TRUE(MakeGlyphPreview(cache, 7, Square(800, 1000), filled));
  const std::vector<uint32_t>* block = cache.Find(7);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ((*block)[0], 0u);
  EXPECT_EQ((*block)[1], 44u);
  EXPECT_EQ((*block)[2], 42u);
  // 29 pixels of em from row 6; a square as tall as the ascent covers rows 6 to 29.
  const Ink ink = InkOf(*block);
  EXPECT_NEAR(ink.top, 6, 1);
  EXPECT_NEAR(ink.bottom, 29, 1);
}

TEST(GlyphPreviewDrawing, NarrowGlyphsAreCentredAndWideOnesStartAtTheLeft) {
  PreviewCache cache;
  ASSERT_TRUE(MakeGlyphPreview(cache, 1, Square(200, 300), PreviewStyle{}));
  const Ink narrow = InkOf(*cache.Find(1));
  EXPECT_NEAR((narrow.left + narrow.right) / 2.0, 21.5, 1.0);
  ASSERT_TRUE(MakeGlyphPreview(cache, 2, Square(2000, 2000), PreviewStyle{}));
  EXPECT_EQ(InkOf(*cache.Find(2)).left, 0);
}

TEST(GlyphPreviewDrawing, NoFillNoStrokeIsWhite) {
  PreviewCache cache;
  PreviewStyle none;
  none.fill_mode = 2;
  ASSERT_TRUE(MakeGlyphPreview(cache, 3, Square(500, 500), none));
  EXPECT_EQ(InkOf(*cache.Find(3)).right, -1);
  EXPECT_EQ(cache.Size(), 1u);
}

TEST(GlyphPreviewDrawing, APreviewOfACharacterIsKeptForTheDisplayCharacterAndClearsItsOutOfDateBit) {
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  PutReal(font, kTagEm, 0, F(1000));
  PutReal(font, kTagAscent, 0, F(800));
  PutReal(font, kTagDescent, 0, F(200));
  const ObjRef outline = FontGetChar(font, 65, nullptr, true), display = FontGetChar(font, 66, nullptr, true);
  PutReal(outline, kTagWidth, 0, F(1000));
  const ObjRef square = ObjectNew(kClassCubicPath);
  PathMoveto(square, 0, 0);
  PathLineto(square, 0, F(800));
  PathLineto(square, F(800), F(800));
  PathLineto(square, F(800), 0);
  PathClose(square);
  MListInsLast(CompPathList(TagObject(outline, kTagPath)), square);
  PutLong(display, kTagFlags, 0, 8 | kPreviewOutOfDate);

  ASSERT_TRUE(MakeGlyphPreview(display, outline));
  EXPECT_EQ(TagLong(display, kTagFlags), 8);
  const std::vector<uint32_t>* block = CurrentPreviewCache().Find(display);
  ASSERT_NE(block, nullptr);
  const Ink ink = InkOf(*block);
  EXPECT_NEAR(ink.top, 6, 1);  // as tall as the ascent, from the top margin
  EXPECT_NEAR(ink.bottom, 29, 1);

  // A style that neither fills nor strokes: a white preview, kept all the same.
  PutObject(outline, kTagStyle, kTagHandOver, NewQlmStyle(kClassQlmStyle, kStyleNoFill, 0, false, 0, 0, 0, 0));
  PutLong(display, kTagFlags, 0, kPreviewOutOfDate);
  ASSERT_TRUE(MakeGlyphPreview(display, outline));
  EXPECT_EQ(TagLong(display, kTagFlags), 0);
  EXPECT_EQ(InkOf(*CurrentPreviewCache().Find(display)).right, -1);
  EXPECT_EQ(CurrentPreviewCache().Size(), 1u);
  ResetPreviewCache();
  Release(font);
}

// Two squares turned the same way, the second over the first's top right quarter.
PreviewGlyph OverlappingSquares() {
  PreviewGlyph g = Square(600, 1000);
  ScanContour c;
  c.start = {F(300), F(300)};
  for (auto [x, y] : {std::pair{900.0, 300.0}, {900.0, 900.0}, {300.0, 900.0}}) c.segments.push_back({false, {}, {}, {F(x), F(y)}});
  g.contours.push_back(c);
  g.box = {0, 0, F(900), F(900)};
  return g;
}

// The preview's gray at (x, y), y from the top row.
int GrayAt(const std::vector<uint32_t>& block, int x, int y) {
  return static_cast<int>(block[3 + static_cast<size_t>(block[2] - 1 - y) * block[1] + x] & 0xFF);
}

// The fill rule and gray of the style: the overlap of the squares (pixel 21, 16) is filled by
// winding and left white by even-odd; the first square alone (12, 24) is filled either way, in
// the style's gray laid over white; a stroked style draws the outline only.
TEST(GlyphPreviewDrawing, StylesFillByTheirRuleInTheirGray) {
  struct Case {
    const char* what;
    int fill_mode;
    double gray;
    bool stroke;
    int overlap, single, outside;  // expected grays
  };
  const Case cases[] = {
      {"winding, black", 0, 0.0, false, 0, 0, 255},
      {"even-odd, black", 1, 0.0, false, 255, 0, 255},
      {"winding, mid-grey", 0, 0.5, false, 128, 128, 255},
      {"no fill, stroked", 2, 0.0, true, 255, 255, 255},
  };
  for (const Case& c : cases) {
    PreviewCache cache;
    PreviewStyle style;
    style.fill_mode = c.fill_mode;
    style.fill_gray = c.gray;
    style.stroke = c.stroke;
    style.stroke_width = 20;
    ASSERT_TRUE(MakeGlyphPreview(cache, 1, OverlappingSquares(), style)) << c.what;
    const std::vector<uint32_t>& block = *cache.Find(1);
    EXPECT_EQ(GrayAt(block, 21, 16), c.overlap) << c.what;
    EXPECT_EQ(GrayAt(block, 12, 24), c.single) << c.what;
    EXPECT_EQ(GrayAt(block, 2, 2), c.outside) << c.what;
    if (c.stroke) {
      EXPECT_LT(GrayAt(block, 21, 6 + 23), 128) << c.what << ": the outline's bottom edge";
    }
  }
}

// A path walked straight into the rasteriser gives the image its gathered contours give, to
// the byte: curves and lines, quadratics, several subpaths turning either way, one left open,
// filled by either rule and in a gray.
TEST(GlyphPreviewDrawing, APathRasterisedAsWalkedIsItsContoursImage) {
  struct Case {
    const char* what;
    ClassId cls;
    void (*draw)(ObjRef path);
  };
  const Case cases[] = {
      {"a closed cubic contour", kClassCubicPath,
       [](ObjRef p) {
         PathMoveto(p, F(50), 0);
         PathLineto(p, F(550), 0);
         PathCurveto(p, F(700), F(200), F(700), F(500), F(550), F(700));
         PathCurveto(p, F(300), F(760), F(100), F(600), F(50), 0);
         PathClose(p);
       }},
      {"two subpaths turning either way, the last left open", kClassCubicPath,
       [](ObjRef p) {
         PathMoveto(p, 0, 0);
         PathLineto(p, F(600), F(20));
         PathCurveto(p, F(640), F(400), F(500), F(700), F(20), F(680));
         PathClose(p);
         PathMoveto(p, F(200), F(200));
         PathCurveto(p, F(200), F(500), F(450), F(520), F(450), F(210));
         PathLineto(p, F(330), F(90));
       }},
      {"quadratics", kClassQuadPath,
       [](ObjRef p) {
         PathMoveto(p, F(40), F(10));
         PathQuadto(p, F(600), F(-40), F(560), F(400));
         PathQuadto(p, F(520), F(720), F(90), F(650));
         PathLineto(p, F(300), F(330));
         PathClose(p);
       }},
  };
  const PreviewStyle styles[] = {{}, {.fill_mode = 1}, {.fill_gray = 0.37}};
  for (const Case& c : cases) {
    const ObjRef path = ObjectNew(c.cls);
    c.draw(path);
    PreviewGlyph glyph;
    glyph.contours = ContoursOfPath(path, nullptr);
    glyph.box = {0, 0, F(700), F(760)};
    glyph.width = F(720);
    glyph.ascent = F(800);
    glyph.descent = F(200);
    for (const PreviewStyle& style : styles) {
      const std::vector<uint8_t> gathered = RasterPreviewGray(glyph, style);
      EXPECT_LT(*std::min_element(gathered.begin(), gathered.end()), 200)
          << c.what << ": something is drawn";
      EXPECT_EQ(RasterPathGray(path, glyph, style), gathered)
          << c.what << ", fill mode " << style.fill_mode;
    }
    SendFree(path);
  }
}

TEST(GlyphPreviewDrawing, MeasuringWithoutADeviceContext) {
  DrawInRect rect{0, 0, 101, 51};
  const DrawnSize size = DrawCharInRect(nullptr, Square(100, 500), PreviewStyle{}, rect);
  EXPECT_EQ(size.width, 25);   // 500 units at 50 / 1000
  EXPECT_EQ(size.height, 50);
}

}  // namespace
}  // namespace bitmaps
