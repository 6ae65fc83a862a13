// Character commands of the document view on a real glyph, each run through the glyph's edit
// command: Correct path direction orders and turns the contours (turned round with the menu key
// held); Align to grid rounds the points.
#include <gtest/gtest.h>

#include <cmath>

#include "glyph_command_fixture.h"

namespace app::documents::testing {
namespace {

// Two counterclockwise contours side by side and a component: the component keeps the front
// of the list, the contours turn clockwise, the one further right goes first and each starts
// at its rightmost point. The menu key turns everything round: counterclockwise contours, the
// list order reversed.
TEST_F(GlyphCommandTest, OrdersAndTurnsTheContoursOfEachSelectedGlyph) {
  ASSERT_EQ(Left(0), ef::U(100));
  GlyphCommandPrefs::modifiers = 0;
  Send(view, kMsgDoCorrectDirection);
  EXPECT_TRUE(IsKindOf(Member(0), kClassCharCompPath));
  EXPECT_EQ(Left(1), ef::U(400));
  EXPECT_EQ(Left(2), ef::U(100));
  EXPECT_EQ(PathIsClockwise(Member(1)), 1);
  EXPECT_EQ(PathIsClockwise(Member(2)), 1);
  EXPECT_EQ(ef::OnCurve(glyph.character, 4), (FixedPoint{ef::U(300), ef::U(100)}));
  GlyphCommandPrefs::modifiers = 0x0002;
  Send(view, kMsgDoCorrectDirection);
  EXPECT_EQ(Left(0), ef::U(100));
  EXPECT_EQ(PathIsClockwise(Member(0)), 0);
  EXPECT_EQ(PathIsClockwise(Member(1)), 0);
  EXPECT_TRUE(IsKindOf(Member(2), kClassCharCompPath));
}

// The command reads the outline through the edit command's tag messages; a direct read of the
// command object found no path there and the command changed nothing.
TEST_F(GlyphCommandTest, AlignToGridRoundsTheGlyphThroughItsEditCommand) {
  GlyphCommandPrefs::modifiers = 0;
  // The grid in font units (the em scale of the test's font units applies).
  const double step = FixedToDouble(InternalToFontUnits(ef::U(30)));
  auto on_grid = [&](double x, double y) {
    return FixedPoint{ef::U(std::round(x / step) * step), ef::U(std::round(y / step) * step)};
  };
  const FixedPoint corner = ef::OnCurve(glyph.character, 0);
  ASSERT_EQ(corner, (FixedPoint{ef::U(100), ef::U(100)}));
  ASSERT_NE(on_grid(100, 100), corner);
  Send(view, kMsgDoAlignToGrid);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0), on_grid(100, 100));
  EXPECT_EQ(ef::OnCurve(glyph.character, 2), on_grid(300, 300));
  EXPECT_EQ(ef::OnCurve(glyph.character, 4), on_grid(400, 100));
}

}  // namespace
}  // namespace app::documents::testing
