// The GDI+ subset: smoothing and pixel offset modes, pens, paths, images from streams; and the
// clip of a device context that GDI+, icons and shapes draw under.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/winapi/gdi_test_support.h"
#include "winapi/gdiplus.h"
#include "winapi/resources.h"

namespace winapi_test {
namespace {

using namespace Gdiplus;

class GdiPlus : public ::testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override { GdiplusShutdown(token_); }
  ULONG_PTR token_ = 0;
};

TEST_F(GdiPlus, AliasedShapesCoverWholePixelsAndAntialiasedOnesBlend) {
  Canvas c(80, 40);
  Graphics g(c.dc());
  SolidBrush red(Color(255, 0, 0));
  g.SetSmoothingMode(SmoothingModeNone);
  g.FillRectangle(&red, 2, 2, 10, 6);
  EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.At(11, 7), RGB(255, 0, 0));
  EXPECT_EQ(c.At(12, 7), RGB(255, 255, 255));
  EXPECT_EQ(c.At(11, 8), RGB(255, 255, 255));
  // A one-pixel line on whole coordinates covers one row of pixels.
  Pen black(Color(0, 0, 0), 1);
  g.DrawLine(&black, 2, 12, 30, 12);
  EXPECT_EQ(c.At(10, 12), RGB(0, 0, 0));
  EXPECT_EQ(c.At(10, 11), RGB(255, 255, 255));
  EXPECT_EQ(c.At(10, 13), RGB(255, 255, 255));
  // Half-transparent colours blend.
  SolidBrush glass(Color(128, 0, 0, 255));
  g.FillRectangle(&glass, 20, 2, 4, 4);
  EXPECT_EQ(c.At(21, 3), RGB(127, 127, 255));
  // Antialiased edges take in-between shades; the centre is full.
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  SolidBrush blue(Color(0, 0, 200));
  g.FillEllipse(&blue, 40, 4, 30, 30);
  EXPECT_EQ(c.At(55, 19), RGB(0, 0, 200));
  int between = 0;
  for (int x = 38; x < 72; ++x) {
    for (int y = 2; y < 36; ++y) {
      const COLORREF v = c.At(x, y);
      between += v != RGB(0, 0, 200) && v != RGB(255, 255, 255);
    }
  }
  EXPECT_GT(between, 20);
  Pen thick(Color(0, 128, 0), 3);
  thick.SetLineJoin(LineJoinRound);
  g.DrawRectangle(&thick, 4, 20, 24, 14);
  ExpectGolden(c, "gdiplus_shapes", 40, 20);
}

TEST_F(GdiPlus, PensDashAndPathsFillByTheirMode) {
  Canvas c(60, 40);
  Graphics g(c.dc());
  g.SetSmoothingMode(SmoothingModeNone);
  Pen dots(Color(0, 0, 0), 1);
  EXPECT_EQ(dots.SetDashStyle(DashStyleDot), Ok);
  g.DrawLine(&dots, 0, 2, 20, 2);
  // One on, one off, in multiples of the width.
  EXPECT_NE(c.At(0, 2), c.At(1, 2));
  EXPECT_EQ(c.At(0, 2), c.At(2, 2));
  const REAL pattern[] = {3, 2};
  Pen custom(Color(0, 0, 0), 2);
  custom.SetDashPattern(pattern, 2);
  EXPECT_EQ(custom.GetDashStyle(), DashStyleCustom);
  EXPECT_EQ(custom.Dashes(), (std::vector<double>{6, 4}));
  // A pentagram: the alternate rule leaves the middle empty, the winding rule fills it.
  const PointF star[] = {{15, 5}, {24, 35}, {0, 16}, {30, 16}, {6, 35}};
  const BYTE types[] = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine, PathPointTypeLine,
                        PathPointTypeLine | PathPointTypeCloseSubpath};
  GraphicsPath alternate(star, types, 5, FillModeAlternate);
  SolidBrush green(Color(0, 160, 0));
  g.FillPath(&green, &alternate);
  EXPECT_EQ(c.At(15, 20), RGB(255, 255, 255));
  EXPECT_EQ(c.At(15, 9), RGB(0, 160, 0));
  g.TranslateTransform(30, 0);
  GraphicsPath winding(star, types, 5, FillModeWinding);
  g.FillPath(&green, &winding);
  EXPECT_EQ(c.At(45, 20), RGB(0, 160, 0));
  GraphicsPath built;
  built.AddEllipse(0, 0, 10, 10);
  built.AddRectangle(RectF(0, 0, 4, 4));
  EXPECT_EQ(built.GetPointCount(), 13 + 4);
}

TEST_F(GdiPlus, PointRunsStayOpenPolygonsCloseAndFillByTheirMode) {
  Canvas c(100, 40);
  Graphics g(c.dc());
  g.SetSmoothingMode(SmoothingModeNone);
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), green = RGB(0, 160, 0);
  Pen pen(Color(0, 0, 0), 1);
  // Three sides of a square: the run of lines leaves the fourth open, the polygon closes it.
  const PointF square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  EXPECT_EQ(g.DrawLines(&pen, square, 4), Ok);
  EXPECT_EQ(c.At(7, 2), black);
  EXPECT_EQ(c.At(12, 7), black);
  EXPECT_EQ(c.At(7, 12), black);
  EXPECT_EQ(c.At(2, 7), white);
  g.TranslateTransform(15, 0);
  EXPECT_EQ(g.DrawPolygon(&pen, square, 4), Ok);
  EXPECT_EQ(c.At(17, 7), black);
  EXPECT_EQ(c.At(22, 7), white);
  // A pentagram: the alternate rule leaves the middle empty, the winding rule fills it.
  const PointF star[] = {{15, 5}, {24, 35}, {0, 16}, {30, 16}, {6, 35}};
  SolidBrush brush(Color(0, 160, 0));
  g.ResetTransform();
  g.TranslateTransform(35, 0);
  EXPECT_EQ(g.FillPolygon(&brush, star, 5), Ok);
  EXPECT_EQ(c.At(50, 20), white);
  EXPECT_EQ(c.At(50, 9), green);
  g.ResetTransform();
  g.TranslateTransform(67, 0);
  EXPECT_EQ(g.FillPolygon(&brush, star, 5, FillModeWinding), Ok);
  EXPECT_EQ(c.At(82, 20), green);
  // Too few points, no points, or no pen or brush: nothing is drawn.
  std::vector<std::uint32_t> before(c.bits(), c.bits() + c.width() * c.height());
  EXPECT_EQ(g.DrawLines(&pen, square, 1), InvalidParameter);
  EXPECT_EQ(g.DrawLines(nullptr, square, 4), InvalidParameter);
  EXPECT_EQ(g.DrawPolygon(&pen, nullptr, 4), InvalidParameter);
  EXPECT_EQ(g.DrawPolygon(nullptr, square, 4), InvalidParameter);
  EXPECT_EQ(g.FillPolygon(&brush, square, 2), InvalidParameter);
  EXPECT_EQ(g.FillPolygon(nullptr, square, 4), InvalidParameter);
  EXPECT_EQ(g.FillRectangle(nullptr, 0, 0, 10, 10), InvalidParameter);
  EXPECT_EQ(g.DrawEllipse(nullptr, 0, 0, 10, 10), InvalidParameter);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), c.bits()));
}

TEST_F(GdiPlus, ImagesFromStreamsDrawScaled) {
  // The PNG resource travels through a global memory block and a stream, as the loaders do.
  HRSRC found = FindResourceW(nullptr, u"Swatch", u"PNG");
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(nullptr, found);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), LockResource(LoadResource(nullptr, found)), size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
  Bitmap* image = Bitmap::FromStream(stream);
  stream->Release();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 4u);
  Color px;
  image->GetPixel(3, 1, &px);
  EXPECT_EQ(px.GetValue(), Color(0, 255, 0).GetValue());

  Canvas c(40, 30);
  Graphics g(c.dc());
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  g.DrawImage(image, 0, 0, 16, 12);  // four times
  EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(13, 5), RGB(0, 255, 0));
  EXPECT_EQ(c.At(1, 9), RGB(0, 0, 255));
  EXPECT_EQ(c.At(16, 1), RGB(255, 255, 255));
  // A bitmap drawn into with a graphics of its own, then read through LockBits.
  Bitmap canvas(8, 8);
  {
    Graphics bg(&canvas);
    bg.Clear(Color(0, 0, 0, 0));
    SolidBrush half(Color(128, 255, 0, 0));
    bg.FillRectangle(&half, 0, 0, 4, 8);
  }
  BitmapData data;
  ASSERT_EQ(canvas.LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  auto* pixels = static_cast<std::uint32_t*>(data.Scan0);
  EXPECT_EQ(pixels[0] >> 24, 128u);
  EXPECT_EQ((pixels[0] >> 16) & 0xFF, 255u);
  EXPECT_EQ(pixels[7], 0u);
  pixels[7] = 0xFF0000FF;
  ASSERT_EQ(canvas.UnlockBits(&data), Ok);
  canvas.GetPixel(7, 0, &px);
  EXPECT_EQ(px.GetValue(), 0xFF0000FFu);
  // A GDI bitmap becomes an opaque image.
  Bitmap fromGdi(c.bitmap(), nullptr);
  fromGdi.GetPixel(1, 1, &px);
  EXPECT_EQ(px.GetValue(), 0xFFFF0000u);
  delete image;
  // Bytes that are not a PNG give no image.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 16);
  CreateStreamOnHGlobal(junk, TRUE, &stream);
  EXPECT_EQ(Bitmap::FromStream(stream), nullptr);
  stream->Release();
}

// Drawing through a device context whose clip is its whole surface sets no clip at all: a
// clip to the surface's own edges leaves every pixel as without one, for fills and strokes
// that cross all four edges and for both fill rules.
TEST_F(GdiPlus, AClipOfTheWholeSurfaceLeavesEveryPixelAsWithoutOne) {
  constexpr int kW = 44, kH = 42;
  auto render = [](bool clip, cairo_fill_rule_t rule) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (clip) {
      cairo_rectangle(cr, 0, 0, kW, kH);
      cairo_clip(cr);
    }
    cairo_move_to(cr, -10.3, 45.7);
    cairo_curve_to(cr, 20.1, -30.2, 50.6, 80.4, 85.2, 3.3);
    cairo_line_to(cr, 30.7, 47.9);
    cairo_close_path(cr);
    cairo_arc(cr, 30.2, 21.4, 26.3, 0, 6.283185307179586);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
    cairo_set_fill_rule(cr, rule);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> bytes(data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) * kH);
    cairo_surface_destroy(s);
    return bytes;
  };
  for (const cairo_fill_rule_t rule : {CAIRO_FILL_RULE_WINDING, CAIRO_FILL_RULE_EVEN_ODD}) {
    const std::vector<unsigned char> free = render(false, rule);
    EXPECT_EQ(free, render(true, rule)) << "fill rule " << rule;
    EXPECT_NE(free, std::vector<unsigned char>(free.size(), 0xFF));
  }
}

// Every drawing that goes through a device context's clip (filled shapes, the dotted focus
// frame set pixel by pixel, icons, text over an opaque background, GDI+ fills) draws under a clip exactly what it draws
// without one, cut to the clip: inside it every pixel as unclipped, outside it none changed.
// Clips of one rectangle within the surface, of two apart, of the whole surface and of more.
// One allowance: under a clip of several rectangles Cairo rasterises an antialiased edge
// another way, and a partly covered pixel may take a coverage a few steps (of 255) away from
// the one it takes under one rectangle or none.
TEST_F(GdiPlus, ClippedDrawingsAreTheUnclippedOnesCutToTheClip) {
  constexpr int kW = 40, kH = 32;
  struct Clip {
    const char* name;
    std::vector<RECT> rects;  // united
  };
  const Clip clips[] = {
      {"one rectangle", {{5, 4, 29, 23}}},
      {"two apart", {{2, 3, 13, 14}, {19, 16, 37, 30}}},
      {"the whole surface", {{0, 0, kW, kH}}},
      {"past every edge", {{-6, -6, kW + 9, kH + 7}}},
  };
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, u"aMainIcon", IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  struct Drawing {
    const char* name;
    std::function<void(HDC)> draw;
    int severalRectanglesTolerance = 0;  // per byte, under clips of several rectangles
  };
  const Drawing drawings[] = {
      {"polygon",
       [](HDC dc) {
         HBRUSH brush = CreateSolidBrush(RGB(30, 140, 60));
         HPEN pen = CreatePen(PS_SOLID, 1, RGB(120, 0, 90));
         HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
         const POINT points[] = {{-3, 5}, {kW + 2, 1}, {kW / 2, kH / 2}, {kW - 2, kH + 3}, {2, kH - 4}};
         Polygon(dc, points, 5);
         SelectObject(dc, oldBrush);
         SelectObject(dc, oldPen);
         DeleteObject(brush);
         DeleteObject(pen);
       }},
      {"focus frames",
       [](HDC dc) {
         for (const RECT& r : {RECT{1, 1, kW - 1, kH - 1}, RECT{6, 5, kW - 7, kH - 6}, RECT{10, 2, 26, 29}}) {
           DrawFocusRect(dc, &r);
         }
       }},
      {"icons",
       [icon](HDC dc) {
         DrawIconEx(dc, 3, 2, icon, 30, 24, 0, nullptr, DI_NORMAL);
         DrawIconEx(dc, 21, 13, icon, 0, 0, 0, nullptr, DI_NORMAL);
       }},
      {"opaque text",
       [](HDC dc) {
         // Text over its background colour: a box filled with ETO_OPAQUE, and the text cells
         // that the opaque background mode fills behind TextOutW and DrawTextW.
         HFONT font = CreateFontW(15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
         HGDIOBJ oldFont = SelectObject(dc, font);
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(250, 220, 40));
         SetTextColor(dc, RGB(20, 20, 120));
         const RECT band{-3, 1, kW + 2, 12};
         ExtTextOutW(dc, 2, -1, ETO_OPAQUE, &band, u"Wig", 3, nullptr);
         SetBkColor(dc, RGB(40, 200, 230));
         TextOutW(dc, 9, 11, u"hub", 3);
         SetBkColor(dc, RGB(230, 90, 160));
         RECT box{-5, 19, kW + 4, kH + 3};
         DrawTextW(dc, u"Mox", 3, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
         SelectObject(dc, oldFont);
         DeleteObject(font);
       }},
      {"GDI+ aliased fills",
       [](HDC dc) {
         Graphics g(dc);
         g.SetSmoothingMode(SmoothingModeNone);
         SolidBrush solid(Color(200, 40, 10));
         g.FillRectangle(&solid, 1, 20, 38, 9);
         SolidBrush glass(Color(140, 10, 60, 220));
         g.FillRectangle(&glass, 2.4F, 1.7F, 33.2F, 26.6F);
       }},
      {"GDI+ antialiased fill",
       [](HDC dc) {
         Graphics g(dc);
         g.SetSmoothingMode(SmoothingModeAntiAlias);
         SolidBrush glass(Color(140, 10, 60, 220));
         g.FillRectangle(&glass, 2.4F, 1.7F, 33.2F, 26.6F);
       },
       8},
  };
  // A background of many colours and top bytes, so that mixing, blending and a stray write
  // all show.
  auto paintBackground = [](Canvas& c) {
    auto* bits = const_cast<std::uint32_t*>(c.bits());
    for (std::uint32_t i = 0; i < kW * kH; ++i) bits[i] = (i * 2654435761u) ^ (i << 27);
    return std::vector<std::uint32_t>(bits, bits + kW * kH);
  };
  for (const Drawing& d : drawings) {
    Canvas free(kW, kH);
    const std::vector<std::uint32_t> before = paintBackground(free);
    d.draw(free.dc());
    for (const Clip& clip : clips) {
      Canvas clipped(kW, kH);
      paintBackground(clipped);
      SelectClipRects(clipped.dc(), clip.rects);
      d.draw(clipped.dc());
      int wrong = 0, drawnInside = 0, drawnOutside = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const bool inside = std::any_of(clip.rects.begin(), clip.rects.end(), [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          const std::size_t i = static_cast<std::size_t>(y * kW + x);
          const std::uint32_t want = inside ? free.bits()[i] : before[i];
          const int tolerance = clip.rects.size() > 1 ? d.severalRectanglesTolerance : 0;
          bool near = true;
          for (int shift = 0; shift < 32; shift += 8) {
            near = near && std::abs(static_cast<int>((clipped.bits()[i] >> shift) & 0xFF) -
                                    static_cast<int>((want >> shift) & 0xFF)) <= tolerance;
          }
          if (!near && ++wrong <= 3) {
            ADD_FAILURE() << d.name << " under " << clip.name << " at " << x << "," << y << ": " << std::hex
                          << clipped.bits()[i] << " instead of " << want;
          }
          (inside ? drawnInside : drawnOutside) += free.bits()[i] != before[i];
        }
      }
      EXPECT_EQ(wrong, 0) << d.name << " under " << clip.name;
      // The drawing reaches inside the clip and, where the clip leaves some out, past it.
      EXPECT_GT(drawnInside, 20) << d.name << " under " << clip.name;
      if (clip.rects.size() > 1 || clip.rects[0].right - clip.rects[0].left < kW) {
        EXPECT_GT(drawnOutside, 20) << d.name << " under " << clip.name;
      }
    }
  }
}

}  // namespace
}  // namespace winapi_test
