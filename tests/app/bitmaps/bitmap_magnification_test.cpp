// The bitmap view's magnification levels: snapping, the submenu's zoom items, the wheel and
// fitting a glyph's box into the window.
#include "app/bitmaps/bitmap_magnification.h"

#include <gtest/gtest.h>

#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps::testing {
namespace {

// Level n is 2 to the power n, for items 0 to 6. A scale between levels drops to the lower one, as
// 31.9 does to 16, while 0.5 is raised to the lowest level and 100 is held at the highest.
TEST(BitmapMagnification, ScalesSnapDownToTheSevenLevels) {
  struct Case {
    double scale, level;
    int item;
  };
  for (const Case& c : {Case{3, 2, 1}, Case{0.5, 1, 0}, Case{100, 64, 6}, Case{64, 64, 6}, Case{1.99, 1, 0},
                        Case{16, 16, 4}, Case{31.9, 16, 4}}) {
    EXPECT_EQ(SnapToMagnifyLevel(F(c.scale)), F(c.level)) << c.scale;
    EXPECT_EQ(MagnifyLevelItem(F(c.scale)), c.item) << c.scale;
  }
}

TEST(BitmapMagnification, ZoomItemsStepBetweenLevelsAndStopAtTheEnds) {
  struct Case {
    int item;
    double current, want;
  };
  // From 3, which lies between levels, zooming out gives 2 and not 1, because the next level below
  // the current scale is taken. A plain item number such as 2 or 6 names its level directly,
  // whatever the current scale.
  for (const Case& c : {Case{kMagnifyItemZoomIn, 64, 64}, Case{kMagnifyItemZoomOut, 1, 1},
                        Case{kMagnifyItemZoomIn, 3, 4}, Case{kMagnifyItemZoomOut, 3, 2},
                        Case{kMagnifyItemZoomIn, 8, 16}, Case{kMagnifyItemZoomOut, 8, 4},
                        Case{kMagnifyItemAtOrBelow, 3, 2}, Case{kMagnifyItemAbove, 3, 4}, Case{2, 3, 4},
                        Case{6, 1, 64}}) {
    EXPECT_EQ(MagnifyItemScale(c.item, F(c.current)), F(c.want)) << c.item << " at " << c.current;
  }
}

TEST(BitmapMagnification, WheelNotchesMoveByLevelsWithinTheTable) {
  // Scale 1 is item 0; three notches make it item 3, which is 8.
  EXPECT_EQ(MagnifyLevelScale(WheelMagnifyItem(MagnifyLevelItem(F(1)), 3)), F(8));
  EXPECT_EQ(MagnifyLevelScale(WheelMagnifyItem(MagnifyLevelItem(F(32)), 1)), F(64));
  EXPECT_EQ(WheelMagnifyItem(6, 2), 6);
  EXPECT_EQ(WheelMagnifyItem(0, -1), 0);
}

TEST(BitmapMagnification, FittingTakesTheSmallerLevelOfNinetyPercentOfTheFrame) {
  // An empty glyph of a 12-pixel strike (ascent 9, descent 3) fits its box (0, -3, 9, 9).
  const GlyphRect empty_glyph{0, F(-3), F(9), F(9)};
  EXPECT_EQ(FitMagnification(empty_glyph, F(670), F(346)), F(16));  // 0.9 · 346 / 12 ≈ 26 → 16
  EXPECT_EQ(FitMagnification(empty_glyph, F(200), F(346)), F(16));  // 0.9 · 200 / 9 = 20 → 16
  EXPECT_EQ(FitMagnification(empty_glyph, F(100), F(346)), F(8));   // 0.9 · 100 / 9 = 10 → 8
  // A zero height sets no limit, so the width alone decides: 0.9 · 670 / 1 = 603, held at 64.
  EXPECT_EQ(FitMagnification(GlyphRect{0, 0, F(1), 0}, F(670), F(346)), F(64));  // no height
}

}  // namespace
}  // namespace bitmaps::testing
