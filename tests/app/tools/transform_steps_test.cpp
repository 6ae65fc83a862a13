// The Transform command's settings and matrix: the preference record's layout and defaults,
// the steps applied First to Fourth about the centre, the scaling steps gathered apart, and a
// perspective step made about its own centre.
#include "app/tools/transform_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/xform.h"

namespace app::tools {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// Equal em scales make a typed distance such as 10 come out as 10 units in the matrix, so the
// expected points below can be worked out by hand.
class TransformSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmUnitScales();
    SetFontUnitsScale(1000 * kFixedOne);
    SetInternalUnitsScale(1000 * kFixedOne);  // typed values are font units
    XformInitIdentities();
  }
  void TearDown() override { ResetEmUnitScales(); }

  // Where the chain takes a point.
  static FixedPoint Map(const TransformSettings& s, FixedPoint centre, FixedPoint p, bool scaling_only = false) {
    // One call fills both records: the whole chain in out and the scaling steps alone in scaling.
    // The flag only picks which of them maps the point.
    TransformRecord out, scaling;
    TransformBuildMatrix(s, centre, out, scaling, kNullObject, true);
    FixedPoint q{};
    XformPoint(scaling_only ? scaling.xf : out.xf, p.x, p.y, q);
    return q;
  }
};

// Fills the rows from the First on and leaves the others at Do nothing. A given step replaces its
// whole row, except that a flip of 0 keeps the row's default, because that field holds a radio
// button's item number, which differs from row to row. Pass no more steps than there are rows, as
// row indexes the array directly.
TransformSettings Steps(std::initializer_list<TransformStep> steps) {
  TransformSettings s = DefaultTransformSettings();
  int row = 0;
  for (TransformStep& step : s.steps) step.action = kTransformNothing;
  for (const TransformStep& given : steps) {
    const uint16_t flip = s.steps[row].flip;
    s.steps[row] = given;
    if (given.flip == 0) s.steps[row].flip = flip;
    ++row;
  }
  return s;
}

// The record starts with a two-byte centre, followed by steps of 60 bytes each. The steps
// therefore begin at 2, 62, 122 and 182, and the Fourth's perspective centre lies at 182 + 56 =
// 238. Reading the block and writing it back must give the same bytes.
TEST_F(TransformSteps, TheRecordHoldsTheDefaultsAtTheirOffsets) {
  std::array<uint8_t, kTransformSettingsSize> block{};
  TransformSettingsDefaults(block);
  // Copying with memcpy matters because four-byte fields fall on offsets such as 18, which are not
  // multiples of four.
  const auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, block.data() + at, 2); return v; };
  const auto f32 = [&](size_t at) { Fixed v; std::memcpy(&v, block.data() + at, 4); return v; };
  EXPECT_EQ(u16(0), kCentreOfSelection);
  EXPECT_EQ(u16(2), kTransformFlip);                 // the First step flips
  EXPECT_EQ(u16(2 + 60), kTransformNothing);         // the Second does nothing
  EXPECT_EQ(u16(2 + 60 + 2), 9 + 24);                // its "Horizontally" radio button
  EXPECT_EQ(f32(2 + 16), 90 * kFixedOne);            // rotate
  EXPECT_EQ(f32(2 + 28), 100 * kFixedOne);           // scale uniformly
  EXPECT_EQ(f32(2 + 32), -12 * kFixedOne);           // skew horizontally
  EXPECT_EQ(f32(2 + 48), 45 * kFixedOne);            // YZ angle
  EXPECT_EQ(f32(2 + 52), GetFontUnitsPerEm());       // perspective distance: one em
  EXPECT_EQ(u16(2 + 180 + 56), kCentreOfSelection);  // the Fourth's perspective centre
  const TransformSettings back = ReadTransformSettings(block);
  std::array<uint8_t, kTransformSettingsSize> again{};
  WriteTransformSettings(back, again);
  EXPECT_EQ(again, block);
}

TEST_F(TransformSteps, StepsApplyFirstToFourthAboutTheCentre) {
  TransformStep flip_h{.action = kTransformFlip};  // the row's own "Horizontally"
  // Item 10 is the vertical button of the First row only, so this step belongs in that row.
  TransformStep flip_v{.action = kTransformFlip, .flip = 10};
  TransformStep move{.action = kTransformMove, .move_x = F(10), .move_y = F(20)};
  TransformStep rotate{.action = kTransformRotate, .rotate = F(90)};
  TransformStep scale{.action = kTransformScale, .scale_x = F(200), .scale_y = F(50)};
  TransformStep uniform{.action = kTransformScaleUniformly, .scale_uniform = F(300)};
  // The two orders of move and scale show that steps are not interchangeable. Moving first takes
  // (0, 0) to (10, 20) and scaling by 200 and 50 percent gives (20, 10); scaling first leaves the
  // origin alone, so the move ends at (10, 20).
  struct Case {
    const char* what;
    TransformSettings settings;
    FixedPoint centre, point, expected;
  } cases[] = {
      {"flip horizontally about x 100", Steps({flip_h}), {F(100), 0}, {F(150), F(10)}, {F(50), F(10)}},
      {"flip vertically about y 50", Steps({flip_v}), {0, F(50)}, {F(3), F(80)}, {F(3), F(20)}},
      {"move, then scale about the origin", Steps({move, scale}), {0, 0}, {0, 0}, {F(20), F(10)}},
      {"scale, then move", Steps({scale, move}), {0, 0}, {0, 0}, {F(10), F(20)}},
      {"rotate a quarter about (100, 100)", Steps({rotate}), {F(100), F(100)}, {F(200), F(100)}, {F(100), F(200)}},
      {"scale uniformly about (10, 10)", Steps({uniform}), {F(10), F(10)}, {F(20), F(10)}, {F(40), F(10)}},
      {"the Fourth row alone", Steps({{}, {}, {}, move}), {0, 0}, {F(1), F(1)}, {F(11), F(21)}},
  };
  for (const Case& c : cases) {
    const FixedPoint got = Map(c.settings, c.centre, c.point);
    // The tolerance is 2 raw steps of 1/65536 unit, enough for rounding in the matrix but not for
    // a visible shift.
    EXPECT_NEAR(got.x, c.expected.x, 2) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 2) << c.what;
  }
}

TEST_F(TransformSteps, TheDefaultSkewAndTheNeutralStepsGiveTheirMatrices) {
  TransformRecord out, scaling;
  // A typed skew of -12 degrees gives a positive factor, tan 12° or about 0.213, so a point 100
  // units up moves about 21 to the right. Skew is not a scaling step, hence the identity in
  // scaling.
  TransformBuildMatrix(Steps({{.action = kTransformSkew, .skew_horizontal = F(-12)}}), {0, 0}, out, scaling,
                       kNullObject, true);
  EXPECT_NEAR(out.xf.c / 65536.0, std::tan(12 * PiValue() / 180), 1e-4);  // horizontal factor
  EXPECT_EQ(out.xf.b, 0);
  EXPECT_TRUE(TransformIsPlanarIdentity(scaling.xf));

  // The centre is away from the origin on purpose: the shifts to it and back must cancel as well.
  TransformBuildMatrix(Steps({{.action = kTransformScale, .scale_x = F(100), .scale_y = F(100)},
                              {.action = kTransformRotate, .rotate = 0}}),
                       {F(30), F(40)}, out, scaling, kNullObject, true);
  EXPECT_TRUE(TransformIsPlanarIdentity(out.xf));  // no command is made for it
}

TEST_F(TransformSteps, OnlyScalingStepsGoIntoTheScalingMatrix) {
  const TransformSettings s = Steps({{.action = kTransformRotate, .rotate = F(90)},
                                     {.action = kTransformScale, .scale_x = F(50), .scale_y = F(50)}});
  // Halving alone takes (100, 40) to (50, 20). Had the rotation leaked in, the result would be
  // (-20, 50).
  const FixedPoint scaled = Map(s, {0, 0}, {F(100), F(40)}, true);
  EXPECT_NEAR(scaled.x, F(50), 2);
  EXPECT_NEAR(scaled.y, F(20), 2);
}

// Passed to TransformBuildMatrix to supply the perspective step's centre; it ignores the object
// and the flag.
FixedPoint PerspectiveCentreAt(uint16_t mode, ObjRef, bool) {
  return mode == kCentreGlyphOrigin ? FixedPoint{0, 0} : FixedPoint{F(500), F(500)};
}

TEST_F(TransformSteps, PerspectiveAndMovesInDepthMakeTheResultThreeDimensional) {
  TransformRecord out, scaling;
  // A glyph tilted back, then seen in perspective: the perspective step takes its own centre.
  const TransformStep tilt{.action = kTransformRotate3D, .yz = F(45)};
  // Tilt and main centre are the same in both calls, so a difference between the mapped points can
  // come only from the perspective centre. Each call overwrites out, which is why the point is
  // mapped before returning.
  const auto seen_from = [&](uint16_t perspective_centre) {
    const TransformStep perspective{.action = kTransformPerspective, .distance = F(1000),
                                    .perspective_centre = perspective_centre};
    TransformBuildMatrix(Steps({tilt, perspective}), {F(500), F(500)}, out, scaling, kNullObject, true,
                         &PerspectiveCentreAt);
    EXPECT_NE(out.xf.kind, 0);
    FixedPoint p{};
    XformPoint(out.xf, F(100), F(400), p);
    return p;
  };
  const FixedPoint about_origin = seen_from(kCentreGlyphOrigin), about_centre = seen_from(kCentreBasepoint);
  EXPECT_GT(std::abs(about_origin.y - about_centre.y) + std::abs(about_origin.x - about_centre.x), F(1));

  TransformBuildMatrix(Steps({{.action = kTransformMove, .move_x = F(5)}}), {0, 0}, out, scaling, kNullObject, true);
  EXPECT_EQ(out.xf.kind, 0);  // depth 0 stays flat
  TransformBuildMatrix(Steps({{.action = kTransformMove, .move_x = F(5), .move_depth = F(7)}}), {0, 0}, out, scaling,
                       kNullObject, true);
  EXPECT_NE(out.xf.kind, 0);
}

}  // namespace
}  // namespace app::tools
