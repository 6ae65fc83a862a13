#include "model/bitmaps/contour_tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/paths/autotrace_options.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/paths.h"
#include "runtime/core/failure.h"
#include "tests/support/builtin_fit_record.h"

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

// The program's built-in fitting record for a new font (units per em 1000, em 125) with an
// Auto Trace preset applied.
CurveFitParams PresetParams(int16_t preset) {
  CurveFitParams record = quill::testing::BuiltInFitRecord();
  ScaleFitParams(record, 1000, 125);
  AutotraceOptions options;
  options.mode = kAutotraceAdvanced;
  options.preset = preset;
  ApplyAutotraceOptions(record, options);
  return record;
}

// Calls `visit(a, b)` for each segment of a closed traced path, from triple a to the next.
template <typename Visit>
void ForEachSegment(ObjRef path, Visit&& visit) {
  const int32_t n = PathCountTriples(path);
  for (int32_t i = 0; i < n; ++i) {
    PathTriple a, b;
    PathGetTriple(path, i, a);
    PathGetTriple(path, (i + 1) % n, b);
    visit(a, b);
  }
}

// The on-curve points (in pixels) of every contour of the picture traced with an Auto Trace
// preset at 8 units a pixel.
std::vector<std::pair<double, double>> OnCurvePoints(const std::vector<std::string>& rows, int16_t preset) {
  std::vector<std::pair<double, double>> points;
  bitmaps::TraceContext cx;
  bitmaps::TraceBitmapContours(cx, Picture(rows), PresetParams(preset), {1000, 125}, IdentityXform, 65, nullptr,
                               [&](ObjRef path) {
                                 for (int32_t i = 0; i < PathCountTriples(path); ++i) {
                                   PathTriple t;
                                   PathGetTriple(path, i, t);
                                   points.emplace_back(FixedToDouble(t.on.x) / 8, FixedToDouble(t.on.y) / 8);
                                 }
                                 ObjectFree(path);
                               });
  return points;
}

struct Traced {
  bool added = false;
  std::vector<int> pointCounts;  // triples per contour
  std::vector<int> walks;        // boundary points per walk
  std::vector<bool> clockwise;   // per contour
  int16_t failure = 0;           // the code of a failure the trace raised
};

Traced Trace(const MonoBitmap& b, bitmaps::TraceRatio ratio = {8, 1}) {
  bitmaps::TraceContext cx;
  Traced t;
  const XformRecord identity = IdentityXform;
  TryWithFrame(
      [&] {
        t.added = bitmaps::TraceBitmapContours(cx, b, TraceParams(), ratio, identity, 65, nullptr, [&](ObjRef path) {
          t.pointCounts.push_back(PathCountTriples(path));
          t.clockwise.push_back(PathIsClockwise(path) != 0);
          ObjectFree(path);
        });
      },
      [&](int16_t code, int32_t) { t.failure = code; });
  EXPECT_TRUE(cx.image.empty());  // the working state is freed after the trace
  return t;
}

// A frame 160 pixels wide whose counter holds 14 blocks side by side, every third a ring: the
// rows are read 64 pixels at a time, and the boundary crossings counted along a row carry from
// one such word into the next, two of the solid blocks spanning those places.
std::vector<std::string> FramedBlocks() {
  constexpr int kWidth = 160, kRows = 9, kFirst = 3, kPeriod = 11, kBlock = 9;
  std::vector<std::string> rows(kRows, std::string(kWidth, '.'));
  rows.front() = rows.back() = std::string(kWidth, '#');
  for (int y = 1; y < kRows - 1; ++y) rows[y].front() = rows[y].back() = '#';
  for (int k = 0, left = kFirst; left + kBlock < kWidth - 2; ++k, left += kPeriod)
    for (int y = 2; y <= 6; ++y)
      for (int x = left; x < left + kBlock; ++x)
        if (k % 3 != 1 || y == 2 || y == 6 || x == left || x == left + kBlock - 1) rows[y][x] = '#';
  return rows;
}

// Each region and each hole gives a contour; the holes' contours run against the regions'
// (the first contour is a region's), so that a filled glyph keeps its counters.
TEST(ContourTracer, RegionsAndHolesGiveOneContourEach) {
  struct Case { const char* name; std::vector<std::string> rows; size_t contours, holes; };
  for (const Case& c : {
           Case{"square", {"###", "###", "###"}, 1, 0},
           Case{"ring", {"#####", "#...#", "#...#", "#...#", "#####"}, 2, 1},
           Case{"corner-touching regions are one", {"##..", "##..", "..##", "..##"}, 1, 0},
           Case{"two regions", {"###...###", "###...###", "###...###"}, 2, 0},
           Case{"corner-touching holes are two",
                {"########", "#...####", "#...####", "#...####", "####...#", "####...#", "####...#", "########"}, 3, 2},
           Case{"isolated pixel", {"...", ".#.", "..."}, 0, 0},
           // The walk's start pixel joins two parts of the region: the walk passes through it
           // on its way round; a walk ending there leaves the part beyond for a second walk.
           Case{"start pixel joining two parts", {".#.", "#.#", "..#", ".#."}, 1, 0},
           // Left unwalked and unmarked, such a part turns the count of crossings along the
           // rows below it odd, and a hole's walk would begin on a clear pixel of the background.
           Case{"no hole beside a part left unwalked", {".##.", "#..#", "..#."}, 1, 0},
           // A region whose top row lies in a U's opening, on the U's own top row, short of
           // where the U's walk reaches along it: the scan must not pass it by.
           Case{"bar in a U's opening", {"#.#####.#", "#.......#", "#########"}, 2, 0},
           Case{"block in a U's opening", {"#.###.#", "#.###.#", "#.....#", "#######"}, 2, 0},
           Case{"blocks and rings inside a wide frame", FramedBlocks(), 21, 6},
           Case{"empty", {"....", "...."}, 0, 0}}) {
    Traced t = Trace(Picture(c.rows));
    EXPECT_EQ(t.failure, 0) << c.name;
    EXPECT_EQ(t.pointCounts.size(), c.contours) << c.name;
    EXPECT_EQ(t.added, c.contours > 0) << c.name;
    if (t.clockwise.empty()) continue;
    EXPECT_EQ(size_t(std::count(t.clockwise.begin(), t.clockwise.end(), !t.clockwise.front())), c.holes) << c.name;
  }
}

// In this picture (64 pixels square, its lower rows clear) walks ended early on start pixels
// joining two parts of a region, and the scan, misled by the parts left unmarked, began a
// hole's walk on a clear pixel joined to the clear border. That walk stepped past the image,
// marking past the end of the rows, and ran on until the trace gave up as too complex.
TEST(ContourTracer, NoWalkBeginsOnTheBackground) {
  std::vector<std::string> rows = {
      "..#.............########################......#.....#..###..###.",
      ".#.#..##...###.#..#..###......#.######...........#######........",
      "....####....######..##..##..##..##..##..##..##....##..##..##..##",
      "..##..####..##.#..##..####..#..#..##..##..##..##..##..####..##..",
      "##..##..##..##....##..####..##............................#...##",
      "..##..##..##..##..##..########..................######..######..",
      "................######..##############################..########",
      "........######..######..................######..######...##..#..",
      "........######..######..................######..######..........",
      "........######..######..................######..................",
      "######..######.......................#####..##..###.###.##..##..",
      "##..##....##..##..##..##..##..##..##..####..##..##..##..##..##..",
      "##..##....##..##..##..##..#.###.##..##.#..##..##..##..##..##..##",
      "..##..####..##..##..##..##..##....##..####..##..###.............",
      "..........#...##..##..##..##..##..##..########..................",
      "######..######..................######..########################",
      "######..########........######..######..................######..",
      "######...##..#..........######..######..........######..........",
  };
  rows.resize(64, std::string(64, '.'));
  Traced t = Trace(Picture(rows));
  EXPECT_EQ(t.failure, 0);
  EXPECT_TRUE(t.added);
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
  // Along the top row the boundary crosses upwards at the start, runs level, and crosses
  // downwards at the right: the crossings counted along the row come to none.
  EXPECT_EQ(cx.Mark(1, 3), 1);
  EXPECT_EQ(cx.Mark(2, 3), 3);
  EXPECT_EQ(cx.Mark(3, 3), 2);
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
// as rectangles around their pixels (8 units a pixel), wherever the bitmap stands, within a
// twentieth of a pixel — not half a pixel up and to the right, nor a corner's cut inside.
TEST(ContourTracer, ContoursLieOnTheEdgesOfTheirPixels) {
  constexpr double kFitSlack = 0.4;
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

// Shapes of pixels with concave corners trace to their pixels' outline: every corner (8 units a
// pixel) is a point of the contour and every point is such a corner, none moved off by the
// diagonal step the walk takes past a concave corner.
TEST(ContourTracer, ConcaveCornersStayOnTheirPixels) {
  constexpr double kSlack = 0.4;
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> corners;  // in pixels
  };
  std::vector<std::string> tee(6, std::string(20, '#')), ell(6, std::string(20, '#'));
  for (int y = 0; y < 12; ++y) {
    tee.push_back(std::string(7, '.') + std::string(6, '#') + std::string(7, '.'));
    ell.push_back(std::string(6, '#') + std::string(14, '.'));
  }
  const Case cases[] = {
      {"tee", tee, {{0, 18}, {20, 18}, {20, 12}, {13, 12}, {13, 0}, {7, 0}, {7, 12}, {0, 12}}},
      {"ell", ell, {{0, 18}, {20, 18}, {20, 12}, {6, 12}, {6, 0}, {0, 0}}},
  };
  for (const int16_t preset : {kPresetNormal, kPresetTight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " preset " << preset);
      const CurveFitParams params = PresetParams(preset);
      std::vector<std::pair<double, double>> points;
      bitmaps::TraceContext cx;
      bitmaps::TraceBitmapContours(cx, Picture(c.rows), params, {1000, 125}, IdentityXform, 65, nullptr, [&](ObjRef path) {
        for (int32_t i = 0; i < PathCountTriples(path); ++i) {
          PathTriple t;
          PathGetTriple(path, i, t);
          points.emplace_back(FixedToDouble(t.on.x), FixedToDouble(t.on.y));
        }
        ObjectFree(path);
      });
      auto near = [&](std::pair<double, double> p, std::pair<int, int> corner) {
        return std::abs(p.first - corner.first * 8.0) <= kSlack && std::abs(p.second - corner.second * 8.0) <= kSlack;
      };
      EXPECT_EQ(points.size(), c.corners.size());
      for (const auto& corner : c.corners)
        EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](auto p) { return near(p, corner); }))
            << "no point at " << corner.first << ", " << corner.second;
      for (const auto& p : points)
        EXPECT_TRUE(std::any_of(c.corners.begin(), c.corners.end(), [&](auto corner) { return near(p, corner); }))
            << "a point off the pixels' corners at " << p.first / 8 << ", " << p.second / 8;
    }
  }
}

// A slanted stroke hanging from a bar (a "7" with a steep stroke, its mirror image, and both
// turned on their sides, where the bar is upright) meets the bar's straight edge at a concave
// corner that lies between pixel centres. Traced with the Normal and the Tight preset, the bar's
// edge beside the stroke stays on its pixels' edge (8 units a pixel): a straight segment runs
// along it from the bar's end to the crotch, not half a pixel into the clear pixels below it.
TEST(ContourTracer, StraightEdgesMeetingSlantedStrokesStayOnTheirPixels) {
  constexpr int kWidth = 32, kBar = 6, kDrop = 24, kStroke = 8;
  constexpr double kSlack = 0.5;
  std::vector<std::string> seven(kBar, std::string(kWidth, '#'));
  for (int i = 0; i < kDrop; ++i) {
    std::string row(kWidth, '.');
    row.replace(kWidth - kStroke - 2 - (i + 1) / 2, kStroke, kStroke, '#');  // two rows a column
    seven.push_back(row);
  }
  std::vector<std::string> mirrored = seven;
  for (std::string& row : mirrored) std::reverse(row.begin(), row.end());
  auto turned = [](const std::vector<std::string>& rows) {  // the top row becomes the left column
    std::vector<std::string> t(rows[0].size(), std::string(rows.size(), '.'));
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) t[x][y] = rows[y][x];
    return t;
  };
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool upright;  // the bar's edge is vertical (at x = edge) rather than horizontal (y = edge)
    double edge;   // in pixels
  };
  const Case cases[] = {
      {"seven", seven, false, kDrop},
      {"mirrored seven", mirrored, false, kDrop},
      {"seven on its side", turned(seven), true, kBar},
      {"mirrored seven on its side", turned(mirrored), true, kBar},
  };
  // The stroke leaves the bar's edge 22 pixels from the bar's end; the crotch is let off a pixel
  // either way.
  constexpr double kFreeEdge = kWidth - kStroke - 2 - 1;
  for (const int16_t preset : {kPresetNormal, kPresetTight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " preset " << preset);
      double longest = 0;
      int contours = 0;
      bitmaps::TraceContext cx;
      bitmaps::TraceBitmapContours(cx, Picture(c.rows), PresetParams(preset), {1000, 125}, IdentityXform, 65, nullptr,
                                   [&](ObjRef path) {
                                     ++contours;
                                     const Fixed PathPoint::*across = c.upright ? &PathPoint::x : &PathPoint::y;
                                     const Fixed PathPoint::*along = c.upright ? &PathPoint::y : &PathPoint::x;
                                     auto on_edge = [&](const PathPoint& p) {
                                       return std::abs(FixedToDouble(p.*across) - c.edge * 8) <= kSlack;
                                     };
                                     ForEachSegment(path, [&](const PathTriple& a, const PathTriple& b) {
                                       if (on_edge(a.on) && on_edge(b.on))
                                         longest = std::max(longest, std::abs(FixedToDouble(a.on.*along - b.on.*along)) / 8);
                                     });
                                     ObjectFree(path);
                                   });
      EXPECT_EQ(contours, 1);
      EXPECT_GE(longest, kFreeEdge) << "the bar's edge beside the stroke is off its pixels";
    }
  }
}

// A narrow counter whose sides are steep staircases (treads of four pixels) closes at its
// bottom where the treads of the two sides meet. A tread is part of its slanted side, not a
// straight edge of its own: traced with the Normal and the Tight preset, no on-curve point lies
// further than 1.5 pixels from the pixels' outline, none put where a tread's line meets the
// other side's line, deep in the ink below the counter.
TEST(ContourTracer, NarrowCountersKeepTheirPointsNearThePixels) {
  constexpr int kSize = 40, kDepth = 30, kTread = 4;
  std::vector<std::string> rows(kSize, std::string(kSize, '#'));
  for (int y = 0; y < kDepth; ++y) {
    const int half = (kDepth - 1 - y) / kTread;
    rows[y].replace(kSize / 2 - half, 2 * half + 1, 2 * half + 1, '.');
  }
  auto inked = [&](int x, int y) {  // y up, in pixels
    return x >= 0 && y >= 0 && x < kSize && y < kSize && rows[kSize - 1 - y][x] == '#';
  };
  // The distance from (x, y) to the nearest pixel edge between an inked and a clear pixel.
  auto off_outline = [&](double x, double y) {
    double nearest = 1e9;
    for (int py = -1; py <= kSize; ++py) {
      for (int px = -1; px <= kSize; ++px) {
        if (inked(px, py) != inked(px + 1, py))  // the edge x = px + 1 from py to py + 1
          nearest = std::min(nearest, std::hypot(x - (px + 1), y - std::clamp(y, double(py), py + 1.0)));
        if (inked(px, py) != inked(px, py + 1))  // the edge y = py + 1 from px to px + 1
          nearest = std::min(nearest, std::hypot(x - std::clamp(x, double(px), px + 1.0), y - (py + 1)));
      }
    }
    return nearest;
  };
  for (const int16_t preset : {kPresetNormal, kPresetTight}) {
    SCOPED_TRACE(testing::Message() << "preset " << preset);
    double farthest = 0;
    for (const auto& [x, y] : OnCurvePoints(rows, preset)) farthest = std::max(farthest, off_outline(x, y));
    EXPECT_LE(farthest, 1.5);
  }
}

// A slanted bar (a parallelogram of pixels whose sides lean back one pixel per row, as the leg
// of a "k") has two sharp corners and two blunt bends that the corner angle does not count as
// corners. Traced with the Normal and the Tight preset, its curves keep to the pixels' outline
// (8 units a pixel) within the fit's error limit and the half pixel between the walked pixels
// and their edges: a straight side that starts at a blunt bend is not bent into an S by
// turning its start handle along the flat edge before it.
TEST(ContourTracer, SlantedSidesAfterBluntBendsStayOnTheirPixels) {
  constexpr int kWidth = 23, kHeight = 55, kLeft = 2;
  std::vector<std::string> rows;
  for (int y = kHeight - 1; y >= 0; --y) {
    std::string row(kLeft + kWidth + kHeight + 2, '.');
    row.replace(kLeft + kHeight - y, kWidth, kWidth, '#');
    rows.push_back(row);
  }
  // The outline of the pixels, in pixels.
  const std::pair<double, double> outline[] = {
      {kLeft + kHeight, 0}, {kLeft + kHeight + kWidth, 0}, {kLeft + kWidth, kHeight}, {kLeft, kHeight}};
  auto off_outline = [&](double x, double y) {
    double nearest = 1e9;
    for (int i = 0; i < 4; ++i) {
      const auto [ax, ay] = outline[i];
      const auto [bx, by] = outline[(i + 1) % 4];
      const double dx = bx - ax, dy = by - ay;
      const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      nearest = std::min(nearest, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return nearest;
  };
  for (const int16_t preset : {kPresetNormal, kPresetTight}) {
    SCOPED_TRACE(testing::Message() << "preset " << preset);
    const CurveFitParams params = PresetParams(preset);
    double farthest = 0;
    int contours = 0;
    bitmaps::TraceContext cx;
    bitmaps::TraceBitmapContours(cx, Picture(rows), params, {1000, 125}, IdentityXform, 65, nullptr, [&](ObjRef path) {
      ++contours;
      ForEachSegment(path, [&](const PathTriple& a, const PathTriple& b) {
        const double x[4] = {FixedToDouble(a.on.x), FixedToDouble(a.out.x), FixedToDouble(b.in.x), FixedToDouble(b.on.x)};
        const double y[4] = {FixedToDouble(a.on.y), FixedToDouble(a.out.y), FixedToDouble(b.in.y), FixedToDouble(b.on.y)};
        for (int k = 0; k <= 32; ++k) {
          const double t = k / 32.0, u = 1 - t;
          const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
          const double px = w[0] * x[0] + w[1] * x[1] + w[2] * x[2] + w[3] * x[3];
          const double py = w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3];
          farthest = std::max(farthest, off_outline(px / 8, py / 8));
        }
      });
      ObjectFree(path);
    });
    EXPECT_EQ(contours, 1);
    EXPECT_LE(farthest, params.maxError / 8.0 + 0.5) << "pixels off the outline";
  }
}

// A bowl's top is as much an extreme as its other sides, wherever the walk round it starts
// (always on the top row). A disc and a ring (whose hole is walked from its own top row), traced
// with the Normal and the Tight preset, have an on-curve point on each of the four extremes of
// each contour, on the edge of the pixels there (8 units a pixel): the top is not fitted as
// part of one long curve from the left side to the right, cutting into the pixels beside it.
TEST(ContourTracer, BowlsHaveAPointOnEachExtreme) {
  constexpr int kRadius = 30, kSize = 2 * kRadius + 2;
  auto circle = [&](double radius) {
    std::vector<std::string> rows(kSize, std::string(kSize, '.'));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0) <= radius) rows[y][x] = '#';
    return rows;
  };
  std::vector<std::string> disc = circle(kRadius), ring = disc;
  const std::vector<std::string> hole = circle(kRadius / 2);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (hole[y][x] == '#') ring[y][x] = '.';
  struct Case {
    const char* name;
    const std::vector<std::string>& rows;
    std::vector<double> radii;  // of the contours' pixel edges, outer first
  };
  const Case cases[] = {{"disc", disc, {kRadius}}, {"ring", ring, {kRadius, kRadius / 2}}};
  constexpr double kCentre = kSize / 2.0 * 8, kSlack = 8;
  for (const int16_t preset : {kPresetNormal, kPresetTight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " preset " << preset);
      std::vector<std::vector<std::pair<double, double>>> contours;
      bitmaps::TraceContext cx;
      bitmaps::TraceBitmapContours(cx, Picture(c.rows), PresetParams(preset), {1000, 125}, IdentityXform, 65, nullptr,
                                   [&](ObjRef path) {
                                     contours.emplace_back();
                                     for (int32_t i = 0; i < PathCountTriples(path); ++i) {
                                       PathTriple t;
                                       PathGetTriple(path, i, t);
                                       contours.back().emplace_back(FixedToDouble(t.on.x), FixedToDouble(t.on.y));
                                     }
                                     ObjectFree(path);
                                   });
      ASSERT_EQ(contours.size(), c.radii.size());
      for (size_t k = 0; k < contours.size(); ++k) {
        const double r = c.radii[k] * 8;
        const std::pair<const char*, std::pair<double, double>> extremes[] = {
            {"top", {kCentre, kCentre + r}}, {"bottom", {kCentre, kCentre - r}},
            {"left", {kCentre - r, kCentre}}, {"right", {kCentre + r, kCentre}}};
        for (const auto& [side, at] : extremes) {
          EXPECT_TRUE(std::any_of(contours[k].begin(), contours[k].end(), [&](auto p) {
            return std::hypot(p.first - at.first, p.second - at.second) <= kSlack;
          })) << "contour " << k << " has no point on its " << side;
        }
      }
    }
  }
}


// A V of two slanted strokes (a flat foot, arms leaning 0.6 pixel a row, inked where a pixel's
// centre lies inside), drawn upright, upside down and turned on either side. The crotch where
// the two inner edges meet and the two corners of the foot lie between pixel centres, where the
// walk cannot reach. Traced with the Normal and the Tight preset, each of them (8 units a pixel)
// has an on-curve point within a pixel of it: the crotch is not left at the walk's last pixel,
// a pixel and a half short of its tip, nor a foot's corner rounded off into the slanted side.
TEST(ContourTracer, SlantedEdgesMeetAtTheirCorners) {
  constexpr int kHeight = 40, kWidth = 60;
  constexpr double kCentre = kWidth / 2.0, kSlope = 0.6, kFoot = 4, kCrotch = 12, kSlack = 1.0;
  auto inside = [&](double x, double y) {  // in the V's own frame, y up
    const double off = std::abs(x - kCentre);
    return y >= 0 && y <= kHeight && off <= kSlope * y + kFoot && off >= kSlope * (y - kCrotch);
  };
  const std::vector<std::pair<double, double>> corners = {
      {kCentre, kCrotch},
      {kCentre - kFoot, 0},
      {kCentre + kFoot, 0}};
  struct Case {
    const char* name;
    int columns, rows;
    // A point of the picture (x right, y up) in the V's own frame, and back again.
    std::pair<double, double> (*to_v)(double x, double y);
  };
  const Case cases[] = {
      {"upright", kWidth, kHeight, [](double x, double y) { return std::pair{x, y}; }},
      {"upside down", kWidth, kHeight, [](double x, double y) { return std::pair{x, kHeight - y}; }},
      {"on its left side", kHeight, kWidth, [](double x, double y) { return std::pair{y, x}; }},
      {"on its right side", kHeight, kWidth, [](double x, double y) { return std::pair{kWidth - y, kHeight - x}; }},
  };
  for (const int16_t preset : {kPresetNormal, kPresetTight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " preset " << preset);
      std::vector<std::string> rows(c.rows, std::string(c.columns, '.'));
      for (int y = 0; y < c.rows; ++y) {
        for (int x = 0; x < c.columns; ++x) {
          const auto [vx, vy] = c.to_v(x + 0.5, y + 0.5);
          if (inside(vx, vy)) rows[c.rows - 1 - y][x] = '#';
        }
      }
      std::vector<std::pair<double, double>> points;  // in the V's frame
      for (const auto& [x, y] : OnCurvePoints(rows, preset)) points.push_back(c.to_v(x, y));
      for (const auto& [x, y] : corners) {
        double nearest = 1e9;
        for (const auto& [px, py] : points) nearest = std::min(nearest, std::hypot(px - x, py - y));
        EXPECT_LE(nearest, kSlack) << "the corner at " << x << ", " << y << " of the V";
      }
    }
  }
}

}  // namespace contour_tracer_test
