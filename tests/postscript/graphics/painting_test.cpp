/*
 * Checks path building and painting by issuing graphics calls on the current state, then reading
 * back the converted path, the pending error, pen widths or single canvas pixels. The fixture
 * supplies a fresh state and a white 200 by 120 canvas for each test, which the loops and pixel
 * indexes here depend on. Within one test the state carries over, so cases that share it begin
 * with a new path, a cleared canvas or a restored mode. Several tests also rely on a fill or
 * stroke leaving an empty path behind.
 */
#include "graphics_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"

namespace graphics::testing {
namespace {

using Painting = GraphicsTest;

std::vector<uint8_t> TypesOf(const PolyDraw& poly) { return poly.types; }

// Each case builds its path on the current state and compares only the point types; types is not
// looked at when no result is expected. The block after the loop covers the coordinates.
TEST_F(Painting, PolyDrawForms) {
  struct Case {
    const char* name;
    void (*build)();
    bool made;
    std::vector<uint8_t> types;
  };
  const Case cases[] = {
      {"two moves collapse",
       [] {
         GMoveTo(F(1), F(1));
         GMoveTo(F(2), F(2));
         GLineTo(F(3), F(3));
       },
       true, {kPolyMove, kPolyLine}},
      {"trailing move dropped",
       [] {
         GMoveTo(F(1), F(1));
         GLineTo(F(3), F(3));
         GMoveTo(F(5), F(5));
       },
       true, {kPolyMove, kPolyLine}},
      {"close after a move drops it",
       [] {
         // The second close finds only a lone move, so that move vanishes and the close flag stays
         // on the line of the first figure.
         GMoveTo(F(1), F(1));
         GLineTo(F(3), F(3));
         GClosePath();
         GMoveTo(F(5), F(5));
         GClosePath();
       },
       true, {kPolyMove, kPolyLine | kPolyClose}},
      {"curve", [] {
         // One curve takes three entries, two controls and the end point, and only the last
         // carries the close flag.
         GMoveTo(F(1), F(1));
         GCurveTo(F(2), F(2), F(3), F(3), F(4), F(1));
         GClosePath();
       },
       true, {kPolyMove, kPolyBezier, kPolyBezier, kPolyBezier | kPolyClose}},
      {"a lone move", [] { GMoveTo(F(1), F(1)); }, false, {}},
  };
  for (const Case& c : cases) {
    GNewPath();
    c.build();
    PolyDraw poly;
    EXPECT_EQ(GPathToPolyDraw(*GCurrent().path, poly), c.made) << c.name;
    if (c.made) {
      EXPECT_EQ(TypesOf(poly), c.types) << c.name;
    }
  }
  GNewPath();
  // 1.25 rounds to 1, 7.5 to 8 and -3.5 to -4, while the bounds keep the fractions.
  GMoveTo(F(1.25), F(7.5));
  GLineTo(F(-3.5), F(2));
  PolyDraw poly;
  ASSERT_TRUE(GPathToPolyDraw(*GCurrent().path, poly));
  EXPECT_EQ(poly.points[0], (FixedPoint{F(1), F(8)}));  // whole units, halves away from zero
  EXPECT_EQ(poly.points[1], (FixedPoint{F(-4), F(2)}));
  EXPECT_EQ(poly.bounds, (Rect{F(-3.5), F(2), F(1.25), F(7.5)}));  // unrounded
}

TEST_F(Painting, LinesNeedACurrentPoint) {
  GNewPath();
  GLineTo(F(10), F(10));
  EXPECT_EQ(GPendingError(), kErrNoCurrentPoint);
  EXPECT_TRUE(GCurrent().path->Empty());
  // Starts away from zero so that the check proves the call wrote (0, 0) when there is no current
  // point.
  FixedPoint p{1, 1};
  GGetCurrentPoint(p);
  EXPECT_EQ(p, (FixedPoint{0, 0}));
  GMoveTo(F(3), F(4));
  GRLineTo(F(2), F(0));
  GGetCurrentPoint(p);
  EXPECT_EQ(p, (FixedPoint{F(5), F(4)}));
}

TEST_F(Painting, PenWidthsDashesAndHairlines) {
  // The 0.2 dash is raised to one pixel, and each of the two lengths appears twice, giving four
  // entries.
  EXPECT_EQ(DevicePenDashes(GraphicsDash{{F(0.2), F(3)}, 0}), (std::vector<double>{1, 1, 3, 3}));
  struct Case {
    int mode;
    Fixed expected;
  };
  // Width 0 means one device pixel expressed in logical units. At 96 dots per inch that is 1440 /
  // 96 = 15 twips, and 1000 / 96 rounds to 10 thousandths of an inch.
  for (const Case& c : {Case{kMapText, F(1)}, Case{kMapTwips, F(15)}, Case{kMapLoEnglish, F(1)},
                        Case{kMapHiEnglish, F(10)}}) {
    canvas->SetMappingMode(c.mode, 96);
    EXPECT_EQ(GPenWidth(*canvas, 0), c.expected) << c.mode;
  }
  // Back to one unit per pixel, so that only the scale acts on the width: 2 times 3 is 6, and 2
  // again once the width is unscaled.
  canvas->SetMappingMode(kMapText);
  GScale(F(3), F(3));
  EXPECT_EQ(GPenWidth(*canvas, F(2)), F(6));
  GSetUnscaledLineWidth(true);
  EXPECT_EQ(GPenWidth(*canvas, F(2)), F(2));
}

TEST_F(Painting, ExclusiveOrDrawnTwiceGivesBackEveryPixel) {
  // A picture with antialiased content first, so that pixels of every value are involved.
  SetDrawFlag(1);
  GSetRGB24(0x3366CC);
  GFillOval(Rect{F(10), F(10), F(150), F(100)});
  // Antialiasing goes off before the exclusive or: whole pixels flip and flip back, whereas
  // blended edge pixels would not cancel.
  SetDrawFlag(0);
  std::vector<uint32_t> before;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) before.push_back(canvas->PixelAt(x, y));
  GSetDrawMode(1);
  GSetRGB24(0xFFFFFF);
  GSetLineWidth(F(3));
  for (int pass = 0; pass < 2; ++pass) {
    GMoveTo(F(5), F(5));
    GCurveTo(F(200), F(0), F(0), F(120), F(190), F(110));
    GStroke();
    GFillRoundRect(Rect{F(40), F(20), F(120), F(90)}, F(15));
    if (pass == 0) {
      // Guards against passing with nothing drawn: (80, 50) lies inside the round rectangle, so
      // the first pass must change it.
      EXPECT_NE(canvas->PixelAt(80, 50), before[50 * 200 + 80]);
    }
  }
  std::vector<uint32_t> after;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) after.push_back(canvas->PixelAt(x, y));
  EXPECT_EQ(after, before);
}

TEST_F(Painting, RasterModesOfThePathPainter) {
  canvas->Clear(0x80FF40);
  struct Case {
    int16_t mode;
    uint32_t pen;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, 0xFFFFFF, 0xFFFFFF},               // copy: white stays white
      {1, 0xFF00FF, 0x80FF40 ^ 0xFF00FF},    // exclusive or
      {2, 0x0F0F0F, 0x80FF40 & 0x0F0F0F},    // and
      {3, 0xFFFFFF, 0x000000},               // black
  };
  for (const Case& c : cases) {
    canvas->Clear(0x80FF40);
    GSetDrawMode(c.mode);
    // Swaps the outer bytes, since GSetRGB24 takes red in the low byte while the table and PixelAt
    // have it in the high one: 0x112233 is passed as 0x332211.
    GSetRGB24((c.pen >> 16) | (c.pen & 0xFF00) | (c.pen & 0xFF) << 16);
    GMoveTo(F(10), F(10));
    GLineTo(F(60), F(10));
    GLineTo(F(60), F(60));
    GClosePath();
    GFill();
    // The triangle covers the side where x exceeds y, so (50, 20) is inside and (15, 50) must keep
    // the background.
    EXPECT_EQ(canvas->PixelAt(50, 20), c.expected) << c.mode;
    EXPECT_EQ(canvas->PixelAt(15, 50), 0x80FF40u) << c.mode;
  }
}

TEST_F(Painting, SuspendedPaintingDrawsNothingButClearsThePath) {
  GSuspendPainting();
  GRectPath(Rect{F(0), F(0), F(100), F(100)});
  GFill();
  EXPECT_EQ(canvas->PixelAt(50, 50), 0xFFFFFFu);
  // The fill is suppressed but still consumes the path, so the rectangle cannot reappear in the
  // stroke after painting resumes.
  EXPECT_TRUE(GCurrent().flags & kNoCurrentPoint);
  GResumePainting();
  GMoveTo(F(50), F(50));
  GStroke();  // a lone move paints nothing and still starts a new path
  EXPECT_EQ(canvas->PixelAt(50, 50), 0xFFFFFFu);
  EXPECT_TRUE(GCurrent().path->Empty());
}

TEST_F(Painting, FillRulesAndClips) {
  const auto squares = [] {
    GRectPath(Rect{F(10), F(10), F(90), F(90)});
    GMoveTo(F(30), F(70));  // the same turn as the outer square
    GLineTo(F(70), F(70));
    GLineTo(F(70), F(30));
    GLineTo(F(30), F(30));
    GClosePath();
  };
  squares();
  GFill();
  EXPECT_EQ(canvas->PixelAt(50, 50), 0u);  // winding: both squares turn the same way
  canvas->Clear();
  squares();
  GEOFill();
  // (50, 50) lies within both squares, an even count, and stays white; (20, 20) lies only in the
  // outer one and is painted.
  EXPECT_EQ(canvas->PixelAt(50, 50), 0xFFFFFFu);
  EXPECT_EQ(canvas->PixelAt(20, 20), 0u);
  canvas->Clear();
  // The save and restore confine the clip to this one fill, which would otherwise cover the whole
  // canvas.
  GSave();
  GClipOval(Rect{F(100), F(0), F(200), F(100)});
  GFillRect(Rect{F(0), F(0), F(200), F(120)});
  GRestore();
  EXPECT_EQ(canvas->PixelAt(150, 50), 0u);
  EXPECT_EQ(canvas->PixelAt(50, 50), 0xFFFFFFu);
  // The oval has its centre at (150, 50) and radius 50; this pixel is about 68 away, though inside
  // the bounding rectangle.
  EXPECT_EQ(canvas->PixelAt(102, 2), 0xFFFFFFu);  // outside the oval's corner
}

}  // namespace
}  // namespace graphics::testing
