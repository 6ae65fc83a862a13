// Cell geometry, the cell under a point, the font window's size snapping and the row
// alignment of scrolling.
#include "app/fontwindow/grid_geometry.h"

#include <gtest/gtest.h>

namespace fontwindow {
namespace {

constexpr Fixed Px(double v) { return static_cast<Fixed>(v * 65536.0); }
constexpr int32_t kScrollBar = 17;

int32_t ColumnsOfWidth(const ClientSize& size) { return (size.width / 65536 - kScrollBar + 1) / kCellWidth; }
int32_t RowsOfHeight(const ClientSize& size) { return (size.height / 65536 - kToolbarHeight) / kCellHeight; }

TEST(GridGeometry, NineHundredPixelsOfTwoHundredFiftySixCellsIsTwentyByThirteen) {
  EXPECT_EQ(GridColumns(Px(900)), 20);
  EXPECT_EQ(GridRows(256, 20), 13);
  EXPECT_EQ(256 - 12 * 20, 16);  // cells in the last row
  EXPECT_EQ(GridColumns(Px(43)), 0);
  EXPECT_EQ(GridColumns(Px(44)), 1);
  EXPECT_EQ(GridRows(256, 0), 0);
}

TEST(GridGeometry, CellRectanglesRunLeftToRightTopToBottomWithYUp) {
  const GridLayout grid{256, 20, 0, Px(767)};
  const CellBox box = grid.CellRect(21);
  EXPECT_EQ(box.left, Px(45));
  EXPECT_EQ(box.right, Px(90));
  EXPECT_EQ(box.top, Px(708));
  EXPECT_EQ(box.bottom, Px(649));
  EXPECT_EQ(grid.CellRect(255).left, Px(15 * 45));
  EXPECT_EQ(grid.CellRect(255).bottom, 0);
}

TEST(GridGeometry, CellAtPointEdges) {
  const GridLayout grid{256, 20, 0, Px(767)};
  struct Case {
    double x, y;
    int32_t cell;
  };
  const Case cases[] = {
      {0, 767, 0},      {-1, 767, 0},      {-1.5, 767, -1},  // one pixel of slack on the left
      {43.9, 760, 0},   {44, 760, 1},                          // the grid line belongs to the next cell
      {898, 760, 19},   {899, 760, -1},    {2000, 760, -1},    // right of the last column
      {10, 708.5, 0},   {10, 708, 20},                         // row boundary
      {10, 767.5, -1},                                         // above the top
      {15 * 45 + 1, 30, 255}, {16 * 45 + 1, 30, -1},          // beyond the last cell of the short row
      {10, -1, -1},                                            // below the last row
  };
  for (const Case& c : cases) EXPECT_EQ(grid.CellAt(Px(c.x), Px(c.y)), c.cell) << c.x << ", " << c.y;
  EXPECT_EQ((GridLayout{10, 0, 0, 0}).CellAt(0, 0), -1);
}

TEST(GridGeometry, SizeSnappingGivesOneToThirtyTwoColumnsForTwoHundredFiftySixSlots) {
  int32_t previous = 0;
  for (int w = 0; w <= 3000; w += 7) {
    const int32_t columns = ColumnsOfWidth(CheckWindowSize({Px(w), Px(600)}, 256, kScrollBar));
    EXPECT_GE(columns, 1) << w;
    EXPECT_LE(columns, 32) << w;
    EXPECT_GE(columns, previous) << w;
    previous = columns;
  }
  EXPECT_EQ(previous, 32);
  EXPECT_EQ(CheckWindowSize({Px(900 + kScrollBar), Px(600)}, 256, kScrollBar).width, Px(20 * 45 + kScrollBar - 1));
}

TEST(GridGeometry, SixtyFiveThousandSlotsAlwaysGetAtLeast119Columns) {
  EXPECT_EQ(MinimumColumns(65536), 119);
  EXPECT_EQ(MinimumColumns(256), 1);
  EXPECT_EQ(MinimumColumns(0), 1);
  for (int w : {0, 100, 900, 1440, 6000}) {
    const ClientSize size = CheckWindowSize({Px(w), Px(800)}, 65536, kScrollBar);
    EXPECT_EQ(size.width, Px(119 * 45 + kScrollBar - 1)) << w;  // 5354 pixels plus the scroll bar
    EXPECT_LE(GridRows(65536, 119) * kCellHeight, 32767);
  }
}

TEST(GridGeometry, HeightSnapsToToolbarPlusWholeRows) {
  struct Case {
    double height;
    int32_t rows;
  };
  const Case cases[] = {
      {0, 0}, {10, 0}, {45, 0}, {100, 0}, {103.9, 0}, {104, 1}, {232, 3}, {2000, 13},  // 13 rows hold 256 cells
  };
  for (const Case& c : cases) {
    const ClientSize size = CheckWindowSize({Px(917), Px(c.height)}, 256, kScrollBar);
    EXPECT_EQ(RowsOfHeight(size), c.rows) << c.height;
    EXPECT_EQ(size.height, Px(c.rows * kCellHeight + kToolbarHeight)) << c.height;
  }
}

TEST(GridGeometry, ScrollingSettlesOnWholeRowsFromTheTopEdge) {
  const GridLayout grid{256, 20, 0, Px(767)};
  // Four visible rows (even): the centre lies on a row boundary.
  EXPECT_EQ(RowAlignedCentre(grid, Px(236), Px(767)), Px(649));
  EXPECT_EQ(RowAlignedCentre(grid, Px(236), Px(400)), Px(413));
  // Three visible rows (odd): the centre lies in the middle of a row.
  EXPECT_EQ(RowAlignedCentre(grid, Px(177), Px(767)), Px(678.5));
  EXPECT_EQ(RowAlignedCentre(grid, Px(177), Px(400)), Px(383.5));
  // Near the bottom the point is kept half a clip height inside the grid.
  EXPECT_EQ(RowAlignedCentre(grid, Px(236), Px(-500)), Px(118));
  const ViewPoint probe = TopLeftProbe(0, Px(767));
  EXPECT_EQ(grid.CellAt(probe.x, probe.y), 0);
}

}  // namespace
}  // namespace fontwindow
