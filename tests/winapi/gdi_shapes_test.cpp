// Shapes, polygon fill modes, paths and regions.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <vector>

#include "tests/winapi/gdi_test_support.h"

namespace winapi_test {
namespace {

TEST(GdiShapes, RoundRectanglesEllipsesArcsPiesAndChords) {
  Canvas c(160, 110);
  HDC dc = c.dc();
  HBRUSH fill = CreateSolidBrush(RGB(250, 200, 60));
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(30, 30, 120));
  SelectObject(dc, fill);
  RoundRect(dc, 4, 4, 54, 34, 16, 12);
  Ellipse(dc, 60, 4, 100, 34);
  SelectObject(dc, thick);
  Ellipse(dc, 106, 4, 156, 50);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Arc(dc, 4, 40, 54, 90, 54, 65, 29, 40);  // counter-clockwise from the right to the top
  SetArcDirection(dc, AD_CLOCKWISE);
  Arc(dc, 4, 40, 54, 90, 4, 65, 29, 90);  // clockwise from the left to the bottom
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  Pie(dc, 60, 40, 100, 80, 100, 60, 80, 40);
  Chord(dc, 106, 56, 156, 106, 156, 81, 106, 81);
  // The ellipse stays inside its box: its leftmost pixel on column 60, its rightmost on 99.
  EXPECT_EQ(c.At(60, 19), RGB(0, 0, 0));
  EXPECT_EQ(c.At(99, 19), RGB(0, 0, 0));
  EXPECT_EQ(c.At(100, 19), RGB(255, 255, 255));
  EXPECT_EQ(c.At(80, 19), RGB(250, 200, 60));
  // The round rectangle's corner is cut: its box corner stays white, its edge middle is drawn.
  EXPECT_EQ(c.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.At(29, 4), RGB(0, 0, 0));
  // The pie holds the quarter between its radials and nothing of the others.
  EXPECT_EQ(c.At(88, 52), RGB(250, 200, 60));
  EXPECT_EQ(c.At(72, 68), RGB(255, 255, 255));
  // The chord keeps the upper half, the lower stays empty.
  EXPECT_EQ(c.At(131, 70), RGB(250, 200, 60));
  EXPECT_EQ(c.At(131, 95), RGB(255, 255, 255));
  ExpectGolden(c, "shapes");
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(fill);
  DeleteObject(thick);
}

TEST(GdiShapes, PolygonFillModes) {
  Canvas c(100, 50);
  HDC dc = c.dc();
  HBRUSH fill = CreateSolidBrush(RGB(0, 120, 0));
  SelectObject(dc, fill);
  SelectObject(dc, GetStockObject(NULL_PEN));
  const POINT star[] = {{25, 2}, {39, 46}, {2, 18}, {48, 18}, {11, 46}};
  POINT moved[5];
  for (int i = 0; i < 5; ++i) moved[i] = POINT{star[i].x + 50, star[i].y};
  EXPECT_EQ(SetPolyFillMode(dc, ALTERNATE), ALTERNATE);
  Polygon(dc, star, 5);
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, moved, 5);
  // The centre of the star is crossed twice: empty when alternating, filled when winding.
  EXPECT_EQ(c.At(25, 25), RGB(255, 255, 255));
  EXPECT_EQ(c.At(75, 25), RGB(0, 120, 0));
  EXPECT_EQ(c.At(25, 8), RGB(0, 120, 0));
  ExpectGolden(c, "polygon_fill_modes");
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(fill);
}

// The pixels of a Cairo reference fill (antialiased) of a polygon: coverage of each pixel.
std::vector<double> ReferenceCoverage(const std::vector<POINT>& pts, bool winding, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(s);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) cairo_move_to(cr, pts[i].x, pts[i].y);
    else cairo_line_to(cr, pts[i].x, pts[i].y);
  }
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::vector<double> out(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y * w + x)] = cairo_image_surface_get_data(s)[y * cairo_image_surface_get_stride(s) + x] / 255.0;
  }
  cairo_surface_destroy(s);
  return out;
}

// Every pixel the region and the reference disagree on lies within one pixel of the edge: it
// or a neighbour is partly covered in the reference.
void ExpectAgreesAlongEdges(HRGN region, const std::vector<POINT>& pts, bool winding, const char* what) {
  const int w = 120, h = 120;
  const std::vector<double> ref = ReferenceCoverage(pts, winding, w, h);
  auto partial = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const double v = ref[static_cast<std::size_t>(yy * w + xx)];
        if (v > 0.02 && v < 0.98) return true;
      }
    }
    return false;
  };
  int inside = 0, badly = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in = PtInRegion(region, x, y) != FALSE;
      inside += in;
      const bool want = ref[static_cast<std::size_t>(y * w + x)] >= 0.5;
      if (in != want && !partial(x, y)) ++badly;
    }
  }
  EXPECT_GT(inside, 100) << what;
  EXPECT_EQ(badly, 0) << what;
}

TEST(GdiPaths, PathToRegionAndPolygonFillsAgreeWithAReferenceFill) {
  const std::vector<std::vector<POINT>> polygons = {
      {{10, 10}, {110, 20}, {60, 100}},
      {{60, 5}, {88, 110}, {5, 40}, {115, 40}, {30, 110}},
      {{5, 5}, {115, 5}, {115, 115}, {5, 115}, {5, 30}, {90, 30}, {90, 90}, {30, 90}, {30, 5}},
      {{3, 60}, {60, 3}, {117, 60}, {60, 117}, {40, 60}, {60, 80}, {80, 60}, {60, 40}},
  };
  Canvas c(120, 120);
  HDC dc = c.dc();
  for (const auto& p : polygons) {
    for (bool winding : {false, true}) {
      SetPolyFillMode(dc, winding ? WINDING : ALTERNATE);
      ASSERT_TRUE(BeginPath(dc));
      Polygon(dc, p.data(), static_cast<int>(p.size()));
      ASSERT_TRUE(EndPath(dc));
      HRGN fromPath = PathToRegion(dc);
      ASSERT_NE(fromPath, nullptr);
      ExpectAgreesAlongEdges(fromPath, p, winding, winding ? "path, winding" : "path, alternate");
      HRGN polygon = CreatePolygonRgn(p.data(), static_cast<int>(p.size()), winding ? WINDING : ALTERNATE);
      EXPECT_TRUE(EqualRgn(fromPath, polygon));
      // A polygon drawn without a pen fills exactly the region's pixels.
      c.Fill(RGB(255, 255, 255));
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Polygon(dc, p.data(), static_cast<int>(p.size()));
      int differ = 0;
      for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) differ += (c.At(x, y) == RGB(0, 0, 0)) != (PtInRegion(polygon, x, y) != FALSE);
      }
      EXPECT_EQ(differ, 0);
      DeleteObject(fromPath);
      DeleteObject(polygon);
    }
  }
  // A path is used up by PathToRegion; without EndPath there is none to use.
  EXPECT_EQ(PathToRegion(dc), nullptr);
  BeginPath(dc);
  Rectangle(dc, 0, 0, 10, 10);
  EXPECT_FALSE(FillPath(dc));
  AbortPath(dc);
}

TEST(GdiPaths, PolyDrawFiguresFillAndStroke) {
  Canvas c(60, 40);
  HDC dc = c.dc();
  const POINT pts[] = {{5, 5}, {30, 5}, {40, 5}, {50, 35}, {30, 35}, {5, 35}};
  const BYTE types[] = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO | PT_CLOSEFIGURE};
  BeginPath(dc);
  ASSERT_TRUE(PolyDraw(dc, pts, types, 6));
  EndPath(dc);
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), 6);
  std::vector<POINT> got(6);
  std::vector<BYTE> kinds(6);
  ASSERT_EQ(GetPath(dc, got.data(), kinds.data(), 6), 6);
  EXPECT_EQ(kinds[5], PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_EQ(got[3].x, 50);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  StrokeAndFillPath(dc);
  EXPECT_EQ(c.At(20, 20), RGB(128, 128, 128));
  EXPECT_EQ(c.At(5, 20), RGB(0, 0, 0));
  // A Bézier without its three points is refused before anything is drawn.
  const BYTE broken[] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO};
  EXPECT_FALSE(PolyDraw(dc, pts, broken, 3));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

TEST(GdiRegions, CombineHitTestAndData) {
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateRectRgn(10, 10, 30, 30);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int kind;
    POINT in, out;
    int area;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {15, 15}, {5, 5}, 100},
      {RGN_OR, COMPLEXREGION, {25, 25}, {25, 5}, 700},
      {RGN_XOR, COMPLEXREGION, {5, 15}, {15, 15}, 600},
      {RGN_DIFF, COMPLEXREGION, {5, 5}, {15, 15}, 300},
      {RGN_COPY, SIMPLEREGION, {19, 19}, {20, 20}, 400},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.kind) << k.mode;
    EXPECT_TRUE(PtInRegion(out, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(out, k.out.x, k.out.y)) << k.mode;
    // The rectangles of the region data add up to its area and lie in y-x bands.
    const DWORD size = GetRegionData(out, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    ASSERT_EQ(GetRegionData(out, size, data), size);
    EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
    int area = 0;
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
      area += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
      if (i > 0) {
        EXPECT_TRUE(rects[i].top > rects[i - 1].top ||
                    (rects[i].top == rects[i - 1].top && rects[i].left >= rects[i - 1].right));
      }
    }
    EXPECT_EQ(area, k.area) << k.mode;
    // Rebuilt from its data the region is the same.
    HRGN again = ExtCreateRegion(nullptr, size, data);
    EXPECT_TRUE(EqualRgn(again, out));
    DeleteObject(again);
  }
  EXPECT_EQ(OffsetRgn(a, 5, -5), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, -5);
  const RECT probe{24, 14, 40, 40};
  EXPECT_TRUE(RectInRegion(a, &probe));
  EXPECT_EQ(CombineRgn(out, a, a, RGN_XOR), NULLREGION);
  HRGN ellipse = CreateEllipticRgn(0, 0, 40, 20);
  EXPECT_TRUE(PtInRegion(ellipse, 20, 10));
  EXPECT_FALSE(PtInRegion(ellipse, 1, 1));
  EXPECT_FALSE(PtInRegion(ellipse, 40, 10));
  for (HRGN r : {a, b, out, ellipse}) DeleteObject(r);
}

TEST(GdiRegions, FillFrameInvertAndClip) {
  Canvas c(40, 30);
  HDC dc = c.dc();
  HRGN r = CreateRectRgn(5, 5, 25, 20);
  HRGN hole = CreateRectRgn(10, 10, 15, 15);
  CombineRgn(r, r, hole, RGN_DIFF);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRgn(dc, r, red);
  EXPECT_EQ(c.At(6, 6), RGB(255, 0, 0));
  EXPECT_EQ(c.At(12, 12), RGB(255, 255, 255));
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FrameRgn(dc, r, black, 1, 1);
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(9, 12), RGB(0, 0, 0));   // the hole's border is framed too
  EXPECT_EQ(c.At(7, 7), RGB(255, 0, 0));
  InvertRgn(dc, hole);
  EXPECT_EQ(c.At(12, 12), RGB(0, 0, 0));
  // A clip region limits every drawing call; GetClipBox reports it.
  HRGN clip = CreateRectRgn(0, 0, 20, 30);
  EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  c.Fill(RGB(255, 255, 255));
  const RECT all{0, 0, 40, 30};
  FillRect(dc, &all, black);
  EXPECT_EQ(c.At(19, 3), RGB(0, 0, 0));
  EXPECT_EQ(c.At(20, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 30, 3), CLR_INVALID);
  ExcludeClipRect(dc, 0, 0, 10, 10);
  EXPECT_FALSE(PtVisible(dc, 5, 5));
  // Saved states bring the clip back.
  const int level = SaveDC(dc);
  SelectClipRgn(dc, nullptr);
  EXPECT_TRUE(PtVisible(dc, 30, 3));
  RestoreDC(dc, level);
  EXPECT_FALSE(PtVisible(dc, 30, 3));
  SelectClipRgn(dc, nullptr);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(r), static_cast<HGDIOBJ>(hole), static_cast<HGDIOBJ>(clip),
                    static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(black)}) {
    DeleteObject(o);
  }
}

// FillRect paints exactly what a polygon of its four corners fills with the brush (no pen):
// under every mapping, through a clip region with a hole, with solid, hatched and pattern
// brushes, and for boxes reaching far beyond the surface.
TEST(GdiShapes, FillRectPaintsThePixelsOfThePolygonOfItsCorners) {
  struct Mapping {
    const char* name;
    void (*set)(HDC);
  };
  const Mapping mappings[] = {
      {"identity", [](HDC) {}},
      {"moved origins",
       [](HDC dc) {
         SetViewportOrgEx(dc, 7, -3, nullptr);
         SetWindowOrgEx(dc, -2, 5, nullptr);
       }},
      {"scaled and flipped",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 10, -10, nullptr);
         SetViewportExtEx(dc, -25, 15, nullptr);
         SetViewportOrgEx(dc, 60, 20, nullptr);
       }},
      {"fixed units", [](HDC dc) {
         SetMapMode(dc, MM_LOENGLISH);
         SetViewportOrgEx(dc, 0, 50, nullptr);
       }},
      {"quarter turn",
       [](HDC dc) {
         SetGraphicsMode(dc, GM_ADVANCED);
         const XFORM turn{0, 1, -1, 0, 70, 0};
         SetWorldTransform(dc, &turn);
       }},
      {"shear", [](HDC dc) {
         SetGraphicsMode(dc, GM_ADVANCED);
         const XFORM shear{1, 0, 0.5F, 1, 0, 0};
         SetWorldTransform(dc, &shear);
       }},
  };
  Canvas tile(3, 2);
  SetPixel(tile.dc(), 0, 0, RGB(200, 10, 10));
  SetPixel(tile.dc(), 2, 1, RGB(10, 10, 200));
  struct Brushes {
    const char* name;
    HBRUSH brush;
    int bkMode;
    HBRUSH selectable = nullptr;  // the brush a polygon paints with, when `brush` is a colour index
  };
  const Brushes brushes[] = {
      {"solid", CreateSolidBrush(RGB(0, 120, 0)), OPAQUE},
      {"system colour", reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)), OPAQUE,
       GetSysColorBrush(COLOR_HIGHLIGHT)},
      {"hatched opaque", CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0)), OPAQUE},
      {"hatched transparent", CreateHatchBrush(HS_CROSS, RGB(0, 0, 200)), TRANSPARENT},
      {"pattern", CreatePatternBrush(tile.bitmap()), OPAQUE},
  };
  const RECT boxes[] = {{3, 4, 31, 22}, {-10, -10, 200, 7}, {12, 30, 13, 31}, {-5000000, 9, 5000000, 12}, {20, 20, 20, 40}};
  HRGN clip = CreateRectRgn(2, 1, 95, 58);
  HRGN hole = CreateRectRgn(30, 15, 45, 40);
  CombineRgn(clip, clip, hole, RGN_DIFF);
  for (const Mapping& m : mappings) {
    for (const Brushes& b : brushes) {
      Canvas filled(100, 60), polygon(100, 60);
      for (HDC dc : {filled.dc(), polygon.dc()}) {
        SelectClipRgn(dc, clip);
        SetBrushOrgEx(dc, 1, 2, nullptr);
        SetBkMode(dc, b.bkMode);
        SetBkColor(dc, RGB(250, 240, 0));
        m.set(dc);
      }
      SelectObject(polygon.dc(), GetStockObject(NULL_PEN));
      SelectObject(polygon.dc(), b.selectable != nullptr ? b.selectable : b.brush);
      for (const RECT& r : boxes) {
        FillRect(filled.dc(), &r, b.brush);
        const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        Polygon(polygon.dc(), corners, 4);
      }
      SelectObject(polygon.dc(), GetStockObject(WHITE_BRUSH));
      int differing = 0, painted = 0;
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
          differing += filled.Raw(x, y) != polygon.Raw(x, y);
          painted += filled.Raw(x, y) != 0xFFFFFF;
        }
      }
      EXPECT_EQ(differing, 0) << m.name << ", " << b.name;
      EXPECT_GT(painted, 100) << m.name << ", " << b.name;
    }
  }
  for (const Brushes& b : brushes) {
    if (b.selectable == nullptr) DeleteObject(b.brush);
  }
  DeleteObject(clip);
  DeleteObject(hole);
}

TEST(GdiCoordinates, MappingModesAndWorldTransforms) {
  Canvas c(100, 100);
  HDC dc = c.dc();
  SetMapMode(dc, MM_LOENGLISH);  // hundredths of an inch, y upwards
  SetViewportOrgEx(dc, 0, 100, nullptr);
  POINT p{100, 50};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, 52);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 20, 40, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  p = POINT{3, 2};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 6);
  EXPECT_EQ(p.y, 8);
  SetMapMode(dc, MM_TEXT);
  SetGraphicsMode(dc, GM_ADVANCED);
  const XFORM turn{0, 1, -1, 0, 50, 0};  // a quarter turn, then 50 to the right
  ASSERT_TRUE(SetWorldTransform(dc, &turn));
  const RECT r{10, 10, 20, 30};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // (x, y) lands on (50 - y, x).
  EXPECT_EQ(c.At(50 - 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(c.At(15, 15), RGB(255, 255, 255));
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  p = POINT{7, 9};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 7);
}

}  // namespace
}  // namespace winapi_test
