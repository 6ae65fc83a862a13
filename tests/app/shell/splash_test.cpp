/*
 * Draws the splash text into a bitmap in memory and counts dark pixels to show that it stays
 * within its rectangle, then checks the marked-up version text itself.
 */
#include "app/shell/splash.h"

#include <gtest/gtest.h>

#include "winapi/headless.h"

namespace app::shell {
namespace {

// Dark pixels of the image inside a band of rows and below it.
struct Ink {
  int inside = 0, below = 0;
};

Ink InkOf(HDC dc, int width, int top, int bottom, int height) {
  Ink ink;
  for (int y = top; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The low byte of a COLORREF is red, which is enough to tell dark text from the white
      // ground.
      if ((GetPixel(dc, x, y) & 0xFF) > 128) continue;
      ++(y < bottom ? ink.inside : ink.below);
    }
  }
  return ink;
}

TEST(SplashTextTest, TextLongerThanItsRectangleIsCutAtTheBottom) {
  winapi::headless::UseHeadless();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 120);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 200, 120};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Verdana");
  const RECT box{10, 10, 120, 40};
  // The box is 30 pixels high, while the three added lines alone need about 36 at 12 pixels each,
  // so some text must be cut.
  DrawSplashText(dc, SplashText() + u"\nmore\nand more\nlines than fit", box, font);
  const Ink ink = InkOf(dc, 200, box.top, box.bottom, 120);
  EXPECT_GT(ink.inside, 0);
  EXPECT_EQ(ink.below, 0);
  // Nothing is drawn without a font or text.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawSplashText(dc, u"Version", box, nullptr);
  DrawSplashText(dc, u"", box, font);
  EXPECT_EQ(InkOf(dc, 200, 0, 120, 120).inside, 0);
  DeleteObject(font);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  winapi::headless::Reset();
}

TEST(SplashTextTest, VersionAndBuildAreBold) {
  const std::u16string text = SplashText();
  // The literal is split after \x01 because the hex escape would otherwise take in the digit 5
  // that follows.
  EXPECT_EQ(text.find(u"Version \x01" u"5.2.3 Win\x01\nBuild "), 0u);
  EXPECT_NE(text.find(u"\x01" u"4868\x01"), std::u16string::npos);
}

}  // namespace
}  // namespace app::shell
