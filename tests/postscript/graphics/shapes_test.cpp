#include "graphics_test_env.h"
#include "postscript/graphics/graphics_procs.h"
#include "postscript/graphics/shapes.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace graphics::testing {
namespace {

using Shapes = GraphicsTest;

// A canvas that counts the rectangles it fills itself.
class CountingCanvas : public ImageCanvas {
 public:
  CountingCanvas() : ImageCanvas(200, 120) {}
  bool RectFill(const Rect& r, const GraphicsState& s) override {
    ++rectFills;
    return ImageCanvas::RectFill(r, s);
  }
  int rectFills = 0;
};

std::vector<PathOp> Ops() {
  std::vector<PathOp> ops;
  for (const PathElement& e : GCurrent().path->Elements()) ops.push_back(e.op);
  return ops;
}

TEST_F(Shapes, RoundRectangles) {
  const Rect r{F(10), F(10), F(50), F(30)};
  GRoundRectPath(r, 0);
  const std::vector<PathOp> rect = {PathOp::kMove, PathOp::kLine, PathOp::kLine, PathOp::kLine, PathOp::kClose};
  EXPECT_EQ(Ops(), rect);
  GNewPath();
  GRoundRectPath(r, F(4));
  EXPECT_EQ(Ops().size(), 10u);  // four corners, four sides, move and close
  GNewPath();
  GRoundRectPath(r, F(15));  // the corners meet in the middle of the short sides
  const std::vector<PathOp> meeting = {PathOp::kMove, PathOp::kLine,  PathOp::kCurve, PathOp::kCurve,
                                       PathOp::kLine, PathOp::kCurve, PathOp::kCurve, PathOp::kClose};
  EXPECT_EQ(Ops(), meeting);
}

TEST_F(Shapes, AxisAlignedRectanglesGoToTheCanvas) {
  auto counting = std::make_shared<CountingCanvas>();
  GSetCanvas(counting);
  GScale(F(2), F(2));
  GFillRect(Rect{F(10), F(10), F(20), F(20)});
  EXPECT_EQ(counting->rectFills, 1);
  EXPECT_EQ(counting->PixelAt(30, 30), 0u);
  EXPECT_EQ(counting->PixelAt(41, 30), 0xFFFFFFu);
  GInitMatrix();
  GTranslate(F(100), F(0));
  GRotate(F(45));
  GFillRect(Rect{F(10), F(10), F(40), F(40)});
  EXPECT_EQ(counting->rectFills, 1);  // through a path
  EXPECT_EQ(counting->PixelAt(100, 40), 0u);
  EXPECT_EQ(GSaveDepth(), 0);
}

TEST_F(Shapes, BoundsOfPaths) {
  EXPECT_EQ(GPathBBox(), kEmptyRect);
  GScale(F(2), F(2));
  GMoveTo(F(10), F(5));
  GCurveTo(F(20), F(-5), F(30), F(25), F(40), F(5));
  EXPECT_EQ(GPathBBox(), (Rect{F(10), F(-5), F(40), F(25)}));
  Rect painted, points;
  ASSERT_TRUE(GPathBounds(StyleParams{}, nullptr, &painted, &points, false));
  EXPECT_EQ(points, (Rect{F(20), F(-10), F(80), F(50)}));
  EXPECT_EQ(painted.left, F(20));
  EXPECT_EQ(painted.right, F(80));
  Rect widened;
  ASSERT_TRUE(GPathBounds(StyleParams{kStyleStroke | 0x04, F(10)}, nullptr, &widened, nullptr, true));
  EXPECT_LE(widened.left, F(15));  // round caps reach half the pen beyond the ends
  EXPECT_GE(widened.right, F(85));
  std::vector<CubicContour> tiny = {{{{F(1), F(1)}, {F(2), F(2)}}, true}};
  EXPECT_FALSE(GPathBounds(StyleParams{}, &tiny, &painted, nullptr, false));
}

TEST_F(Shapes, PointInFillAgreesWithTheFill) {
  GTranslate(F(100), F(60));
  GRotate(F(20));
  const auto star = [] {
    GNewPath();
    GMoveTo(F(0), F(-50));
    GLineTo(F(29), F(40));
    GLineTo(F(-47), F(-15));
    GLineTo(F(47), F(-15));
    GLineTo(F(-29), F(40));
    GClosePath();
    GMoveTo(F(-10), F(45));
    GCurveTo(F(60), F(60), F(60), F(-60), F(-10), F(-45));
    GClosePath();
  };
  star();
  GEOFill();
  star();
  XformRecord inverse = GGetInverseMatrix();
  int tested = 0, disagree = 0;
  for (int y = 0; y < 120; y += 3) {
    for (int x = 0; x < 200; x += 3) {
      FixedPoint user;
      XformPoint(inverse, F(x + 0.5), F(y + 0.5), user);
      const bool inside = GInFill(user.x, user.y);
      const bool painted = canvas->PixelAt(x, y) == 0;
      ++tested;
      if (inside != painted) ++disagree;
    }
  }
  EXPECT_LE(disagree, tested / 200) << disagree << " of " << tested;
  FixedPoint user;
  XformPoint(inverse, F(100.5), F(10.5), user);
  GSetLineWidth(F(2));
  EXPECT_TRUE(GInStroke(0, F(-50)));           // on the path
  EXPECT_TRUE(GInStroke(F(2.5), F(-50)));      // within half the pen plus two
  EXPECT_FALSE(GInStroke(F(0), F(-60)));
  EXPECT_TRUE(GPointInPath(F(10), F(-20)) == GInFill(F(10), F(-20)));
}

TEST_F(Shapes, TextAtTheCurrentPointLeavesItThere) {
  GMoveTo(F(20), F(80));
  GSetFont(GScaleFont(*GFindFont("DejaVu Sans"), F(40)));
  GShow("Hg");
  FixedPoint p;
  GGetCurrentPoint(p);
  EXPECT_EQ(p, (FixedPoint{F(20), F(80)}));
  int ink = 0;
  for (int y = 40; y < 100; ++y)
    for (int x = 20; x < 90; ++x) ink += canvas->PixelAt(x, y) != 0xFFFFFF;
  EXPECT_GT(ink, 200);
  FixedPoint width;
  GStringWidth("Hg", width, true);
  EXPECT_GT(width.x, F(40));
  EXPECT_LT(width.x, F(70));
}

TEST_F(Shapes, TheRoutineTableHoldsTheRoutines) {
  GraphicsProcs table{};
  GInstallProcs(&table);
  EXPECT_EQ(table.moveto, &GMoveTo);
  EXPECT_EQ(table.gsave, table.gsave2);
  EXPECT_EQ(table.widthshow, &GWidthShow);
  EXPECT_NE(table.unused45, nullptr);
  // Drawing through the table draws.
  GraphicsProcs& procs = TheGraphicsProcs();
  procs.setgray(0);
  procs.moveto(F(10), F(10));
  procs.lineto(F(100), F(10));
  procs.lineto(F(100), F(100));
  procs.closepath();
  procs.fill();
  EXPECT_EQ(canvas->PixelAt(90, 20), 0u);
  // Entries are replaceable: a recording routine stands in for one.
  static int strokes;
  strokes = 0;
  GraphicsProcs recording = procs;
  recording.stroke = [] { ++strokes; };
  recording.stroke();
  EXPECT_EQ(strokes, 1);
}

TEST_F(Shapes, MaskFillAndInvalidation) {
  canvas->Clear(0xFFFFFF);
  GMaskFillRect(Rect{F(0), F(0), F(10), F(10)}, Color{0xFF00, 0x0000, 0x8000, 0xFFFF});
  EXPECT_EQ(canvas->PixelAt(5, 5), 0xFF0080u);
  EXPECT_EQ(canvas->PixelAt(15, 5), 0xFFFFFFu);
  GInvalRect(Rect{F(20), F(30), F(40), F(50)});
  EXPECT_EQ(canvas->InvalidArea(), (Rect{F(20), F(30), F(40), F(50)}));
}

}  // namespace
}  // namespace graphics::testing
