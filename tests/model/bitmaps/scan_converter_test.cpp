#include "model/bitmaps/scan_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;


// A polygon contour through the points (outline units).
ScanContour Polygon(std::initializer_list<std::pair<double, double>> points) {
  ScanContour c;
  bool first = true;
  for (auto [x, y] : points) {
    if (first) {
      c.start = {F(x), F(y)};
      first = false;
    } else {
      c.segments.push_back({false, {}, {}, {F(x), F(y)}});
    }
  }
  return c;
}

// Outline units equal pixels: em 16 units at 16 pixels per em, no grid fitting.
ScanResult RenderPlain(std::vector<ScanContour> contours, GlyphRect box, double width = 0,
                       ScanPaint paint = ScanPaint::kFill) {
  ScanGlyph glyph;
  glyph.contours = std::move(contours);
  glyph.box = box;
  glyph.width = F(width);
  const ScanFont font{F(16), F(12), F(4), F(1)};
  return RenderOutline(glyph, font, {16, 12, 4}, kScanNoGrid, paint);
}


TEST(ScanConverter, UnitSquareInksItsPixelAndTheDownwardCrossing) {
  const GlyphRect box{0, 0, F(1), F(1)};
  EXPECT_EQ(Inked(RenderPlain({Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}, box).bitmap), (Pixels{{0, 0}}));
  EXPECT_EQ(Inked(RenderPlain({Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}})}, box).bitmap), (Pixels{{0, 0}, {1, 0}}));
}

TEST(ScanConverter, ThinFeaturesSurviveThroughDropoutControl) {
  // A bar 0.6 pixels high between the scan lines 0.5 and 1.5.
  const ScanResult bar = RenderPlain({Polygon({{0, 0.6}, {4, 0.6}, {4, 1.2}, {0, 1.2}})}, {0, F(0.6), F(4), F(1.2)});
  EXPECT_EQ(Inked(bar.bitmap), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  // A stem 0.3 pixels wide whose edges both round to column 2, left edge walked downward.
  const ScanResult stem = RenderPlain({Polygon({{2.1, 3}, {2.1, 0}, {2.4, 0}, {2.4, 3}})}, {F(2.1), 0, F(2.4), F(3)});
  EXPECT_EQ(Inked(stem.bitmap), (Pixels{{2, 0}, {2, 1}, {2, 2}}));
  // Too far apart for the vertical repair: a bar 3 pixels high is filled, not patched.
  const ScanResult thick = RenderPlain({Polygon({{0, 0}, {2, 0}, {2, 3}, {0, 3}})}, {0, 0, F(2), F(3)});
  EXPECT_EQ(Inked(thick.bitmap).size(), 6u);
}

// Crossings of column-centre lines recorded in any order are paired within their column
// from the bottom up: a pair between 1/4 and 2 pixels apart inks the pixel of its middle.
// Columns near each other and columns far apart (more than the record holds) alike.
TEST(ScanConverter, DropoutPairsCrossingsOfEachColumnInOrder) {
  const double near = 3.5, far = 1000.5;
  for (double second : {near, far}) {
    ScanContext context;
    // Column 1.5: 1.0 and 1.5 pair (middle 1.25, row 1), 5.0 and 5.7 pair (row 5). The second
    // column: 2.0 and 2.1 are too close, 6.0 and 9.0 too far apart, 10.0 and 11.0 pair (row 10).
    const std::pair<double, double> crossings[] = {
        {1.5, 5.7}, {second, 9.0},  {1.5, 1.0}, {second, 2.1}, {second, 6.0},
        {1.5, 5.0}, {second, 11.0}, {1.5, 1.5}, {second, 2.0}, {second, 10.0}};
    for (auto [x, y] : crossings) context.vertical.push_back({F(x), F(y)});
    context.downward.push_back({7, 8});
    const std::vector<ScanPoint> got = DropoutPixels(context);
    std::set<std::pair<int, int>> pixels;
    for (const ScanPoint& p : got) pixels.insert({p.x, p.y});
    const int column = static_cast<int>(second);
    EXPECT_EQ(pixels, (std::set<std::pair<int, int>>{{7, 8}, {1, 1}, {1, 5}, {column, 10}}))
        << second;
    EXPECT_EQ(got.size(), 4u);
    EXPECT_TRUE(std::is_sorted(
        context.vertical.begin(), context.vertical.end(),
        [](ScanPoint a, ScanPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }));
  }
}

TEST(ScanConverter, EdgesShorterThanAThirtySecondCrossNothing) {
  // A sliver 1/64 pixel tall lying across a scan line: no crossing, no span, no pixel.
  const ScanResult sliver =
      RenderPlain({Polygon({{0, 0.495}, {3, 0.495}, {3, 0.51}, {0, 0.51}})}, {0, F(0.495), F(3), F(0.51)});
  EXPECT_TRUE(sliver.bitmap.HasNoPixels());
}

TEST(ScanConverter, WidthIsTheScaledAdvanceRoundedAlsoForEmptyGlyphs) {
  struct Case {
    double width;
    int ppem;
    Fixed expected;
  } cases[] = {{1000, 12, F(12)}, {500, 12, F(6)}, {541, 12, F(6)}, {583, 12, F(7)}, {0, 12, 0}};
  for (const Case& c : cases) {
    ScanGlyph glyph;
    glyph.box = kEmptyBounds;
    glyph.width = F(c.width);
    const ScanResult r = RenderOutline(glyph, {F(1000), F(800), F(200), F(100)}, {c.ppem, 9, 3}, 0);
    EXPECT_EQ(r.width, c.expected) << c.width;
    EXPECT_TRUE(r.bitmap.HasNoPixels());
  }
}

TEST(ScanConverter, CrossingsLandWhereTheOutlineCrossesTheScanLine) {
  // A chain of edges under 1/32 pixel tall (a long flat top, then a short slope through the
  // scan line 0.5 at x = 0.47) crosses where its sloped edge does, not on the line from the
  // chain's start 10 pixels away, so row 0 is filled from column 0 (the shape is too tall
  // for the column-centre repair to mend it).
  const ScanResult flat_top = RenderPlain({Polygon({{0, -3}, {10, -3}, {10, 0.52}, {1, 0.52}, {0.2, 0.49}})},
                                          {0, F(-3), F(10), F(0.52)});
  int row_zero = 0;
  for (int x = -1; x <= 10; ++x) row_zero += flat_top.bitmap.At(x, 0) ? 1 : 0;
  EXPECT_EQ(row_zero, 10);
  EXPECT_TRUE(flat_top.bitmap.At(0, 0));
  // A left edge crossing the scan line 49.5 a hair (under 1/65536) left of the centre 64.5:
  // that centre is inside, which truncating the crossing towards zero would lose.
  auto px = [](double sixty_fourths) { return sixty_fourths / 64; };
  const ScanResult hairline = RenderPlain(
      {Polygon({{px(4718), px(4687)}, {px(2673), px(-578)}, {px(6000), px(-578)}, {px(6000), px(4687)}})},
      {F(px(2673)), F(px(-578)), F(px(6000)), F(px(4687))});
  EXPECT_TRUE(hairline.bitmap.At(64, 49));
  EXPECT_FALSE(hairline.bitmap.At(63, 49));
}

TEST(ScanConverter, OutlineModeSetsCrossingsAndNothingDrawsNothing) {
  const GlyphRect box{0, 0, F(6), F(6)};
  auto square = [] { return std::vector<ScanContour>{Polygon({{0.2, 0.2}, {5.8, 0.2}, {5.8, 5.8}, {0.2, 5.8}})}; };
  const Pixels outline = Inked(RenderPlain(square(), box, 0, ScanPaint::kOutline).bitmap);
  EXPECT_TRUE(outline.count({0, 3}) && outline.count({6, 3}) && outline.count({3, 0}) && outline.count({3, 6}));
  EXPECT_FALSE(outline.count({3, 3}));
  const ScanResult nothing = RenderPlain(square(), box, 7, ScanPaint::kNothing);
  EXPECT_TRUE(nothing.bitmap.HasNoPixels());
  EXPECT_EQ(nothing.width, F(7));
}

TEST(ScanConverter, GridFittingPutsStemEdgesOnWholePixels) {
  // A stem from 110 to 190 units at 0.1 px per unit: 11.0 to 19.0 pixels, width 8.
  ScanGlyph glyph;
  glyph.contours = {Polygon({{110, 0}, {190, 0}, {190, 500}, {110, 500}})};
  glyph.box = {F(110), 0, F(190), F(500)};
  glyph.x_stems = {{F(113), F(186), F(80)}};
  const ScanFont font{F(1000), F(800), F(200), F(10)};
  PrepareGrid(CurrentScanContext(), glyph, font, F(0.1), 0);
  const GridMap& x = CurrentScanContext().x_map;
  EXPECT_EQ(x.Map(F(113)), F(11));
  EXPECT_EQ(x.Map(F(186)), F(19));  // 7.3 pixels scaled, but the fitted width 8 wins
  EXPECT_EQ(x.Map(F(100)), F(10));  // the anchor left of the box
  ResetScanContext();
  EXPECT_EQ(CurrentScanContext().x_map.Count(), 0);
}

TEST(GridMap, CloseKeysCollapseAndZonesSnap) {
  GridMap map;
  map.Reset(F(1));
  map.AddKey(F(10));
  map.AddKey(F(10.1));  // a quarter unit apart or less: the lower one goes
  map.AddKey(F(20));
  map.Finalize();
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.KeyAt(0), F(10.1));
  GridMap zoned;
  zoned.Reset(F(0.01));
  zoned.SetZones({F(700), F(800), F(500), 0, F(-200)});
  zoned.AddKey(F(690));  // 6.9 pixels lands on the 7-pixel zone
  zoned.AddKey(F(540));  // 5.4 pixels is within a pixel of zone 5 and lands on it
  zoned.Finalize();
  EXPECT_EQ(zoned.Map(F(690)), F(7));
  EXPECT_EQ(zoned.Map(F(540)), F(5));
}

}  // namespace
}  // namespace bitmaps
