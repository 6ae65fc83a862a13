// The grid drawn over a font made from DejaVuSans: each cell's glyph image compared with
// FreeType's anti-aliased rendering of the same outline at the cell's scale, label strips and
// tints by selection and marks, grid lines of the empty positions, and images rendered only
// for the cells drawn, kept, and made again after a glyph changes.
#include "app/fontwindow/grid_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/glyph_preview_drawing.h"
#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/cell_pictures.h"
#include "app/fontwindow/glyph_facts.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/label_modes.h"
#include "model/bitmaps/path_contours.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "tests/app/fontwindow/dejavu_font.h"
#include "tests/app/fontwindow/freetype_cells.h"
#include "tests/support/dib_surface.h"
#include "tests/support/fnv_checksum.h"
#include "winapi/gdiplus.h"

namespace fontwindow {
namespace {

using testing::kDejaVuSans;
using testing::kDejaVuUnitsPerEm;
using testing::MakeDejaVuFont;
using testing::FreeTypeCells;

using quill::testing::DibSurface;

// Writes a binary PPM of the surface (a picture to look at when a comparison fails).
void SavePpm(const DibSurface& surface, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fprintf(out, "P6\n%d %d\n255\n", surface.width(), surface.height());
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      const uint32_t p = surface.Pixel(x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  std::fclose(out);
}

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
int Gray(uint32_t pixel) { return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3; }

// The character's outline, box, width and font em as the glyph preview draws them.
bitmaps::PreviewGlyph PreviewGlyphOf(ObjRef ch, ObjRef font) {
  Rect box{};
  CharGetBBox(ch, &box);
  bitmaps::PreviewGlyph glyph;
  glyph.contours = bitmaps::ContoursOfPath(TagObject(ch, kTagPath), nullptr);
  glyph.box = {box.left, box.top, box.right, box.bottom};
  glyph.width = TagReal(ch, kTagWidth);
  glyph.ascent = TagReal(font, kTagAscent);
  glyph.descent = TagReal(font, kTagDescent);
  return glyph;
}

class GridPainterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (font_ != kNullObject) Release(font_);
  }
  ObjRef font_ = kNullObject;
};

TEST_F(GridPainterTest, CellsShowTheirGlyphsLikeFreeTypeRendersThem) {
  const auto made = MakeDejaVuFont(32, 255, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject) << "DejaVuSans could not be read";
  ASSERT_GT(made.glyphs, 180);  // every code of 32 to 255 but the controls

  GridSelection selection(256);
  selection.SelectOnly(65);
  selection.MarkRange(97, 97, true);
  constexpr int kScrollRows = 1, kRows = 7;
  GridPicture grid{font_, 2, &selection, 20, 256, kScrollRows * kCellHeight, {}};
  DibSurface surface(900, kRows * kCellHeight);
  CellImageCache images;
  const PaintReport report = PaintGridCells(surface.dc(), grid, RECT{0, 0, 900, kRows * kCellHeight}, images);
  SavePpm(surface, std::string(::testing::TempDir()) + "fontwindow_dejavu_grid.ppm");
  EXPECT_EQ(report.cells, 20 * kRows);
  EXPECT_FALSE(report.low_memory);

  // Every printable ASCII glyph in view, plain (not selected or marked), against FreeType.
  // Tolerance: the two anti-aliasing rasterisers may differ by a few levels along edges; a
  // glyph in the wrong cell, at the wrong place or scale differs by far more.
  FreeTypeCells judge;
  int compared = 0;
  double worst_mean = 0;
  for (int32_t code = 33; code < 20 * (kScrollRows + kRows); ++code) {
    if (code == 65 || code == 97 || code == 127) continue;
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    if (ch == kNullObject) continue;
    Rect box{};
    CharGetBBox(ch, &box);
    if (box.right < box.left) continue;
    const std::vector<uint8_t> expected =
        judge.Coverage(static_cast<uint32_t>(code), box, 100, -25, 125.0 / kDejaVuUnitsPerEm);
    const int x0 = (code % 20) * kCellWidth, y0 = (code / 20 - kScrollRows) * kCellHeight + kLabelHeight;
    const testing::CellDifference d =
        testing::CompareCell(expected, [&](int x, int y) { return Gray(surface.Pixel(x0 + x, y0 + y)); });
    worst_mean = std::max(worst_mean, d.mean);
    EXPECT_LE(d.mean, 4.0) << "code " << code;
    EXPECT_LE(d.far_off, 12) << "code " << code;
    ++compared;
  }
  EXPECT_GE(compared, 80);
  std::printf("cells compared with FreeType: %d, worst mean difference %.2f levels\n", compared, worst_mean);

  // Tints: the selected cell's empty corner is the selected blue, the marked cell's green; the
  // label strip of the marked cell is green and the grid lines are each picture's.
  const int a_x = 5 * kCellWidth, a_y = (3 - kScrollRows) * kCellHeight;
  EXPECT_EQ(surface.Pixel(a_x + 1, a_y + kLabelHeight + 1), Rgb(CellPictureFill(kPictureImageSelected)));
  EXPECT_EQ(surface.Pixel(a_x + 44, a_y + kLabelHeight + 5), Rgb(CellPictureLine(kPictureImageSelected)));
  const int mark_x = 17 * kCellWidth, mark_y = (4 - kScrollRows) * kCellHeight;
  EXPECT_EQ(surface.Pixel(mark_x + 1, mark_y + kLabelHeight + 1), Rgb(CellPictureFill(kPictureImageMarked)));
  EXPECT_EQ(surface.Pixel(mark_x + 1, mark_y + 1), Rgb(CellPictureFill(kPictureLabelMarked)));
  const int plain_x = 6 * kCellWidth;
  EXPECT_EQ(surface.Pixel(plain_x + 1, a_y + kLabelHeight + 1), 0xFFFFFFu);
  EXPECT_EQ(surface.Pixel(plain_x + 10, a_y + kCellHeight - 1), Rgb(CellPictureLine(kPictureImagePlain)));
}

TEST_F(GridPainterTest, OnlyDrawnCellsAreRenderedAndKeptUntilTheGlyphChanges) {
  // A font with 65,536 slots: the grid renders what the update rectangle shows, nothing more.
  const auto made = MakeDejaVuFont(32, 2000, 65536);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  GridSelection selection(65536);
  const int32_t columns = MinimumColumns(65536);
  GridPicture grid{font_, 1, &selection, columns, 65536, 0, {}};
  DibSurface surface(900, 3 * kCellHeight);
  CellImageCache images;
  PaintGridCells(surface.dc(), grid, RECT{0, 0, 900, 3 * kCellHeight}, images);
  // 20 of the 119 columns fit 900 pixels; of three rows only the codes with a glyph render.
  uint64_t with_glyph = 0;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 20; ++column) {
      with_glyph += FontGetChar(font_, row * columns + column, nullptr, false) != kNullObject ? 1 : 0;
    }
  }
  const uint64_t first = images.Renders();
  EXPECT_EQ(first, with_glyph);
  EXPECT_GT(first, 20u);
  EXPECT_EQ(images.Size(), 60u);  // cells without a glyph are remembered as empty

  // Drawing again renders nothing new; a changed glyph is rendered again, alone.
  PaintGridCells(surface.dc(), grid, RECT{0, 0, 900, 3 * kCellHeight}, images);
  EXPECT_EQ(images.Renders(), first);
  images.Forget(columns + 1);
  PaintGridCells(surface.dc(), grid, RECT{0, 0, 900, 3 * kCellHeight}, images);
  EXPECT_EQ(images.Renders(), first + 1);
  // A partial update visits only the cells it meets.
  images.Clear();
  const PaintReport part = PaintGridCells(surface.dc(), grid, RECT{100, 70, 140, 80}, images);
  EXPECT_EQ(part.cells, 2);  // columns 2 and 3 of row 1
  EXPECT_EQ(images.Renders(), first + 1 + 2);
}

// The images of changed glyphs are made again, as are new ones, in the room the forgotten
// ones gave back, and no other image changes: with more images than one block of room holds,
// every image the cache keeps matches the image a cache of its own makes of that glyph.
TEST_F(GridPainterTest, ImagesMadeAgainLeaveEveryOtherImageAsItWas) {
  const auto made = MakeDejaVuFont(32, 255, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  const auto pixels_of = [](const CellImage* image) {
    std::vector<uint32_t> pixels(size_t{CellImage::kWidth} * CellImage::kHeight);
    for (int y = 0; y < CellImage::kHeight; ++y) {
      image->PutRow(y, 0xFFFFFFFFu, pixels.data() + size_t(y) * CellImage::kWidth);
    }
    return pixels;
  };
  CellImageCache images;
  std::vector<int32_t> codes;
  const CellImage* image = nullptr;
  for (int32_t code = 33; code <= 126; ++code) {
    if (images.ImageOf(font_, code, &image) == CellImageCache::Outcome::kImage)
      codes.push_back(code);
  }
  ASSERT_GT(codes.size(), 64u);
  for (const int32_t code : {32, 40, 90, 120}) images.Forget(code);
  for (const int32_t code : {90, 193, 200, 40, 120, 201}) {
    ASSERT_EQ(images.ImageOf(font_, code, &image), CellImageCache::Outcome::kImage) << code;
    if (code > 126) codes.push_back(code);
  }
  for (const int32_t code : codes) {
    CellImageCache alone;
    const CellImage* own = nullptr;
    ASSERT_EQ(images.ImageOf(font_, code, &image), CellImageCache::Outcome::kImage) << code;
    ASSERT_EQ(alone.ImageOf(font_, code, &own), CellImageCache::Outcome::kImage) << code;
    EXPECT_EQ(pixels_of(image), pixels_of(own)) << "code " << code;
  }
}

TEST_F(GridPainterTest, EmptyPositionsAfterTheLastCellGetOnlyGridLines) {
  const auto made = MakeDejaVuFont(65, 70, 30);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  GridPicture grid{font_, 6, nullptr, 20, 30, 0, {}};
  DibSurface surface(900, 2 * kCellHeight);
  CellImageCache images;
  const PaintReport report = PaintGridCells(surface.dc(), grid, RECT{0, 0, 900, 2 * kCellHeight}, images);
  EXPECT_EQ(report.cells, 30);
  const int x = 12 * kCellWidth, y = kCellHeight;  // the position after cell 29
  EXPECT_EQ(surface.Pixel(x + 20, y + 30), 0xFFFFFFu);
  EXPECT_EQ(surface.Pixel(x + 44, y + 30), Rgb(kEmptyPositionLine));
  EXPECT_EQ(surface.Pixel(x + 20, y + kCellHeight - 1), Rgb(kEmptyPositionLine));
  // Label text is drawn in black in the strip of a cell (decimal mode: "5").
  bool ink = false;
  for (int yy = 0; yy < kLabelHeight - 1; ++yy) {
    for (int xx = 0; xx < kCellWidth - 1; ++xx) ink = ink || Gray(surface.Pixel(5 * kCellWidth + xx, yy)) < 100;
  }
  EXPECT_TRUE(ink);
}

// Glyph images are drawn by the glyph rasteriser: each comes out as when the glyph is drawn
// through GDI+ on a bitmap filled with a white brush, within the few levels by which the two
// anti-aliasing rasterisers differ along edges (the rasteriser measures each pixel's area
// exactly where GDI+ samples it), and images made one after another do not carry anything
// from one glyph to the next.
TEST_F(GridPainterTest, EachGlyphImageIsItsGlyphAsGdiPlusDrawsItOnWhite) {
  const auto made = MakeDejaVuFont(33, 126, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  using bitmaps::kPreviewHeight;
  using bitmaps::kPreviewWidth;
  bitmaps::ColourSurface reference = bitmaps::NewColourSurface(kPreviewWidth, kPreviewHeight);
  ASSERT_NE(reference.dc, nullptr);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  const size_t pixels = size_t{kPreviewWidth} * kPreviewHeight;
  CellImageCache images;
  int compared = 0, worst = 0;
  long total = 0;
  for (int32_t code = 33; code <= 126; ++code) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    const CellImage* image = nullptr;
    if (images.ImageOf(font_, code, &image) != CellImageCache::Outcome::kImage) continue;
    const bitmaps::PreviewGlyph glyph = PreviewGlyphOf(ch, font_);
    const RECT all{0, 0, kPreviewWidth, kPreviewHeight};
    FillRect(reference.dc, &all, white);
    const int margin = static_cast<int>(kPreviewHeight * 0.15 + 0.5);
    bitmaps::DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
    rect.fit_horizontally = true;
    bitmaps::DrawCharInRect(reference.dc, glyph, bitmaps::PreviewStyle{}, rect);
    GdiFlush();
    const auto* bits = static_cast<const uint32_t*>(reference.bits);
    std::vector<uint32_t> got_pixels(pixels);  // bottom row first, as the reference's
    for (int y = 0; y < kPreviewHeight; ++y) {
      image->PutRow(y, 0xFFFFFFFFu, got_pixels.data() + size_t(kPreviewHeight - 1 - y) * kPreviewWidth);
    }
    int glyph_worst = 0;
    for (size_t i = 0; i < pixels; ++i) {
      const uint32_t want = bits[i] & 0xFFFFFF, got = got_pixels[i];
      ASSERT_EQ(got >> 24, 0u) << "code " << code;
      ASSERT_TRUE((got & 0xFF) == ((got >> 8) & 0xFF) && (got & 0xFF) == ((got >> 16) & 0xFF)) << "code " << code;
      const int off = std::abs(int(want & 0xFF) - int(got & 0xFF));
      glyph_worst = std::max(glyph_worst, off);
      total += off;
    }
    EXPECT_LE(glyph_worst, 24) << "code " << code;
    worst = std::max(worst, glyph_worst);
    ++compared;
  }
  EXPECT_GT(compared, 80);
  const double mean = double(total) / (double(compared) * double(pixels));
  EXPECT_LT(mean, 0.5);
  std::printf("glyph images against GDI+: %d glyphs, mean difference %.3f levels, largest %d\n", compared, mean, worst);
  DeleteObject(white);
  bitmaps::FreeColourSurface(reference);
}

// A glyph whose style strokes its outline is drawn through GDI+; its cell image keeps that
// picture pixel for pixel, top row first, whether a gray fill is under the stroke or not.
TEST_F(GridPainterTest, AStrokedGlyphsImageIsTheGdiPlusPictureOfIt) {
  const auto made = MakeDejaVuFont(65, 90, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  using bitmaps::kPreviewHeight;
  using bitmaps::kPreviewWidth;
  struct Styled {
    int32_t code, fill_mode;
    double fill_gray, line_gray, width;
  };
  const Styled styled[] = {{'O', 2, 0, 0.0, 3}, {'B', 0, 0.6, 0.2, 2}, {'W', 1, 0.3, 0.5, 1}};
  bitmaps::ColourSurface reference = bitmaps::NewColourSurface(kPreviewWidth, kPreviewHeight);
  ASSERT_NE(reference.dc, nullptr);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  CellImageCache images;
  for (const Styled& s : styled) {
    const ObjRef ch = FontGetChar(font_, s.code, nullptr, false);
    ASSERT_NE(ch, kNullObject);
    const auto u = [](double v) { return static_cast<Fixed>(std::lround(v * 65536)); };
    PutObject(ch, kTagStyle, kTagHandOver,
              NewQlmStyle(kClassQlmStyle, s.fill_mode, u(s.fill_gray), true, u(s.line_gray), 0, 0, u(s.width)));
    const CellImage* image = nullptr;
    ASSERT_EQ(images.ImageOf(font_, s.code, &image), CellImageCache::Outcome::kImage) << s.code;

    const bitmaps::PreviewGlyph glyph = PreviewGlyphOf(ch, font_);
    bitmaps::PreviewStyle style;
    style.fill_mode = s.fill_mode;
    style.stroke = true;
    style.fill_gray = s.fill_gray;
    style.line_gray = s.line_gray;
    style.stroke_width = s.width;
    const RECT all{0, 0, kPreviewWidth, kPreviewHeight};
    FillRect(reference.dc, &all, white);
    const int margin = static_cast<int>(kPreviewHeight * 0.15 + 0.5);
    bitmaps::DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
    rect.fit_horizontally = true;
    bitmaps::DrawCharInRect(reference.dc, glyph, style, rect);
    GdiFlush();
    const auto* bits = static_cast<const uint32_t*>(reference.bits);  // bottom row first
    int differing = 0, inked = 0;
    uint32_t row[kPreviewWidth];
    for (int y = 0; y < kPreviewHeight; ++y) {
      image->PutRow(y, 0xFFFFFFFFu, row);
      for (int x = 0; x < kPreviewWidth; ++x) {
        const uint32_t want = bits[size_t(kPreviewHeight - 1 - y) * kPreviewWidth + x] & 0xFFFFFF;
        differing += row[x] != want;
        inked += want != 0xFFFFFF;
      }
    }
    EXPECT_EQ(differing, 0) << "code " << s.code;
    EXPECT_GT(inked, 40) << "code " << s.code;
  }
  DeleteObject(white);
  bitmaps::FreeColourSurface(reference);
}

// A glyph is filled from one point array in which each segment adds only the points after
// its start. The fill comes out word for word as that of a path built a segment at a time,
// where every line and curve also names the point it starts from, under both fill rules.
TEST_F(GridPainterTest, GlyphFillsMatchPathsBuiltOneSegmentAtATime) {
  const auto made = MakeDejaVuFont(33, 255, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  constexpr int kSide = 150;
  DibSurface drawn(kSide, kSide), reference(kSide, kSide);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  const RECT all{0, 0, kSide, kSide};
  int compared = 0;
  for (const int fill_mode : {0, 1}) {
    for (int32_t code = 33; code <= 255; ++code) {
      const ObjRef ch = FontGetChar(font_, code, nullptr, false);
      if (ch == kNullObject) continue;
      const bitmaps::PreviewGlyph glyph = bitmaps::PreviewGlyphOfCharacter(ch);
      if (glyph.contours.empty()) continue;
      bitmaps::PreviewStyle style;
      style.fill_mode = fill_mode;
      FillRect(drawn.dc(), &all, white);
      FillRect(reference.dc(), &all, white);
      bitmaps::DrawCharInRect(drawn.dc(), glyph, style, bitmaps::DrawInRect{0, 0, kSide, kSide});

      // The same placement: the em from the top edge, the advance from the left edge.
      const double a = glyph.ascent / 65536.0, d = std::abs(glyph.descent / 65536.0);
      const double s = (kSide - 1) / (a + d), oy = s * a;
      auto x = [&](Fixed v) { return static_cast<Gdiplus::REAL>(s * (v / 65536.0)); };
      auto y = [&](Fixed v) { return static_cast<Gdiplus::REAL>(oy - s * (v / 65536.0)); };
      Gdiplus::GraphicsPath path(fill_mode == 1 ? Gdiplus::FillModeAlternate : Gdiplus::FillModeWinding);
      for (const bitmaps::ScanContour& c : glyph.contours) {
        path.StartFigure();
        bitmaps::ScanPoint at = c.start;
        for (const bitmaps::ScanSegment& seg : c.segments) {
          if (seg.curve) {
            path.AddBezier(x(at.x), y(at.y), x(seg.c1.x), y(seg.c1.y), x(seg.c2.x), y(seg.c2.y), x(seg.to.x), y(seg.to.y));
          } else {
            path.AddLine(x(at.x), y(at.y), x(seg.to.x), y(seg.to.y));
          }
          at = seg.to;
        }
        path.CloseFigure();
      }
      Gdiplus::Graphics g(reference.dc());
      g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
      const Gdiplus::SolidBrush black(Gdiplus::Color(0, 0, 0));
      g.FillPath(&black, &path);

      int differing = 0;
      for (int py = 0; py < kSide; ++py) {
        for (int px = 0; px < kSide; ++px) differing += drawn.Pixel(px, py) != reference.Pixel(px, py);
      }
      EXPECT_EQ(differing, 0) << "code " << code << ", fill mode " << fill_mode;
      ++compared;
    }
  }
  EXPECT_GT(compared, 300);
  DeleteObject(white);
}

// Painting whitens only what no cell paints over: on any background, for updates that cut
// through cells, scrolled grids, empty glyphs, tinted cells, empty positions after the last
// cell and margins beyond the last column and row, every pixel comes out as when the whole
// update is filled white before the cells are drawn, and nothing outside the update changes
// but the cells that reach into it.
TEST_F(GridPainterTest, CellsPaintTheSamePixelsAsOverAnUpdateFilledWhiteFirst) {
  const auto made = MakeDejaVuFont(32, 255, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  GridSelection selection(256);
  selection.SelectOnly(65);
  selection.MarkRange(97, 99, true);
  struct Case {
    const char* name;
    int32_t columns, count, scroll_y;
    RECT update;
    std::vector<std::pair<POINT, uint32_t>> outside{};  // pixels beyond the update, as they must stay
  };
  constexpr COLORREF kGreen = RGB(10, 200, 30);
  const uint32_t tinted_green = Rgb(kGreen) & Rgb(CellPictureLine(kPictureImageSelected));
  const Case cases[] = {
      {"whole surface", 20, 256, 0, {0, 0, 1000, 420}},
      {"cut through cells, scrolled", 20, 256, 3 * kCellHeight + 13, {37, 21, 500, 260}},
      {"empty positions and rows beyond the last", 20, 50, 0, {0, 0, 1000, 420}},
      {"margin beyond the last column", 6, 256, kCellHeight + 5, {10, 7, 400, 300}},
      {"within one cell", 20, 256, 2 * kCellHeight, {50, 20, 80, 50}},
      // The space's image area (x 540 to 583, y 75 to 116) left of and above the update keeps
      // the background; the selected cell's grid lines (x 269, y 235) beyond it are only tinted.
      {"cut through the empty glyph of the space",
       20,
       256,
       0,
       {560, 90, 700, 200},
       {{{559, 100}, Rgb(kGreen)}, {{545, 80}, Rgb(kGreen)}, {{570, 89}, Rgb(kGreen)}}},
      {"cut through the selected cell's grid lines",
       20,
       256,
       0,
       {200, 200, 269, 235},
       {{{269, 210}, tinted_green}, {{230, 235}, tinted_green}}},
      // Rows cut only across: row 2, every cell an image in the plain tint, is painted above the
      // update too (its grid line at x 44); row 3 holds the selected cell, whose grid lines
      // below the update are only tinted.
      {"rows cut across, one of them with the selected cell",
       20,
       256,
       0,
       {0, 138, 1000, 207},
       {{{44, 135}, Rgb(CellPictureLine(kPictureImagePlain))},
        {{269, 220}, tinted_green},
        {{230, 235}, tinted_green}}},
      // Row 1, cut across its bottom, holds the space: its image area below the update keeps
      // the background.
      {"row with the space cut across", 20, 256, 0, {0, 0, 1000, 100}, {{{570, 110}, Rgb(kGreen)}}},
      // Row 2 with its first and last cells cut at the sides, every cell an image in the plain
      // tint: the last one's grid line beyond the update is painted too.
      {"row cut at both sides",
       20,
       256,
       0,
       {20, 118, 880, 177},
       {{{899, 150}, Rgb(CellPictureLine(kPictureImagePlain))}}},
      // Row 3 with the selected cell cut at its left side: its grid line left of the update is
      // only tinted.
      {"row cut through the selected cell's side",
       20,
       256,
       0,
       {250, 177, 1000, 236},
       {{{230, 235}, tinted_green}}},
  };
  const HBRUSH green = CreateSolidBrush(kGreen);
  const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  constexpr int kW = 1000, kH = 420;
  const RECT all{0, 0, kW, kH};
  for (const Case& c : cases) {
    const GridPicture grid{font_, 2, &selection, c.columns, c.count, c.scroll_y, {}};
    DibSurface painted(kW, kH), reference(kW, kH);
    FillRect(painted.dc(), &all, green);
    FillRect(reference.dc(), &all, green);
    FillRect(reference.dc(), &c.update, white);
    CellImageCache painted_images, reference_images;
    const PaintReport a = PaintGridCells(painted.dc(), grid, c.update, painted_images);
    const PaintReport b = PaintGridCells(reference.dc(), grid, c.update, reference_images);
    EXPECT_EQ(a.cells, b.cells) << c.name;
    EXPECT_GT(a.cells, 0) << c.name;
    int differing = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) differing += painted.Pixel(x, y) != reference.Pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << c.name;
    for (const auto& [at, colour] : c.outside) {
      EXPECT_EQ(painted.Pixel(at.x, at.y), colour) << c.name << " at " << at.x << ", " << at.y;
    }
  }
  DeleteObject(green);
  DeleteObject(white);
}

// Every pixel of a few grids, pinned by checksum: label strips plain, flagged and marked in runs
// and alone, cells selected and marked side by side, empty positions, updates cut through cells.
// The numbers are those of the same grids with each cell's strip and grid lines drawn cell by
// cell, on their own; a mismatch leaves the picture in the temporary folder.
TEST_F(GridPainterTest, CellsPaintThePixelsRecordedForTheirGrids) {
  const auto made = MakeDejaVuFont(32, 255, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  // Glyphs with flags bit 0 clear get the flagged strip: one alone, a run of three, and one
  // beside marked cells.
  for (const int32_t code : {35, 40, 41, 42, 100}) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    ASSERT_NE(ch, kNullObject);
    PutLong(ch, kTagFlags, 0, TagLong(ch, kTagFlags) & ~1);
  }
  for (const int32_t code : {36, 37, 38}) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    PutLong(ch, kTagFlags, 0, TagLong(ch, kTagFlags) | 1);
  }
  GridSelection selection(256);
  selection.SelectRange(64, 66, true);
  selection.MarkRange(97, 99, true);
  selection.MarkRange(66, 67, true);
  selection.MarkRange(101, 101, true);
  struct Case {
    const char* name;
    int32_t columns, count, scroll_y;
    RECT update;
    uint64_t checksum;
  };
  const Case cases[] = {
      {"whole surface", 20, 256, 0, {0, 0, 1000, 420}, 16524127291242657906u},
      {"cut through cells, scrolled", 20, 256, 3 * kCellHeight + 13, {37, 21, 500, 260}, 8801237201239661818u},
      {"empty positions and rows beyond the last", 20, 50, 0, {0, 0, 1000, 420}, 7839544948418935880u},
      {"within one cell", 20, 256, 2 * kCellHeight, {50, 20, 80, 50}, 1355587990841377762u},
      {"margin beyond the last column", 6, 256, kCellHeight + 5, {10, 7, 400, 300}, 2237494393203904164u},
  };
  constexpr int kW = 1000, kH = 420;
  const RECT all{0, 0, kW, kH};
  const HBRUSH green = CreateSolidBrush(RGB(10, 200, 30));
  for (const Case& c : cases) {
    const GridPicture grid{font_, 2, &selection, c.columns, c.count, c.scroll_y, {}};
    DibSurface painted(kW, kH);
    FillRect(painted.dc(), &all, green);
    CellImageCache images;
    PaintGridCells(painted.dc(), grid, c.update, images);
    quill::testing::FnvChecksum sum;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) sum.Add(painted.Pixel(x, y));
    }
    const std::string picture = ::testing::TempDir() + "grid_cells_" + std::to_string(&c - cases) + ".ppm";
    SavePpm(painted, picture);
    EXPECT_EQ(sum.value(), c.checksum) << c.name << ": the picture is " << picture;
  }
  DeleteObject(green);
}

// A character label reads only the Unicode value it shows, and shows what it would with all of
// the names read: the character's tag, else the encoding name's value, for characters with
// and without a tag and for a code that has no character.
TEST_F(GridPainterTest, CharacterLabelsShowTheUnicodeValueTheFullNamesGive) {
  const auto made = testing::MakeDejaVuFont(65, 70, 256);
  font_ = made.font;
  ASSERT_NE(font_, kNullObject);
  PutLong(FontGetChar(font_, 66, nullptr, false), kTagUnicode, 0, 0x3B2);  // tagged, unlike its name
  const uint32_t shown_only = FactsForLabelMode(kLabelCharacter);
  ASSERT_EQ(shown_only & kFactNames, 0u);
  for (const int32_t code : {65, 66, 67, 71, 200}) {
    const ObjRef ch = FontGetChar(font_, code, nullptr, false);
    const GlyphFacts all = ReadGlyphFacts(font_, code, ch, kFactNames);
    const GlyphFacts shown = ReadGlyphFacts(font_, code, ch, shown_only);
    EXPECT_EQ(ShownUnicode(shown), ShownUnicode(all)) << code;
    EXPECT_EQ(GridLabel(kLabelCharacter, shown), GridLabel(kLabelCharacter, all)) << code;
  }
  EXPECT_EQ(ShownUnicode(ReadGlyphFacts(font_, 66, shown_only)), 0x3B2);
  EXPECT_EQ(ShownUnicode(ReadGlyphFacts(font_, 67, shown_only)), 0x43);
}

// Whole pages of a font window's grid (1449 x 745 pixels, 32 columns) over fonts of three
// outline kinds, pinned by checksum: the first page and a page scrolled to cut through rows,
// with a selection, marks and flagged glyphs on them. The pictures are left in the temporary
// folder to look at.
TEST_F(GridPainterTest, PagesOfRealFontsPaintTheirRecordedPixels) {
  struct Page {
    const char* name;
    const char* path;
    int32_t scroll_y;
    uint64_t checksum;
  };
  const Page pages[] = {
      {"dejavu_first", kDejaVuSans, 0, 14642296472482962929u},
      {"dejavu_scrolled", kDejaVuSans, 15 * kCellHeight + 23, 17327052592113681787u},
      {"heros_first", "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf", 0, 9340249979395582434u},
      {"heros_scrolled", "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
       15 * kCellHeight + 23, 17988519688635464104u},
      {"nimbus_first", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 0, 17437248151696544483u},
      {"nimbus_scrolled", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 15 * kCellHeight + 23, 16903708585673784343u},
  };
  constexpr int kW = 1449, kH = 745, kColumns = 32, kCount = 1024;
  for (const Page& page : pages) {
    const auto made = testing::MakeModelFont(page.path, 32, kCount - 1, kCount);
    ASSERT_NE(made.font, kNullObject) << page.path;
    ASSERT_GT(made.glyphs, 200) << page.path;
    for (const int32_t code : {35, 40, 41, 42, 100, 600, 601, 700}) {
      const ObjRef ch = FontGetChar(made.font, code, nullptr, false);
      if (ch != kNullObject) PutLong(ch, kTagFlags, 0, TagLong(ch, kTagFlags) & ~1);
    }
    GridSelection selection(kCount);
    selection.SelectRange(64, 70, true);
    selection.SelectRange(610, 612, true);
    selection.MarkRange(97, 99, true);
    selection.MarkRange(66, 67, true);
    selection.MarkRange(620, 640, true);
    const GridPicture grid{made.font, 2, &selection, kColumns, kCount, page.scroll_y, {}};
    DibSurface painted(kW, kH);
    CellImageCache images;
    const PaintReport report = PaintGridCells(painted.dc(), grid, RECT{0, 0, kW, kH}, images);
    EXPECT_GT(report.cells, 300) << page.name;
    quill::testing::FnvChecksum sum;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) sum.Add(painted.Pixel(x, y));
    }
    const std::string picture = ::testing::TempDir() + "grid_page_" + page.name + ".ppm";
    SavePpm(painted, picture);
    EXPECT_EQ(sum.value(), page.checksum) << page.name << ": the picture is " << picture;
    Release(made.font);
  }
}

}  // namespace
}  // namespace fontwindow
