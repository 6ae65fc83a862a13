#include <gtest/gtest.h>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/view_context.h"

namespace fontlib {
namespace {

TEST(MasterWeights, BlendsRoundHalvesDown) {
  MM_WEIGHTS w(2);
  EXPECT_EQ(w.SetEqual(), 2);
  int16_t values[2] = {10, 15};
  EXPECT_EQ(w.BlendShortX(values, sizeof(int16_t)), 12);
  int16_t negative[2] = {-10, -15};
  EXPECT_EQ(w.BlendShortY(negative, sizeof(int16_t)), -13);
  double d[2] = {1.0, 2.0};
  EXPECT_DOUBLE_EQ(w.BlendDoubleX(d, sizeof(double)), 1.5);
  POINT p[16] = {POINT(0, 10), POINT(3, 20)};
  EXPECT_TRUE(w.BlendPoint(p).IsEqual(POINT(1, 15)));
  EXPECT_EQ(w.HasOnlyWholeWeights(), 0);
  w.SetSingleMaster(1);
  EXPECT_EQ(w.HasOnlyWholeWeights(), 1);
  MM_WEIGHTS other(2);
  EXPECT_EQ(w.IsEqual(other), 0);
  other.SetSingleMaster(1);
  EXPECT_EQ(w.IsEqual(other), 1);
  EXPECT_EQ(w.XWeight(5), &w.x[0]);
}

TEST(BoxScale, RoundsHalvesDownBothWays) {
  BOX_SCALE s;
  s.xScale = 0.5;
  EXPECT_EQ(s.ToViewX(3), 1);
  EXPECT_EQ(s.ToViewX(-3), -2);
  s.yScale = -2.0;
  s.yOffset = 100;
  EXPECT_EQ(s.ToViewY(10), 80);
  EXPECT_EQ(s.FromViewY(80), 10);
  uint32_t packed[2] = {PackShortPoint(SHORTPOINT(4, 10)), PackShortPoint(SHORTPOINT(-4, -10))};
  s.ToViewArray(packed, 2);
  EXPECT_TRUE(UnpackShortPoint(packed[0]).IsEqual(SHORTPOINT(2, 80)));
  EXPECT_TRUE(UnpackShortPoint(packed[1]).IsEqual(SHORTPOINT(-2, 120)));
}

TEST(BoxScale, FitCases) {
  struct Case {
    RECT destination, source;
    int keepRatio;
    int32_t alignment;
    double x, y;
  } cases[] = {
      {RECT(0, 0, 50, 200), RECT(0, 0, 100, 100), 1, 0, 0.5, 0.5},
      {RECT(0, 0, 50, 200), RECT(0, 0, 100, 100), 0, 0, 0.5, 2.0},
      {RECT(0, 0, 50, 200), RECT(0, 5, 100, 5), 0, 0, 0.5, 7.0},      // zero height
      {RECT(0, 0, 50, 200), RECT(0, 5, 100, 5), 0, 0x40, 0.5, 7.0},   // even unclamped
      {RECT(0, 0, 1000, 1000), RECT(0, 0, 100, 100), 0, 0, 7.0, 7.0},  // 10 clamped
      {RECT(0, 0, 1000, 1000), RECT(0, 0, 100, 100), 0, 0x40, 10.0, 10.0},
  };
  for (const Case& c : cases) {
    BOX_SCALE s;
    s.Fit(c.destination, c.source, c.keepRatio, c.alignment, 0, 0, 1.0);
    EXPECT_DOUBLE_EQ(s.xScale, c.x);
    EXPECT_DOUBLE_EQ(s.yScale, c.y);
  }
}

TEST(BoxScale, FitMirroredAndCentred) {
  BOX_SCALE s;
  s.Fit(RECT(0, 0, 200, 100), RECT(0, 0, 100, 100), 1, 0x22, 1, 0, 1.0);
  EXPECT_DOUBLE_EQ(s.xScale, 1.0);
  EXPECT_DOUBLE_EQ(s.yScale, -1.0);
  EXPECT_EQ(s.xOffset, 50);
  EXPECT_EQ(s.ToViewY(100), 0);  // the top of the source at the top of the window
  EXPECT_EQ(s.ToViewY(0), 100);
}

TEST(ViewContext, FitGlyphAtAFixedZoomCentresTheEm) {
  BOX_SCALE scaling;
  VIEW_CONTEXT view;
  view.scaling = &scaling;
  view.FitGlyph(RECT(0, 0, 500, 700), -2000, RECT(0, 0, 2000, 3000), 0, 1000);
  EXPECT_DOUBLE_EQ(scaling.xScale, 2.0);
  EXPECT_DOUBLE_EQ(scaling.yScale, -2.0);
  // The em range -400 .. 1000 spans 2800 view units centred in 3000.
  EXPECT_EQ(view.ToViewY(1000), 100);
  EXPECT_EQ(view.ToViewY(-400), 2900);
  EXPECT_EQ(view.ToViewX(250), 1000);
}

TEST(ViewContext, StemAndPointHits) {
  VIEW_CONTEXT view;
  STEM stem{100, 50};
  EXPECT_EQ(view.StemEdgeHit(stem, POINT(0, 102), 1, 2), 0);
  EXPECT_EQ(view.StemEdgeHit(stem, POINT(0, 148), 1, 2), 1);
  EXPECT_EQ(view.StemEdgeHit(stem, POINT(0, 120), 1, 2), -1);
  EXPECT_EQ(view.StemEdgeHit(stem, POINT(151, 0), 2, 2), 1);
  EXPECT_EQ(view.NearPoint(SHORTPOINT(10, 10), SHORTPOINT(12, 8), 2), 1);
  EXPECT_EQ(view.NearPoint(SHORTPOINT(10, 10), SHORTPOINT(13, 8), 2), 0);
  view.visible = RECT(-5, -6, 300, 400);
  view.AddStemBand(100, 50, 1);
  EXPECT_EQ(view.GetBox().min.x, -5);
  EXPECT_EQ(view.GetBox().max.y, 150);
  view.ResetBox();
  EXPECT_EQ(view.GetBox().IsEmpty(), 1);
}

TEST(PointFunctions, MoveScaleRotateSlantMirror) {
  SHORTPOINT out;
  EXPECT_TRUE(MovePoint(&out, SHORTPOINT(1, 2), 9, 9, SHORTPOINT(10, 20))->IsEqual(SHORTPOINT(11, 22)));
  EXPECT_TRUE(ScalePoint(&out, SHORTPOINT(3, -3), 0.5, 0.5, SHORTPOINT())->IsEqual(SHORTPOINT(1, -2)));
  EXPECT_TRUE(ScalePoint(&out, SHORTPOINT(300, 0), 2, 1, SHORTPOINT(200, 0))->IsEqual(SHORTPOINT(500, 0)));
  EXPECT_TRUE(RotatePoint(&out, SHORTPOINT(10, 0), 1, 0, SHORTPOINT())->IsEqual(SHORTPOINT(0, 10)));
  EXPECT_TRUE(SlantPoint(&out, SHORTPOINT(0, 10), -0.27, 0, SHORTPOINT())->IsEqual(SHORTPOINT(-2, 10)));
  EXPECT_TRUE(MirrorPoint(&out, SHORTPOINT(150, 40), 0, 1, SHORTPOINT(200, 0))->IsEqual(SHORTPOINT(50, 40)));
}

TEST(ViewContext, GuideEndsFollowTheSlope) {
  BOX_SCALE scaling;
  VIEW_CONTEXT view;
  view.scaling = &scaling;
  GUIDE guide{100, 5000};
  int32_t a = 0, b = 0;
  view.HorizontalGuideEnds(&a, &b, guide, RECT(0, 0, 100, 0));
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, 150);
  scaling.xScale = 2.0;
  scaling.yScale = 2.0;
  view.HorizontalGuideEnds(&a, &b, guide, RECT(0, 0, 100, 0));
  EXPECT_EQ(a, 200);
  EXPECT_EQ(b, 100);  // in view units the slope is applied downwards
}

}  // namespace
}  // namespace fontlib
