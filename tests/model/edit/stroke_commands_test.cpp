// Expand Stroke and Change Weight on small outlines: the pen's outline around open strokes,
// the style after stroking, the selection, the calligraphic nib's thin and thick directions,
// and the weight change with and without the kept height.
#include <gtest/gtest.h>

#include <string>

#include "model/edit/path_list_walk.h"
#include "model/edit/selection_queries.h"
#include "model/edit/stroke_commands.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_types.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

struct Box {
  double left, bottom, right, top;
};

Box BoxOf(ObjRef path) {
  Rect r{};
  PathGetBBox(path, r);
  return {FixedToDouble(r.left), FixedToDouble(r.top), FixedToDouble(r.right), FixedToDouble(r.bottom)};
}

void ExpectBox(ObjRef path, Box want, double tolerance) {
  const Box got = BoxOf(path);
  EXPECT_NEAR(got.left, want.left, tolerance);
  EXPECT_NEAR(got.bottom, want.bottom, tolerance);
  EXPECT_NEAR(got.right, want.right, tolerance);
  EXPECT_NEAR(got.top, want.top, tolerance);
}

class StrokeTest : public GlyphEditTest {
 protected:
  // Widths in the dialog's units are the font's here.
  void SetUp() override {
    GlyphEditTest::SetUp();
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  // A character of its own holding the given paths.
  ObjRef Character(int code, std::initializer_list<ObjRef> paths) {
    const ObjRef c = FontGetChar(glyph.font, code, nullptr, true);
    for (ObjRef p : paths) MListInsLast(CompPathList(Outline(c)), p);
    CharRunPathOpResult(c);
    return c;
  }
  ObjRef At(ObjRef character, int32_t i) { return MListAt(CompPathList(Outline(character)), i); }
  int32_t Count(ObjRef character) { return MListSize(CompPathList(Outline(character))); }
};

TEST(StrokeCodes, DialogChoicesMapToTheEngineCodes) {
  // cap 1 butt, 2 round, 3 square -> 0, 2, 1; join 1 miter, 2 round, 3 bevel -> 2, 1, 0.
  const int caps[] = {0, 2, 1}, joins[] = {2, 1, 0};
  for (int16_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(EngineCapCode(i), caps[i - 1]) << i;
    EXPECT_EQ(EngineJoinCode(i), joins[i - 1]) << i;
  }
}

// Width 20, round cap and join: the open stroke becomes one closed outline reaching 10 units
// past its ends and to either side; the style stops stroking and fills with the line tint.
TEST_F(StrokeTest, NormalPenTurnsAnOpenStrokeIntoAFilledOutline) {
  const ObjRef c = Character('S', {OpenLine(100, 100, 300, 100)});
  const ObjRef style = TagObject(c, kTagStyle);
  ASSERT_NE(style, kNullObject);
  PutObject(c, kTagStyle, 0, style);
  PutLong(style, kTagFlags, 0, 0x42);
  PutReal(style, kTagLineGray, 0, U(0.25));
  ExpandStrokeRun run;
  ASSERT_TRUE(ExpandStrokeChar(c, run));
  ASSERT_EQ(Count(c), 1);
  EXPECT_TRUE(PathIsClosed(At(c, 0)));
  ExpectBox(At(c, 0), {90, 90, 310, 110}, 0.05);
  const ObjRef after = TagObject(c, kTagStyle);
  EXPECT_EQ(TagLong(after, kTagFlags) & 0x43, 0);
  EXPECT_EQ(TagReal(after, kTagFillGray), U(0.25));
  // Butt caps stop at the ends.
  const ObjRef butt = Character('T', {OpenLine(100, 100, 300, 100)});
  run.params.cap = 1;
  ASSERT_TRUE(ExpandStrokeChar(butt, run));
  ExpectBox(At(butt, 0), {100, 90, 300, 110}, 0.05);
  // A width of 0 does nothing.
  const ObjRef zero = Character('U', {OpenLine(0, 0, 10, 0)});
  run.params.normal_width = 0;
  EXPECT_FALSE(ExpandStrokeChar(zero, run));
  EXPECT_FALSE(PathIsClosed(At(zero, 0)));
}

TEST_F(StrokeTest, OnlyPathsWithSelectedPointsAreStrokedAndTheNewOnesSelected) {
  const ObjRef c = Character('S', {OpenLine(0, 0, 100, 0), OpenLine(0, 200, 100, 200)});
  PathTriple t{};
  PathGetTriple(At(c, 1), 0, t);
  t.on.flags |= kPointSelected;
  PathSetTriple(At(c, 1), 0, t);
  ExpandStrokeRun run;
  run.whole = false;
  ASSERT_TRUE(ExpandStrokeChar(c, run));
  ASSERT_EQ(Count(c), 2);
  EXPECT_FALSE(PathIsClosed(At(c, 0)));
  EXPECT_EQ(PathCountSelected(At(c, 0), nullptr), 0);
  EXPECT_TRUE(PathIsClosed(At(c, 1)));
  EXPECT_EQ(PathCountSelected(At(c, 1), nullptr), PathCountTriples(At(c, 1)));
  ExpectBox(At(c, 1), {-10, 190, 110, 210}, 0.05);
}

// At angle 0 the nib lies flat: a horizontal stroke comes out a hairline, a vertical one as
// wide as the pen.
TEST_F(StrokeTest, CalligraphicNibIsThinAlongItselfAndWideAcross) {
  const ObjRef c = Character('S', {OpenLine(0, 0, 200, 0), OpenLine(500, 0, 500, 200)});
  ExpandStrokeRun run;
  run.params.style = kStrokeCalligraphic;
  run.params.angle = 0;
  run.params.calligraphic_width = U(100);
  ASSERT_TRUE(ExpandStrokeChar(c, run));
  bool thin = false, wide = false;
  ForEachListItem(CompPathList(Outline(c)), [&](ObjRef p) {
    const Box b = BoxOf(p);
    if (b.right < 400) thin = b.top - b.bottom < 1.0 && b.right - b.left >= 200;
    if (b.left > 300) wide = std::abs((b.right - b.left) - 100) < 0.5;
  });
  EXPECT_TRUE(thin);
  EXPECT_TRUE(wide);
}

// A stem 200 wide and 700 high made bolder by 20: 10 more on each side; with the vertical
// size kept its height stays 700. The weight is in the font's user units: with an em of 125
// stored units for 1000 user units it adds 1.25 per side.
TEST_F(StrokeTest, ChangeWeightAddsHalfTheWeightPerSideAndKeepsTheHeightOnRequest) {
  struct Case {
    uint8_t keep_vertical, keep_horizontal;
    double em;
    Box want;
  };
  const Case cases[] = {
      {0, 0, 1000, {90, -10, 310, 710}},
      {1, 0, 1000, {90, 0, 310, 700}},
      {0, 1, 1000, {100, -10, 300, 710}},
      {0, 0, 125, {98.75, -1.25, 301.25, 701.25}},
  };
  int code = 'a';
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keep_vertical * 2 + k.keep_horizontal);
    PutReal(glyph.font, kTagEm, 0, U(k.em));
    const ObjRef c = Character(code++, {Square(100, 0, 300, 700)});
    ChangeWeightStep step;
    step.options.correct_direction = 1;
    step.options.preserve_vertical = k.keep_vertical;
    step.options.preserve_horizontal = k.keep_horizontal;
    ChangeWeightOfChar(c, step);
    ASSERT_EQ(Count(c), 1);
    ExpectBox(At(c, 0), k.want, 0.05);
  }
}

TEST(WeightBounds, CollapsedOutlinesGetTheIdentity) {
  XformRecord t{};
  WeightBoundsTransform(t, Rect{U(10), U(10), U(10), U(20)}, 0, kWeightKeepHeight);
  EXPECT_TRUE(XformEqual(t, IdentityXform));
  // A 100 square outset by 10 and mapped back to 100 high, 120 wide.
  WeightBoundsTransform(t, Rect{0, 0, U(100), U(100)}, U(10), kWeightKeepHeight);
  FixedPoint p{};
  XformPoint(t, U(110), U(110), p);
  EXPECT_NEAR(FixedToDouble(p.x), 110, 0.01);
  EXPECT_NEAR(FixedToDouble(p.y), 100, 0.01);
  XformPoint(t, U(-10), U(-10), p);
  EXPECT_NEAR(FixedToDouble(p.x), -10, 0.01);
  EXPECT_NEAR(FixedToDouble(p.y), 0, 0.01);
}

}  // namespace
