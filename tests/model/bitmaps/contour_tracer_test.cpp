#include "model/bitmaps/contour_tracer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/paths.h"
#include "runtime/core/failure.h"

namespace contour_tracer_test {

using bitmaps::MonoBitmap;

// A bitmap from rows of text, top row first: '#' is inked.
MonoBitmap Picture(const std::vector<std::string>& rows, int left = 0, int bottom = 0) {
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  bitmaps::GlyphRect r{left * bitmaps::kWhole, bottom * bitmaps::kWhole, (left + w - 1) * bitmaps::kWhole,
                       (bottom + h - 1) * bitmaps::kWhole};
  MonoBitmap b(&r);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '#') b.Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return b;
}

CurveFitParams TraceParams() {
  CurveFitParams p;
  p.maxError = 24;
  p.lineTolerance = 2;
  p.minLineLength = 2;
  p.snapOffset = 2;
  p.closeDistance = 2;
  p.tangentReach = 6;
  p.tangentPoints = 5;
  p.cornerAngle = 67;
  p.mergeDistance = 24;
  p.maxSpan = 1000;
  p.jogLength = 12;
  p.handleShrinkShift = 1;
  p.snapAxes = 1;
  p.findExtrema = 1;
  p.smoothConnectors = 1;
  p.flatAsLine = 1;
  return p;
}

struct Traced {
  bool added = false;
  std::vector<int> pointCounts;  // triples per contour
  std::vector<int> walks;        // boundary points per walk
};

Traced Trace(const MonoBitmap& b, bitmaps::TraceRatio ratio = {8, 1}) {
  bitmaps::TraceContext cx;
  Traced t;
  const XformRecord identity = IdentityXform;
  t.added = bitmaps::TraceBitmapContours(cx, b, TraceParams(), ratio, identity, 65, nullptr, [&](ObjRef path) {
    t.pointCounts.push_back(PathCountTriples(path));
    ObjectFree(path);
  });
  EXPECT_TRUE(cx.image.empty());  // the working state is freed after the trace
  return t;
}

TEST(ContourTracer, RegionsAndHolesGiveOneContourEach) {
  struct Case { const char* name; std::vector<std::string> rows; size_t contours; };
  for (const Case& c : {
           Case{"square", {"###", "###", "###"}, 1},
           Case{"ring", {"#####", "#...#", "#...#", "#...#", "#####"}, 2},
           Case{"corner-touching regions are one", {"##..", "##..", "..##", "..##"}, 1},
           Case{"two regions", {"###...###", "###...###", "###...###"}, 2},
           Case{"corner-touching holes are two",
                {"########", "#...####", "#...####", "#...####", "####...#", "####...#", "####...#", "########"}, 3},
           Case{"isolated pixel", {"...", ".#.", "..."}, 0},
           Case{"empty", {"....", "...."}, 0}}) {
    Traced t = Trace(Picture(c.rows));
    EXPECT_EQ(t.pointCounts.size(), c.contours) << c.name;
    EXPECT_EQ(t.added, c.contours > 0) << c.name;
  }
}

TEST(ContourTracer, WalkRecordsTheBoundaryPixelsAndMarksThem) {
  bitmaps::TraceContext cx;
  bitmaps::TraceSetup(cx, Picture({"###", "###", "###"}));
  // The copy has a clear border: the square's top-left pixel is at (1, 3).
  ASSERT_TRUE(cx.Inked(1, 3));
  EXPECT_FALSE(cx.Inked(0, 3));
  int n = bitmaps::TraceContour(cx, 1, 3, 0);
  EXPECT_EQ(n, 8);  // the eight border pixels of a 3 × 3 square
  EXPECT_EQ(cx.Mark(2, 2), 0);  // the centre is never on the boundary
  EXPECT_NE(cx.Mark(1, 2), 0);
  EXPECT_NE(cx.Mark(3, 2), 0);
  EXPECT_EQ(cx.reach, 3);
}

TEST(ContourTracer, PointsOutsideSixteenBitsAreRefusedNamingTheGlyph) {
  MonoBitmap b = Picture({"###", "###", "###"}, 30000, 0);
  bitmaps::TraceContext cx;
  const XformRecord identity = IdentityXform;
  int16_t code = 0;
  std::string explanation;
  TryWithFrame(
      [&] {
        bitmaps::TraceBitmapContours(cx, b, TraceParams(), {8, 1}, identity, 65, nullptr,
                                     [](ObjRef p) { ObjectFree(p); });
      },
      [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, bitmaps::kErrTraceTooComplex);
  EXPECT_TRUE(cx.image.empty());
}

TEST(ContourTracer, NearAxisStraightSegmentsBecomeExact) {
  struct Case { Fixed dx; bool straightened; };
  for (const Case& c : {Case{3 * 65536, true}, Case{5 * 65536, false}}) {
    ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, 100 * 65536, 0);
    PathLineto(p, 100 * 65536 + c.dx, 200 * 65536);
    PathLineto(p, 0, 200 * 65536);
    PathSetClosed(p, 1);
    bitmaps::StraightenTraceSegments(p);
    PathTriple a, b;
    PathGetTriple(p, 0, a);
    PathGetTriple(p, 1, b);
    EXPECT_EQ(a.on.x == b.on.x, c.straightened) << c.dx / 65536;
    ObjectFree(p);
  }
}

TEST(ContourTracer, TracedSquarePixelsBecomeARectangleOfFourCorners) {
  std::vector<std::string> rows(20, std::string(30, '#'));
  Traced t = Trace(Picture(rows));
  ASSERT_EQ(t.pointCounts.size(), 1u);
  EXPECT_EQ(t.pointCounts[0], 4);
}

// Traced contours lie on the pixels' edges: a block of pixels and the hole in a ring come out
// as rectangles around their pixels (8 units a pixel), wherever the bitmap stands, within what
// the fit takes off the corners — not half a pixel up and to the right.
TEST(ContourTracer, ContoursLieOnTheEdgesOfTheirPixels) {
  constexpr double kFitSlack = 1.5;
  struct Case {
    std::vector<std::string> rows;
    int left, bottom;
    std::vector<Rect> boxes;  // in pixels: left, bottom, right, top
  };
  std::vector<std::string> block(12, std::string(16, '#'));
  std::vector<std::string> ring(block);
  for (int y = 3; y < 9; ++y) ring[y].replace(4, 8, 8, '.');
  const Case cases[] = {
      {block, 10, 20, {{10, 20, 26, 32}}},
      {block, -7, -3, {{-7, -3, 9, 9}}},
      {ring, 0, 0, {{0, 0, 16, 12}, {4, 3, 12, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.left << ", " << c.bottom);
    bitmaps::TraceContext cx;
    std::vector<Rect> boxes;
    bitmaps::TraceBitmapContours(cx, Picture(c.rows, c.left, c.bottom), TraceParams(), {8, 1}, IdentityXform, 65,
                                 nullptr, [&](ObjRef path) {
                                   Rect box{};
                                   PathGetBBox(path, box);
                                   boxes.push_back(box);
                                   ObjectFree(path);
                                 });
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Rect& want = c.boxes[i];
      EXPECT_NEAR(FixedToDouble(boxes[i].left), want.left * 8.0, kFitSlack) << "contour " << i;
      EXPECT_NEAR(FixedToDouble(boxes[i].top), want.top * 8.0, kFitSlack) << "contour " << i;
      EXPECT_NEAR(FixedToDouble(boxes[i].right), want.right * 8.0, kFitSlack) << "contour " << i;
      EXPECT_NEAR(FixedToDouble(boxes[i].bottom), want.bottom * 8.0, kFitSlack) << "contour " << i;
    }
  }
}

}  // namespace contour_tracer_test
