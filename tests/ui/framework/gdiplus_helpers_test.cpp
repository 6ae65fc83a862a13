// The GDI+ helpers: outline conversion with snapping, lines that never antialias, missing
// resource images, and the canvases' GDI+ route for rectangle and oval fills.
#include <gtest/gtest.h>

#include "canvas_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "ui/framework/canvas/screen_path.h"

namespace ui::framework::testing {
namespace {

using GdiplusHelpers = CanvasTest;

ObjRef Square(double from, double to) {
  const ObjRef path = NewMPath();
  MPathMove(path, F(from), F(from));
  MPathLine(path, F(to), F(from));
  MPathLine(path, F(to), F(to));
  MPathLine(path, F(from), F(to));
  MPathClose(path);
  return path;
}

TEST_F(GdiplusHelpers, OutlinesConvertWithWholePixelEdgesWhileSnapping) {
  const ObjRef square = Square(0.4, 10.6);
  GdiplusPathData data;
  ASSERT_TRUE(OutlineToGdiplusPath(square, data));
  ASSERT_EQ(data.points.size(), 4u);
  EXPECT_EQ(data.types[0], Gdiplus::PathPointTypeStart);
  EXPECT_EQ(data.types[3], Gdiplus::PathPointTypeLine | Gdiplus::PathPointTypeCloseSubpath);
  for (const Gdiplus::PointF& p : data.points) {
    EXPECT_TRUE(p.X == 0 || p.X == 11) << p.X;
    EXPECT_TRUE(p.Y == 0 || p.Y == 11) << p.Y;
  }
  SetOutlineSnapping(false);
  ASSERT_TRUE(OutlineToGdiplusPath(square, data));
  EXPECT_NEAR(data.points[0].X, 0.4f, 1e-4);
  EXPECT_NEAR(data.points[2].Y, 10.6f, 1e-4);
  SetOutlineSnapping(true);

  const ObjRef moves = NewMPath();
  MPathMove(moves, F(1), F(1));
  MPathMove(moves, F(5), F(6));
  MPathLine(moves, F(9), F(6));
  ASSERT_TRUE(OutlineToGdiplusPath(moves, data));
  ASSERT_EQ(data.points.size(), 2u);
  EXPECT_EQ(data.points[0].X, 5);
  const ObjRef lone = NewMPath();
  MPathMove(lone, F(1), F(1));
  EXPECT_FALSE(OutlineToGdiplusPath(lone, data));
  EXPECT_FALSE(OutlineToGdiplusPath(kNullObject, data));
  for (ObjRef p : {square, moves, lone}) SendFree(p);
}

TEST_F(GdiplusHelpers, StraightLinesNeverAntialiasAndMissingImagesDrawNothing) {
  const ULONG_PTR token = StartGdiplus();
  graphics::SetDrawFlag(1);
  const auto c = NewOffscreenCanvas(40, 40, true);
  const RECT all{0, -40, 40, 0};
  FillRect(c->Dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  DrawLineGdiplus(c->Dc(), 2, -20, 38, -20, 0xFF000000u, 1.5f, false);
  for (int y = -40; y < 0; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = Pixel(*c, x, y);
      ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y << " " << std::hex << p;
    }
  }
  EXPECT_EQ(DrawResourceImage(c->Dc(), u"NoSuchImage", u"PNG", 0, 0), Gdiplus::FileNotFound);
  EXPECT_EQ(DrawGdiplusImage(c->Dc(), nullptr, 0, 0), Gdiplus::InvalidParameter);
  EXPECT_EQ(ImageWidth(nullptr), 0u);
  graphics::SetDrawFlag(0);
  StopGdiplus(token);
  EXPECT_FALSE(GdiplusRunning());
}

TEST_F(GdiplusHelpers, InvertedImagesKeepAlphaAndScaledBlitsStretchTheSelectedBitmap) {
  const ULONG_PTR token = StartGdiplus();
  EXPECT_EQ(InvertImageColours(nullptr), Gdiplus::InvalidParameter);
  Gdiplus::Bitmap image(2, 1);
  image.SetPixel(0, 0, Gdiplus::Color(0x80, 0x10, 0x20, 0x30));
  EXPECT_EQ(InvertImageColours(&image), Gdiplus::Ok);
  Gdiplus::Color inverted;
  image.GetPixel(0, 0, &inverted);
  EXPECT_EQ(inverted.GetValue(), 0x80EFDFCFu);

  // A 2 × 2 source, black on the left and red on the right, stretched to 8 × 8 at (4, 4).
  HDC source = CreateCompatibleDC(nullptr), dest = CreateCompatibleDC(nullptr);
  HBITMAP small = CreateBitmap(2, 2, 1, 32, nullptr), large = CreateBitmap(16, 16, 1, 32, nullptr);
  SelectObject(source, small);
  SelectObject(dest, large);
  for (int y = 0; y < 2; ++y) {
    SetPixel(source, 0, y, RGB(0, 0, 0));
    SetPixel(source, 1, y, RGB(255, 0, 0));
  }
  EXPECT_TRUE(ScaledBlitGdiplus(dest, 4, 4, 8, 8, source, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(dest, 5, 8), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dest, 10, 8), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dest, 14, 8), RGB(0, 0, 0));  // outside the copy: the fresh bitmap's black
  EXPECT_EQ(GetCurrentObject(source, OBJ_BITMAP), small);  // put back
  EXPECT_FALSE(ScaledBlitGdiplus(dest, 0, 0, 0, 8, source, 0, 0, 2, 2, SRCCOPY));
  DeleteDC(source);
  DeleteDC(dest);
  DeleteObject(small);
  DeleteObject(large);
  StopGdiplus(token);
}

TEST_F(GdiplusHelpers, CanvasFillsTakeTheGdiplusRouteWhileItRuns) {
  const ULONG_PTR token = StartGdiplus();
  MakeWindow(100, 100);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(F(1));
  const RECT black{0, 0, 100, 100};
  FillRect(c->Dc(), &black, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_TRUE(c->RectFillDevice({F(10), F(10), F(30), F(30)}));
  EXPECT_EQ(Pixel(*c, 20, 20), 0xFFFFFFu);
  EXPECT_TRUE(c->OvalFill({F(50), F(50), F(90), F(90)}));
  EXPECT_EQ(Pixel(*c, 70, 70), 0xFEFEFEu);
  StopGdiplus(token);
}

}  // namespace
}  // namespace ui::framework::testing
