// Screen paths, clips and the own scan converter: storage and growth, bounds, flattening,
// the simple-polygon test, fill rules, compaction, hit tests and clips.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas_test_env.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "ui/framework/canvas/path_fill.h"
#include "ui/framework/canvas/screen_path.h"
#include "winapi/gdi.h"

namespace ui::framework::testing {
namespace {

using ScreenPaths = CanvasTest;

ObjRef Polygon(std::initializer_list<POINT> points) {
  const ObjRef path = NewMPath();
  bool first = true;
  for (POINT p : points) {
    if (first) MPathMove(path, p.x << 16, p.y << 16);
    else MPathLine(path, p.x << 16, p.y << 16);
    first = false;
  }
  MPathClose(path);
  return path;
}

void AddSquare(ObjRef path, int x, int y, int size) {
  MPathMove(path, x << 16, y << 16);
  MPathLine(path, (x + size) << 16, y << 16);
  MPathLine(path, (x + size) << 16, (y + size) << 16);
  MPathLine(path, x << 16, (y + size) << 16);
  MPathClose(path);
}

const ScanClip kClip{0, 0, 200, 200};

bool Inside(HRGN region, int x, int y) { return PtInRegion(region, x, y) != 0; }

TEST_F(ScreenPaths, OperationsArePackedAndTheDataGrowsByAboutAThousandBytes) {
  const ObjRef path = NewMPath();
  EXPECT_EQ(MPathCapacity(path), kPathInitialCapacity);
  MPathMove(path, F(1), F(2));
  for (int i = 0; i < 24; ++i) MPathLine(path, F(i), F(i));  // 10 + 240 bytes: full
  EXPECT_EQ(MPathUsedLength(path), 250u);
  EXPECT_EQ(MPathCapacity(path), 250u);
  MPathCurve(path, 1, 2, 3, 4, 5, 6);  // would pass 250
  EXPECT_EQ(MPathCapacity(path), 1252u);
  MPathClose(path);
  EXPECT_EQ(MPathUsedLength(path), 250u + 26 + 2);
  // Little-endian codes and operands.
  const uint8_t* data = HandleData(path) + kPathDataOffset;
  EXPECT_EQ(data[0], kPathMove);
  EXPECT_EQ(data[1], 0);
  EXPECT_EQ(data[2] | data[3] << 8 | data[4] << 16 | data[5] << 24, F(1));
  EXPECT_EQ(MPathSubpathCount(path), 1u);
  MPathClear(path);
  EXPECT_EQ(MPathUsedLength(path), 0u);
  EXPECT_EQ(MPathSubpathCount(path), 0u);
  EXPECT_EQ(MPathCapacity(path), 1252u);
  MPathClear(kNullObject);
  SendFree(path);
}

TEST_F(ScreenPaths, BoundingBoxIncludesControlPointsAndAnEmptyPathIsInverted) {
  const ObjRef path = NewMPath();
  EXPECT_EQ(MPathGetBBox(path, nullptr), (Rect{0x7FFF0000, 0x7FFF0000, Fixed(0x80010000), Fixed(0x80010000)}));
  MPathMove(path, F(10), F(10));
  MPathCurve(path, F(-5), F(40), F(30), F(50), F(20), F(10));
  MPathClose(path);
  EXPECT_EQ(MPathGetBBox(path, nullptr), (Rect{F(-5), F(10), F(30), F(50)}));
  SendFree(path);
}

TEST_F(ScreenPaths, FlatteningStopsAtFlatPiecesAndAtDepthSix) {
  FixedPoint out[kFlattenMaxPoints];
  // Control points on the ends: one point.
  EXPECT_EQ(FlattenBezierFixed(out, F(5), F(5), F(5.2), F(5), F(20), F(5.3), F(20), F(5)), 1);
  EXPECT_EQ(out[0], (FixedPoint{F(20), F(5)}));
  // A straight curve is one piece; a wild one that never flattens is cut into 64.
  EXPECT_EQ(FlattenBezierFixed(out, 0, 0, F(10), 0, F(20), 0, F(30), 0), 1);
  const int n = FlattenBezierFixed(out, 0, 0, F(30000), F(30000), F(-30000), F(30000), F(10), 0);
  EXPECT_EQ(n, 64);
  EXPECT_EQ(out[n - 1], (FixedPoint{F(10), 0}));
  // A quarter circle of radius 100 gives a handful of pieces, ending on the end point.
  const int q = FlattenBezierFixed(out, F(100), 0, F(100), F(55.23), F(55.23), F(100), 0, F(100));
  EXPECT_GT(q, 4);
  EXPECT_LT(q, 64);
  EXPECT_EQ(out[q - 1], (FixedPoint{0, F(100)}));
}

TEST_F(ScreenPaths, SimplePolygonTest) {
  struct Case {
    std::initializer_list<POINT> points;
    bool evenOdd;
    bool simple;
  } cases[] = {
      {{{10, 10}, {50, 10}, {50, 40}, {10, 40}}, false, true},
      {{{10, 10}, {50, 10}, {30, 40}}, false, false},  // the horizontal box touches the next along a line
      {{{10, 10}, {50, 10}, {30, 40}}, true, true},
      {{{10, 10}, {50, 50}, {50, 10}, {10, 50}}, false, false},  // a bow tie: boxes overlap
  };
  for (const Case& k : cases) {
    const ObjRef path = Polygon(k.points);
    EXPECT_EQ(PathIsSimple(path, k.evenOdd), k.simple);
    SendFree(path);
  }
  const ObjRef two = NewMPath();
  AddSquare(two, 0, 0, 10);
  AddSquare(two, 20, 0, 10);
  EXPECT_FALSE(PathIsSimple(two, true));
  SendFree(two);
}

TEST_F(ScreenPaths, OverlappingSquaresUnderWindingAndEvenOdd) {
  const ObjRef path = NewMPath();
  AddSquare(path, 10, 10, 40);
  AddSquare(path, 30, 30, 40);
  for (bool evenOdd : {false, true}) {
    HRGN region = RegionFromScanlines(ScanPath(path, nullptr, evenOdd, kClip));
    EXPECT_TRUE(Inside(region, 15, 15));
    EXPECT_TRUE(Inside(region, 65, 65));
    EXPECT_EQ(Inside(region, 40, 40), !evenOdd);
    EXPECT_FALSE(Inside(region, 60, 15));
    EXPECT_EQ(Inside(region, 45, 45), !evenOdd);
    // Pixel rows and columns: [10, 50) of the first square.
    EXPECT_TRUE(Inside(region, 10, 10));
    EXPECT_FALSE(Inside(region, 9, 20));
    EXPECT_FALSE(Inside(region, 20, 9));
    DeleteObject(region);
  }
  SendFree(path);
}

TEST_F(ScreenPaths, EdgesOutsideTheClipAndHorizontalEdgesAddNothing) {
  const ObjRef above = Polygon({{10, -50}, {50, -50}, {50, -10}, {10, -10}});
  EXPECT_TRUE(ScanPath(above, nullptr, false, kClip).Empty());
  EXPECT_EQ(ScanPath(above, nullptr, false, kClip).PackedSize(), 18u);
  const ObjRef flat = Polygon({{10, 20}, {50, 20}});
  EXPECT_TRUE(ScanPath(flat, nullptr, false, kClip).Empty());
  // Cut by the clip's bottom: the rows below it are gone, the rest stays.
  const ObjRef tall = Polygon({{10, 150}, {50, 150}, {50, 300}, {10, 300}});
  HRGN region = RegionFromScanlines(ScanPath(tall, nullptr, false, kClip));
  EXPECT_TRUE(Inside(region, 20, 199));
  EXPECT_FALSE(Inside(region, 20, 200));
  DeleteObject(region);
  for (ObjRef p : {above, flat, tall}) SendFree(p);
}

TEST_F(ScreenPaths, LargeRegionsAreCompactedVertically) {
  // A saw tooth: every row has its own inversion points.
  const ObjRef path = NewMPath();
  MPathMove(path, 0, 0);
  for (int y = 0; y < 3000; y += 2) {
    MPathLine(path, F(100 + (y % 40)), F(y));
    MPathLine(path, F(60), F(y + 1));
  }
  MPathLine(path, 0, F(3000));
  MPathClose(path);
  const ScanClip big{0, 0, 4000, 4000};
  const ScanlineRegion region = ScanPath(path, nullptr, false, big);
  EXPECT_LE(region.PackedSize(), kCompactAbove);
  // Groups of rows merged: fewer records than rows. The saw's teeth change every row and
  // cancel within a group, but the body keeps reaching down to the old bottom.
  EXPECT_LT(region.records, 2000u);
  EXPECT_EQ(region.box.bottom, 3000);
  HRGN rgn = RegionFromScanlines(region);
  EXPECT_TRUE(Inside(rgn, 30, 1000));
  EXPECT_FALSE(Inside(rgn, 150, 1000));
  DeleteObject(rgn);
  SendFree(path);
}

TEST_F(ScreenPaths, RegionsAreCachedPerRuleAndHitTestsBuildAside) {
  MakeWindow(200, 200);
  graphics::GSetCanvas(CanvasOf(canvas));
  const ObjRef path = NewMPath();
  AddSquare(path, 10, 10, 40);
  AddSquare(path, 30, 30, 40);
  EXPECT_TRUE(MPathInFill(path, F(40), F(40), false, nullptr));
  EXPECT_FALSE(MPathInFill(path, F(40), F(40), true, nullptr));
  EXPECT_FALSE(MPathInFill(path, F(5), F(5), false, nullptr));
  // The hit tests left no small region behind for the fill to reuse.
  EXPECT_EQ(MPathCachedRegion(path), nullptr);
  HRGN winding = MPathGetRgn(path, false, nullptr);
  EXPECT_EQ(MPathGetRgn(path, false, nullptr), winding);
  EXPECT_TRUE(Inside(winding, 65, 65));
  HRGN evenOdd = MPathGetRgn(path, true, nullptr);
  bool rule = false;
  EXPECT_EQ(MPathCachedRegion(path, &rule), evenOdd);
  EXPECT_TRUE(rule);
  EXPECT_FALSE(Inside(evenOdd, 40, 40));
  SendFree(path);
}

TEST_F(ScreenPaths, FillsPaintTheFocusedCanvasByPolygonOrRegion) {
  MakeWindow(200, 200);
  const auto c = CanvasOf(canvas);
  graphics::GSetCanvas(c);
  graphics::GSetGray(0);
  const ObjRef square = Polygon({{10, 10}, {50, 10}, {50, 40}, {10, 40}});
  MPathFill(square, false, nullptr);
  EXPECT_EQ(Pixel(*c, 30, 20), 0u);
  EXPECT_EQ(Pixel(*c, 60, 20), 0xFFFFFFu);
  const ObjRef triangle = Polygon({{100, 100}, {180, 100}, {140, 180}});
  MPathFill(triangle, false, nullptr);
  EXPECT_EQ(Pixel(*c, 140, 120), 0u);
  EXPECT_EQ(Pixel(*c, 105, 170), 0xFFFFFFu);
  EXPECT_EQ(MPathCachedRegion(square), nullptr);  // filled by Polygon
  // Under exclusive or the region is painted through the DC, and twice gives back what was
  // there. Full intensity is 254 in a path fill.
  graphics::GSetGray(F(1));
  graphics::GSetDrawMode(1);
  graphics::GSync(true);
  MPathFill(triangle, false, nullptr);
  EXPECT_NE(MPathCachedRegion(triangle), nullptr);
  EXPECT_EQ(Pixel(*c, 140, 120), 0xFEFEFEu);
  MPathFill(triangle, false, nullptr);
  EXPECT_EQ(Pixel(*c, 140, 120), 0u);
  SendFree(square);
  SendFree(triangle);
}

TEST_F(ScreenPaths, ClipsIntersectRectanglesAndPaths) {
  MakeWindow(200, 200);
  graphics::GSetCanvas(CanvasOf(canvas));
  const Rect box{0, 0, F(100), F(100)};
  const ObjRef clip = NewRectClip(&box);
  const ObjRef missed = MClipToRect(clip, {F(150), F(150), F(180), F(180)});
  RECT r{};
  EXPECT_EQ(GetRgnBox(MClipRegion(missed), &r), NULLREGION);
  const ObjRef path = Polygon({{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  const ObjRef cut = Send(clip, kMsgMClipToPath, path, 0, nullptr);
  GetRgnBox(MClipRegion(cut), &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right, 100);
  const ObjRef none = ObjRef(SendToClass(kClassMClip, kMsgNew));
  EXPECT_EQ(MClipRegion(none), nullptr);
  for (ObjRef o : {clip, missed, cut, none, path}) SendFree(o);
}

}  // namespace
}  // namespace ui::framework::testing
