/*
 * Drives bitmap objects through transforms, copies, wide lines and the conversion of a GDI
 * picture, then reads the pixels back and compares them with sets worked out by hand. Each test
 * builds its own bitmaps and frees them at the end, so no state passes between tests. Coordinates
 * run y up, and the rectangle a bitmap is made with names its last column and row, so {0, 0, F(3),
 * F(3)} holds four by four pixels.
 */
#include "app/bitmaps/bitmap_gdi.h"

#include <gtest/gtest.h>

#include "tests/model/bitmaps/pixel_test_support.h"

#include <set>
#include <utility>

#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;




TEST(BitmapDrawing, QuarterTurnsAreExact) {
  struct Case {
    double degrees;
    Pixels expected;  // the shape rotated about the origin, counter-clockwise
  } cases[] = {
      {90, {{0, 0}, {0, 1}, {0, 2}, {-1, 0}, {-2, 0}, {-3, 0}}},
      {180, {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {0, -2}, {0, -3}}},
      {270, {{0, 0}, {0, -1}, {0, -2}, {1, 0}, {2, 0}, {3, 0}}},
  };
  for (const Case& c : cases) {
    const ObjRef bm = WithPixels(kLShape, {0, 0, F(3), F(3)});
    // Rotation about the centre of pixel (0, 0), so that pixel maps onto pixel.
    XformRecord to_origin, rotate, back;
    XformSetTranslate(to_origin, F(-0.5), F(-0.5));
    XformSetRotate(rotate, F(c.degrees));
    XformSetTranslate(back, F(0.5), F(0.5));
    // XformConcat leaves the product in its second argument, with the first applied first, so
    // `back` ends up holding shift, turn and shift back. For 90 degrees, pixel (2, 0) has centre
    // (2.5, 0.5), which goes to (2, 0), (0, 2) and (0.5, 2.5): pixel (0, 2).
    XformConcat(to_origin, rotate);
    XformConcat(rotate, back);
    Send(bm, kMsgTransform, &back);
    const ObjRef image = TransformedImage(bm);
    ASSERT_NE(image, kNullObject) << c.degrees;
    const MonoBitmap rotated = LoadPixels(image);
    EXPECT_EQ(Inked(rotated), c.expected) << c.degrees;
    EXPECT_FALSE(Send(bm, kMsgIsBMEmpty));
    SendFree(bm);
  }
}

TEST(BitmapDrawing, IdentityAndPositiveScaleMakeNoImage) {
  const ObjRef bm = WithPixels(kLShape, {0, 0, F(3), F(3)});
  Send(bm, kMsgTransform, &IdentityXform);
  EXPECT_EQ(TransformedImage(bm), kNullObject);
  XformRecord twice;
  XformSetScale(twice, F(2), F(2));
  Send(bm, kMsgTransform, &twice);
  EXPECT_EQ(TransformedImage(bm), kNullObject);
  EXPECT_TRUE(XformEqual(BitmapTransform(bm), twice));
  GlyphRect box{};
  Send(bm, kMsgBMGetBBox, &box, true, false);
  // With these flags the box reaches the outer edges of the pixels: columns 0 to 3 end at 4, and
  // doubled that is 8.
  EXPECT_EQ(box, (GlyphRect{0, 0, F(8), F(8)}));
  SendFree(bm);
}

// Inside the target, mode 0 replaces, 1 ORs, 2 XORs and 3 ANDs; column 0 lies outside the shifted
// target and keeps its ink. Shifted, the ink {0, 1, 3} becomes {1, 2, 4}, so AND leaves only
// column 1 of the target. A copy that read its own output would smear column 0 along the row.
TEST(BitmapDrawing, SelfCopiesReadThePixelsAsTheyWereBefore) {
  const Pixels row{{0, 0}, {1, 0}, {3, 0}};
  struct Case {
    GlyphRect from, to;
    int mode;
    Pixels expected;
  } cases[] = {
      // Overlapping shift right by one: the copy sees the original pixels.
      {{0, 0, F(3), 0}, {F(1), 0, F(4), 0}, 0, {{0, 0}, {1, 0}, {2, 0}, {4, 0}}},
      {{0, 0, F(3), 0}, {F(1), 0, F(4), 0}, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {{0, 0, F(3), 0}, {F(1), 0, F(4), 0}, 2, {{0, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {{0, 0, F(3), 0}, {F(1), 0, F(4), 0}, 3, {{0, 0}, {1, 0}}},
      // Stretched twice as wide into rows above.
      {{0, 0, F(3), 0}, {0, F(2), F(7), F(2)}, 0, {{0, 0}, {1, 0}, {3, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {6, 2}, {7, 2}}},
  };
  for (const Case& c : cases) {
    const ObjRef bm = WithPixels(row, {0, 0, F(4), 0});
    Send(bm, kMsgBMCopyBits, bm, &c.from, &c.to, c.mode);
    EXPECT_EQ(Inked(LoadPixels(bm)), c.expected) << "mode " << c.mode;
    SendFree(bm);
  }
}

TEST(BitmapDrawing, WideEraserClearsOnlyUnderTheStroke) {
  const GlyphRect all{0, 0, F(9), F(9)};
  const ObjRef bm = NewBitmapObject(kClassBitmap, &all);
  Send(bm, kMsgBMFillRect, &all, 1);
  Send(bm, kMsgBMWidthLine, F(2), F(2), F(5), F(7), F(5), 3);
  const MonoBitmap after = LoadPixels(bm);
  EXPECT_EQ(after.Bounds(), (GlyphRect{0, 0, F(9), F(9)}));
  // Cleared: the whole first row of the stroke, and nothing outside the square swept by
  // the pen from (2, 5) to (7 + 2, 5 + 2).
  for (int y = 0; y <= 9; ++y) {
    for (int x = 0; x <= 9; ++x) {
      // The pen is two pixels wide, so the last column is 7 + 2 - 1 = 8 and the last row 5 + 2 - 1
      // = 6. Row 6 under the stroke is left unchecked.
      const bool under = x >= 2 && x <= 8 && y >= 5 && y <= 6;
      if (!under) {
        EXPECT_TRUE(after.At(x, y)) << x << "," << y;
      }
      if (y == 5 && x >= 2 && x <= 8) {
        EXPECT_FALSE(after.At(x, y)) << x << "," << y;
      }
    }
  }
  // Drawing beyond the bitmap grows it to (x2 + width, y2 + width).
  Send(bm, kMsgBMWidthLine, F(2), F(9), F(9), F(12), F(11), 3);
  // The line ends at (12, 11) with width 2, giving 14 and 13. The bounds grow even though mode 3
  // adds no ink.
  EXPECT_EQ(LoadPixels(bm).Bounds(), (GlyphRect{0, 0, F(14), F(13)}));
  SendFree(bm);
}

TEST(BitmapDrawing, PicturesBecomeBitmapsWhereTheyAreBlack) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(dc, 6, 4);
  HGDIOBJ old = SelectObject(dc, picture);
  const RECT all{0, 0, 6, 4}, dot{2, 1, 4, 2};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), black = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &all, white);
  // GDI lets a bitmap be selected into only one device context at a time, so the picture is taken
  // out before it is converted.
  SelectObject(dc, old);
  const ObjRef blank = BitmapFromPicture(kClassBitmap, picture, nullptr);
  EXPECT_TRUE(LoadPixels(blank).HasNoPixels());
  old = SelectObject(dc, picture);
  FillRect(dc, &dot, black);
  SelectObject(dc, old);
  const ObjRef marked = BitmapFromPicture(kClassBitmap, picture, nullptr);
  // GDI counts rows from the top and leaves out a RECT's right and bottom edges, so the dot is
  // columns 2 and 3 of row 1. In a picture four rows high that is y = 4 - 1 - 1 = 2.
  EXPECT_EQ(Inked(LoadPixels(marked)), (Pixels{{2, 2}, {3, 2}}));
  SendFree(blank);
  SendFree(marked);
  DeleteObject(white);
  DeleteObject(black);
  DeleteObject(picture);
  DeleteDC(dc);
}

}  // namespace
}  // namespace bitmaps
