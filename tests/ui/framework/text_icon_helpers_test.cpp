// The text, icon and bitmap helpers on a window canvas, the number texts, the generation
// scale and the start-up settings.
#include <gtest/gtest.h>

#include <string>

#include "canvas_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "ui/framework/canvas/generation_scale.h"
#include "ui/framework/canvas/icon_helpers.h"
#include "ui/framework/canvas/text_helpers.h"
#include "ui/framework/startup_settings.h"
#include "winapi/gdi.h"

namespace ui::framework::testing {
namespace {

using TextIconHelpers = CanvasTest;

TEST(NumberToText, RadixPrefixesSignsAndRefusedRadixes) {
  struct Case {
    int32_t value;
    int radix;
    const char* text;
  };
  const Case cases[] = {
      {255, 16, "$FF"}, {-8, 8, "-o10"}, {0, 10, "0"},     {5, 2, "101"},
      {35, 36, "Z"},    {7, 1, ""},      {7, 37, ""},      {INT32_MIN, 10, "-2147483648"},
      {-255, 16, "-$FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToText(c.value, c.radix), c.text) << c.value << " radix " << c.radix;
}

TEST(GenerationScale, HalvesRoundTowardZeroAndScalingKeepsTheFraction) {
  SetGenerationScaleFactor(kFixedOne);
  EXPECT_EQ(RoundByGenerationFactor(0x8000), 0);
  EXPECT_EQ(RoundByGenerationFactor(0x8001), 1);
  EXPECT_EQ(RoundByGenerationFactor(-0x8000), 0);
  EXPECT_EQ(RoundByGenerationFactor(-0x8001), -1);
  SetGenerationScaleFactor(F(2.048));  // a 2048-unit em against 1000
  EXPECT_EQ(RoundByGenerationFactor(F(100)), 205);
  EXPECT_EQ(ScaleByGenerationFactor(F(0.5)), FixedMultiply(F(0.5), F(2.048)));
  EXPECT_EQ(ScaleRealByGenerationFactor(0.5), FixedMultiply(F(0.5), F(2.048)));
  EXPECT_EQ(ScaleRealByGenerationFactor(-100.25), FixedMultiply(F(-100.25), F(2.048)));
  SetGenerationScaleFactor(kFixedOne);
}

TEST_F(TextIconHelpers, StartupSettingsComeFromStringList105) {
  LoadStartupStrings();
  EXPECT_EQ(Startup().textFieldFace, "Arial");
  EXPECT_EQ(Startup().iconTextFace, "IconFont");
  EXPECT_EQ(Startup().number4, 0);  // "Arial" is not a number
  EXPECT_EQ(Startup().number5, 300);
  EXPECT_EQ(Startup().metricDataFace, "MetricFont");
  ResetStartupSettings();
  EXPECT_TRUE(Startup().viewFace.empty());
}

// The first and last columns (or rows) of the box x0..x1 × y0..y1 holding ink (anything not
// white); -1 when there is none.
std::pair<int, int> InkSpan(const Canvas& c, bool columns, int x0, int x1, int y0, int y1) {
  int first = -1, last = -1;
  const int outerFrom = columns ? x0 : y0, outerTo = columns ? x1 : y1;
  const int innerFrom = columns ? y0 : x0, innerTo = columns ? y1 : x1;
  for (int o = outerFrom; o < outerTo; ++o)
    for (int i = innerFrom; i < innerTo; ++i)
      if (CanvasTest::Pixel(c, columns ? o : i, columns ? i : o) != 0xFFFFFF) {
        if (first < 0) first = o;
        last = o;
        break;
      }
  return {first, last};
}
std::pair<int, int> InkColumns(const Canvas& c, int x0, int x1, int y0, int y1) {
  return InkSpan(c, true, x0, x1, y0, y1);
}
std::pair<int, int> InkRows(const Canvas& c, int x0, int x1, int y0, int y1) {
  return InkSpan(c, false, x0, x1, y0, y1);
}

TEST_F(TextIconHelpers, CentredTextUsesTheNominalSizeForItsHeight) {
  MakeWindow(300, 120);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  SetTextFont("DejaVu Sans", F(20));
  // The window canvas has y up: a box from 20 to 100 with its upper edge at device row 20.
  DrawTextCentered(Rect{F(0), F(20), F(300), F(100)}, "Hxy");
  const auto [left, right] = InkColumns(*c, 0, 300, 0, 120);
  EXPECT_NEAR((left + right) / 2.0, 150, 3);
  // The text cell (the nominal 20, not the font's measured height) starts 30 units below the
  // box's upper edge ((80 - 20) / 2), device row 50, and the ink stays inside the cell.
  const auto [top, bottom] = InkRows(*c, 0, 300, 0, 120);
  EXPECT_GE(top, 50);
  EXPECT_LE(bottom, 71);
  ResetTextHelpers();
}

// The drawing font's measures: line height and average width, one character's width, the
// estimated box of a UTF-16 text, a font chosen by family alone; 8-bit texts widened unit for
// unit into the room given.
TEST_F(TextIconHelpers, TheDrawingFontsMeasuresAndWidenedTexts) {
  MakeWindow(200, 60);
  graphics::GSetCanvas(CanvasOf(canvas));
  const Fixed average = SetTextFont("DejaVu Sans", F(20));
  EXPECT_EQ(TextLineHeight(), 20);
  EXPECT_EQ(TextAverageWidth(), average >> 16);
  EXPECT_GT(TextAverageWidth(), 0);
  EXPECT_EQ(WideTextSize(u"abcd").cx, 4 * TextAverageWidth());
  EXPECT_EQ(WideTextSize(u"abcd").cy, 20);
  EXPECT_GT(CharWidthInPixels('W'), CharWidthInPixels('i'));
  EXPECT_GT(CharWidthInPixels('i'), 0);
  EXPECT_GT(SetTextFontByFamily(2, F(12)), 0);  // the Swiss (sans serif) family
  EXPECT_EQ(TextLineHeight(), 12);
  ResetTextHelpers();
  EXPECT_EQ(TextLineHeight(), 0);

  char16_t room[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(WidenText("ab\xE9", room), 3u);
  EXPECT_EQ(room[0], u'a');
  EXPECT_EQ(room[2], char16_t{0xE9});
  EXPECT_EQ(room[3], u'x') << "no terminator is written";
  EXPECT_EQ(WidenText("abcdef", room), 4u);
  EXPECT_EQ(room[3], u'd');
}

// Beside the text's estimated box the ground is cleared; the box itself is left to the text.
TEST_F(TextIconHelpers, CentredTextOnAClearedGroundErasesBesideItsBox) {
  MakeWindow(300, 60);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  graphics::GFillRect(Rect{F(0), F(0), F(300), F(60)});
  graphics::GSync(true);
  SetTextFont("DejaVu Sans", F(20));
  const int box = 4 * TextAverageWidth();
  DrawTextCenteredOnClearedGround(Rect{F(0), F(0), F(300), F(60)}, "Hxyz");
  EXPECT_EQ(Pixel(*c, 5, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*c, 294, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*c, 150 - box / 2 - 2, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*c, 150 + box / 2 + 2, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*c, 150 - box / 2 + 1, 2), 0x000000u) << "the text's box keeps its ground";
  ResetTextHelpers();
}

TEST_F(TextIconHelpers, ClippedTextStaysInItsRectangle) {
  MakeWindow(300, 60);
  const auto d = CanvasOf(canvas);
  graphics::GSetCanvas(d);
  graphics::GSetGray(0);
  MoveToUserPoint(F(10), F(20));
  DrawTextClipped("WWWWWWWWWWWWWWWW", Rect{F(5), F(0), F(60), F(60)});
  const auto [from, to] = InkColumns(*d, 0, 300, 0, 60);
  EXPECT_GE(from, 10);
  EXPECT_LE(to, 60);
  ResetTextHelpers();
}

TEST_F(TextIconHelpers, WrappedTextBreaksIntoLinesInsideItsRectangle) {
  MakeWindow(200, 200);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  SetTextFont("DejaVu Sans", F(14));
  DrawTextWrapped(Rect{F(10), F(100), F(110), F(190)}, "one two three four five six seven eight nine ten");
  const auto [left, right] = InkColumns(*c, 0, 200, 0, 200);
  EXPECT_GE(left, 10);
  EXPECT_LE(right, 110);
  const auto [top, bottom] = InkRows(*c, 0, 200, 0, 200);
  EXPECT_GE(top, 10);
  EXPECT_GT(bottom - top, 30);  // more than one line
  EXPECT_LE(bottom, 100);
  ResetTextHelpers();
}

TEST_F(TextIconHelpers, WideTextIsCentredTransparently) {
  MakeWindow(200, 60);
  const auto w = CanvasOf(canvas);
  graphics::GSetCanvas(w);
  graphics::GSetGray(0);
  DrawWideTextCentered(Rect{F(0), F(0), F(200), F(60)}, u"\u00c5\u00e9");
  const auto [wl, wr] = InkColumns(*w, 0, 200, 0, 60);
  EXPECT_GT(wl, 80);
  EXPECT_LT(wr, 120);
  ResetTextHelpers();
}

TEST_F(TextIconHelpers, HighlightMultipliesWithTheSelectionColour) {
  MakeWindow(40, 40);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  HighlightRect(Rect{F(0), F(0), F(20), F(40)});
  EXPECT_EQ(Pixel(*c, 5, 20), 0xCCDCFFu);
  EXPECT_EQ(Pixel(*c, 30, 20), 0xFFFFFFu);
}

TEST_F(TextIconHelpers, IconsAndTransparentBitmapsDrawInDevicePixels) {
  MakeWindow(64, 64);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  EXPECT_EQ(DrawIconResource(9999, 0, 0, 16, 16), 0);
  EXPECT_NE(DrawIconResource(329, 8, 8, 40, 40), 0);  // the search field's magnifier, stretched
  EXPECT_NE(InkColumns(*c, 8, 40, 8, 40).first, -1);
  EXPECT_EQ(InkColumns(*c, 40, 64, 0, 64).first, -1);

  // A 4 × 4 bitmap: red with a green column that is left out.
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(c->Dc(), 4, 4);
  HGDIOBJ old = SelectObject(screen, bitmap);
  const RECT all{0, 0, 4, 4}, column{2, 0, 3, 4};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(screen, &all, red);
  FillRect(screen, &column, green);
  SelectObject(screen, old);
  DeleteDC(screen);
  EXPECT_NE(DrawBitmapTransparent(bitmap, 50, 50, 54, 54, RGB(0, 255, 0)), 0);
  EXPECT_EQ(Pixel(*c, 50, 51), 0xFF0000u);
  EXPECT_EQ(Pixel(*c, 52, 51), 0xFFFFFFu);
  DeleteObject(red);
  DeleteObject(green);

  // The same bitmap copied whole, and blended in at half opacity over white.
  EXPECT_NE(CopyOrBlendBitmap(bitmap, 10, 50, 14, 54, 255), 0);
  EXPECT_EQ(Pixel(*c, 12, 51), 0x00FF00u);
  EXPECT_NE(CopyOrBlendBitmap(bitmap, 20, 50, 24, 54, 128), 0);
  const uint32_t blended = Pixel(*c, 20, 51);
  EXPECT_EQ(blended >> 16, 0xFFu);
  EXPECT_NEAR(int((blended >> 8) & 0xFF), 127, 2);
  EXPECT_EQ(CopyOrBlendBitmap(nullptr, 0, 0, 4, 4, 255), 0);
  DeleteObject(bitmap);
}

// A bitmap resource drawn whole by the mask method: its magenta column is left out, the
// ground showing there, and its red drawn as it is.
TEST_F(TextIconHelpers, BitmapResourcesDrawLeavingTheirTransparentColourOut) {
  MakeWindow(64, 40);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  EXPECT_EQ(DrawTransparentBitmapResource(9999, 0, 0, RGB(255, 0, 255)), 0);
  EXPECT_NE(DrawTransparentBitmapResource(7100, 2, 4, RGB(255, 0, 255)), 0);
  int red = 0, magenta = 0, white = 0;
  for (int x = 2; x < 2 + 23; ++x) {
    const uint32_t p = Pixel(*c, x, 10);
    red += p == 0xFF0000u;
    magenta += p == 0xFF00FFu;
    white += p == 0xFFFFFFu;
  }
  EXPECT_GT(red, 10);
  EXPECT_EQ(magenta, 0);
  EXPECT_GT(white, 0) << "the magenta column shows the ground";
  EXPECT_EQ(Pixel(*c, 1, 10), 0xFFFFFFu);
}

}  // namespace
}  // namespace ui::framework::testing
