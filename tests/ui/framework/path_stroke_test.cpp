// The own stroker: pen sizes, bodies, joins, caps, dashes and the stroke hit test, and its
// agreement with FreeType's stroker over DejaVuSans glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "canvas_test_env.h"
#include "glyph_paths.h"
#include FT_STROKER_H
#include "postscript/graphics/graphics_state.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "ui/framework/canvas/path_stroke.h"
#include "ui/framework/canvas/screen_path.h"
#include "runtime/numeric/xform.h"

namespace ui::framework::testing {
namespace {

class Strokes : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    MakeWindow(200, 200);
    c = CanvasOf(canvas);
    graphics::GSetCanvas(c);
    graphics::GSetGray(0);
    graphics::GSetLineWidth(F(1));
    graphics::GSync(true);
  }
  bool Black(int x, int y) const { return Pixel(*c, x, y) == 0; }
  std::shared_ptr<Canvas> c;
};

ObjRef Lines(std::initializer_list<POINT> points, bool close) {
  const ObjRef path = NewMPath();
  bool first = true;
  for (POINT p : points) {
    if (first) MPathMove(path, F(p.x), F(p.y));
    else MPathLine(path, F(p.x), F(p.y));
    first = false;
  }
  if (close) MPathClose(path);
  return path;
}

TEST_F(Strokes, PenSizeFollowsTheMatrixAndTheStrokeScale) {
  EXPECT_EQ(StrokePenSize(F(10), F(0.25)).cx, 1);
  EXPECT_EQ(StrokePenSize(F(10), F(0.25)).cy, 1);
  EXPECT_EQ(StrokePenSize(F(10), F(1)).cx, 10);
  graphics::GScale(F(2), F(0.5));
  const SIZE s = StrokePenSize(F(10), F(1));
  EXPECT_EQ(s.cx, 20);
  EXPECT_EQ(s.cy, 5);
  EXPECT_EQ(StrokePenSize(F(0.1), F(1)).cx, 1);
}

TEST_F(Strokes, ThickBodiesJoinsAndCaps) {
  // A zero-length line still draws a body one pixel long.
  const ObjRef dot = Lines({{20, 20}, {20, 20}}, false);
  MPathStroke(dot, F(6), F(1), nullptr);
  EXPECT_TRUE(Black(20, 20));
  // An open L with square caps: the caps reach half the pen beyond both ends.
  graphics::GSetLineCap(2);
  const ObjRef open = Lines({{40, 40}, {80, 40}, {80, 80}}, false);
  MPathStroke(open, F(8), F(1), nullptr);
  EXPECT_TRUE(Black(37, 40));   // start cap
  EXPECT_FALSE(Black(33, 40));
  EXPECT_TRUE(Black(80, 83));   // end cap
  EXPECT_TRUE(Black(83, 37));   // the miter's outer corner
  // A closed rectangle with butt caps: joins at all four corners, no caps.
  graphics::GSetLineCap(0);
  const ObjRef box = Lines({{110, 110}, {170, 110}, {170, 170}, {110, 170}}, true);
  MPathStroke(box, F(8), F(1), nullptr);
  for (POINT corner : {POINT{107, 107}, POINT{173, 107}, POINT{173, 173}, POINT{107, 173}})
    EXPECT_TRUE(Black(corner.x, corner.y)) << corner.x << "," << corner.y;
  EXPECT_FALSE(Black(140, 140));
  for (ObjRef p : {dot, open, box}) SendFree(p);
}

TEST_F(Strokes, AMiterBeyondTheLimitIsABevel) {
  const ObjRef sharp = Lines({{20, 150}, {60, 50}, {100, 150}}, false);
  graphics::GSetMiterLimit(F(10));
  MPathStroke(sharp, F(8), F(1), nullptr);
  EXPECT_TRUE(Black(60, 44));  // the miter's tip above the vertex
  const RECT all{0, 0, 200, 200};
  FillRect(c->Dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  graphics::GSetMiterLimit(F(1));
  MPathStroke(sharp, F(8), F(1), nullptr);
  EXPECT_FALSE(Black(60, 44));
  EXPECT_TRUE(Black(60, 52));
  SendFree(sharp);
}

TEST_F(Strokes, DashesAlternateAlongThePath) {
  const Fixed dash[] = {F(10), F(10)};
  graphics::GSetDash(2, dash, 0);
  const ObjRef line = Lines({{10, 30}, {110, 30}}, false);
  MPathStroke(line, F(4), F(1), nullptr);
  EXPECT_TRUE(Black(15, 30));
  EXPECT_FALSE(Black(25, 30));
  EXPECT_TRUE(Black(35, 30));
  EXPECT_FALSE(Black(105, 30));
  // Thin dashed pens go the same way.
  const ObjRef thin = Lines({{10, 60}, {110, 60}}, false);
  MPathStroke(thin, F(1), F(1), nullptr);
  EXPECT_TRUE(Black(15, 60));
  EXPECT_FALSE(Black(25, 60));
  SendFree(line);
  SendFree(thin);
}

// A closed square whose one long dash runs all the way round: its end is joined to its start
// (the miter fills the outer corner) instead of both ends being cut off square there.
TEST_F(Strokes, AClosedDashedPathJoinsItsEndToItsStart) {
  const Fixed dash[] = {F(250), F(5)};
  graphics::GSetDash(2, dash, 0);
  graphics::GSetMiterLimit(F(10));
  const ObjRef square = Lines({{20, 20}, {80, 20}, {80, 80}, {20, 80}}, true);
  MPathStroke(square, F(8), F(1), nullptr);
  EXPECT_TRUE(Black(80 + 3, 20 - 3));  // a corner inside the dash
  EXPECT_TRUE(Black(20 - 3, 20 - 3));  // the corner where the path starts and ends
  SendFree(square);
}

TEST_F(Strokes, ThinStrokesArePolylines) {
  const ObjRef path = NewMPath();
  MPathMove(path, F(10), F(100));
  MPathCurve(path, F(40), F(40), F(80), F(40), F(110), F(100));
  MPathStroke(path, F(1), F(1), nullptr);
  EXPECT_TRUE(Black(10, 100));
  EXPECT_TRUE(Black(60, 55));
  EXPECT_FALSE(Black(60, 70));
  SendFree(path);
}

// A pen 6 pixels wide reaches (6 + 1) / 2 + 2 = 5.5 pixels from the segment.
TEST_F(Strokes, HitTestReachesHalfThePenPlusTwoPixels) {
  graphics::GSetLineWidth(F(6));
  const ObjRef path = Lines({{20, 100}, {180, 100}}, false);
  struct Case {
    double y;
    bool hit;
  } cases[] = {{100, true}, {105.5, true}, {106, false}, {94.5, true}, {94, false}};
  for (const Case& k : cases) EXPECT_EQ(MPathInStroke(path, F(50), F(k.y), nullptr), k.hit) << k.y;
  EXPECT_FALSE(MPathInStroke(path, F(190), F(100), nullptr));
  POINT m{};
  EXPECT_FALSE(LineIntersect({0, 0}, {1, 1}, {5, 0}, {2, 2}, m));
  EXPECT_TRUE(LineIntersect({0, 0}, {1, 0}, {5, -5}, {0, 3}, m));
  EXPECT_EQ(m.x, 5);
  EXPECT_EQ(m.y, 0);
  SendFree(path);
}

TEST_F(Strokes, ATransformMapsEveryStoredPointInPlaceAndAStrokeMapsACopy) {
  const ObjRef path = Lines({{10, 20}, {30, 20}}, false);
  MPathCurve(path, F(1), F(2), F(3), F(4), F(5), F(6));
  MPathClose(path);
  const uint32_t length = MPathUsedLength(path);
  const auto points = [](ObjRef p) {
    std::vector<Fixed> out;
    PathVisitor v;
    v.move = v.line = [&](Fixed x, Fixed y) { out.insert(out.end(), {x, y}); };
    v.curve = [&](Fixed a, Fixed b, Fixed c, Fixed d, Fixed e, Fixed f) { out.insert(out.end(), {a, b, c, d, e, f}); };
    MPathForAll(p, nullptr, v);
    return out;
  };
  const std::vector<Fixed> before = points(path);

  // A stroke through a transform leaves the path as it was.
  XformRecord shift{};
  XformSetTranslate(shift, F(100), F(-5));
  EXPECT_FALSE(MPathInStroke(path, F(20), F(20), &shift));
  EXPECT_EQ(points(path), before);

  MPathTransform(path, IdentityXform);
  EXPECT_EQ(points(path), before);
  MPathTransform(path, shift);
  std::vector<Fixed> expected = before;
  for (size_t i = 0; i < expected.size(); ++i) expected[i] += i % 2 == 0 ? F(100) : F(-5);
  EXPECT_EQ(points(path), expected);
  EXPECT_EQ(MPathUsedLength(path), length);
  EXPECT_TRUE(MPathInStroke(path, F(120), F(15), nullptr));

  const ObjRef empty = NewMPath();
  MPathTransform(empty, shift);
  EXPECT_EQ(MPathUsedLength(empty), 0u);
  SendFree(empty);
  SendFree(path);
}

// A rectangle packed as two 16-bit point pairs and read back: the low halves' sign bits stay
// out of the high halves, bits above 16 are dropped, and each half comes back sign-extended.
TEST(PackedPoints, RectanglesPackIntoTwoWordsAndReadBackWithin16Bits) {
  struct Case {
    int32_t left, top, right, bottom;
    uint32_t first, second;
    Rect back;
  };
  const Case cases[] = {
      {-1, -2, 3, 4, 0xFFFFFFFEu, 0x00030004u, Rect{-1, -2, 3, 4}},
      {0, 0, 0, 0, 0, 0, Rect{0, 0, 0, 0}},
      {32767, -32768, -32768, 32767, 0x7FFF8000u, 0x80007FFFu, Rect{32767, -32768, -32768, 32767}},
      {0x12345, 0x10001, -65536, 65535, 0x23450001u, 0x0000FFFFu, Rect{0x2345, 1, 0, -1}},
  };
  for (const Case& c : cases) {
    const PackedPointPair packed = PackShortPairs(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(packed.first, c.first) << c.left << "," << c.top;
    EXPECT_EQ(packed.second, c.second) << c.right << "," << c.bottom;
    EXPECT_EQ(RectFromPackedPoints(packed.first, packed.second), c.back) << c.left << "," << c.top;
  }
}

// FreeType's stroker on the same outlines (miter joins, butt caps, radius half the width),
// rendered without antialiasing; the own stroke drawn on a white offscreen canvas. The two
// differ along every boundary by up to a pixel (rounded corners of the own pen offsets, the
// flattening); tolerance per glyph: the differing pixels stay within twice the row and
// column crossings of FreeType's stroke.
TEST_F(Strokes, DejaVuSansGlyphsAgreeWithFreeTypesStroker) {
  GlyphOutlines font(kDejaVuSans, 64, 25);
  ASSERT_GT(font.Outlines().size(), 100u) << "fonts-dejavu-core is missing";
  constexpr int kSide = 128;
  constexpr int kWidth = 6;
  const auto target = NewOffscreenCanvas(kSide, kSide, true);
  graphics::GSetCanvas(target);
  graphics::GSetGray(0);
  graphics::GSetLineWidth(F(1));
  graphics::GSync(true);
  FT_Stroker stroker;
  FT_Stroker_New(font.Library(), &stroker);
  FT_Stroker_Set(stroker, kWidth * 32, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_FIXED, 4 << 16);
  std::vector<unsigned char> pixels(kSide * kSide);
  int checked = 0;
  double totalDiff = 0, totalArea = 0;
  for (FT_Outline& outline : font.Outlines()) {
    const RECT all{0, -kSide, kSide, 0};
    FillRect(target->Dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // Device y of the offscreen canvas runs from −128 (top) to 0.
    const ObjRef path = font.ToPath(outline, 24, 96 - kSide);
    MPathStroke(path, F(kWidth), F(1), nullptr);
    SendFree(path);

    FT_Outline copy;
    FT_Outline_New(font.Library(), FT_UInt(outline.n_points), outline.n_contours, &copy);
    FT_Outline_Copy(&outline, &copy);
    FT_Stroker_ParseOutline(stroker, &copy, false);
    FT_UInt points = 0, contours = 0;
    FT_Stroker_GetCounts(stroker, &points, &contours);
    FT_Outline stroked;
    FT_Outline_New(font.Library(), points, FT_Int(contours), &stroked);
    stroked.n_points = 0;
    stroked.n_contours = 0;
    FT_Stroker_Export(stroker, &stroked);
    FT_Outline_Translate(&stroked, 24 * 64, (kSide - 96) * 64);
    std::fill(pixels.begin(), pixels.end(), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = kSide;
    bitmap.width = kSide;
    bitmap.pitch = kSide;
    bitmap.buffer = pixels.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    FT_Outline_Get_Bitmap(font.Library(), &stroked, &bitmap);
    FT_Outline_Done(font.Library(), &stroked);
    FT_Outline_Done(font.Library(), &copy);

    int diff = 0, crossings = 0, area = 0;
    const auto theirs = [&](int x, int y) { return pixels[y * kSide + x] >= 128; };
    for (int y = 0; y < kSide; ++y) {
      bool previous = false;
      for (int x = 0; x < kSide; ++x) {
        const bool t = theirs(x, y);
        const bool ours = Pixel(*target, x, y - kSide) == 0;
        diff += t != ours;
        area += t;
        crossings += t != previous;
        previous = t;
      }
    }
    for (int x = 0; x < kSide; ++x) {
      bool previous = false;
      for (int y = 0; y < kSide; ++y) {
        crossings += theirs(x, y) != previous;
        previous = theirs(x, y);
      }
    }
    EXPECT_LE(diff, 2 * crossings) << "glyph " << checked;
    totalDiff += diff;
    totalArea += area;
    ++checked;
  }
  FT_Stroker_Done(stroker);
  std::printf("stroke agreement: %d glyphs, %.2f%% of stroked pixels differ\n", checked,
              100.0 * totalDiff / std::max(totalArea, 1.0));
}

}  // namespace
}  // namespace ui::framework::testing
