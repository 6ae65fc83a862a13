// The grid driven as a user drives it, headless: a click, a drag, Shift with the arrow keys and
// type-ahead, each turned into cells through the grid's geometry and keys, and the cells then
// drawn with the selected tint where the selection says.
#include <gtest/gtest.h>

#include "app/fontwindow/cell_pictures.h"
#include "app/fontwindow/glyph_grid.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_painter.h"
#include "app/fontwindow/type_ahead.h"
#include "tests/app/fontwindow/dejavu_font.h"
#include "tests/support/dib_surface.h"

namespace fontwindow {
namespace {

using Cells = std::vector<int32_t>;

class GridInputTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 900, kHeight = 4 * kCellHeight;
  void SetUp() override {
    font_ = testing::MakeDejaVuFont(32, 126, 256).font;
    ASSERT_NE(font_, kNullObject);
    grid_ = std::make_unique<GlyphGrid>(font_);
    grid_->Setup();
    layout_ = GridLayout{grid_->count(), GridColumns(kWidth * 65536), 0, GridRows(grid_->count(), 20) * kCellHeight * 65536};
    CurrentTypeAhead().SetClock([this] { return now_; });
  }
  void TearDown() override {
    grid_.reset();
    Release(font_);
    CurrentTypeAhead().Reset();
  }
  // The cell under a pixel of a window scrolled down by `scroll_` pixels (device y downwards).
  int32_t CellAtPixel(int x, int y) const {
    return layout_.CellAt(x * 65536, layout_.top - (y + scroll_) * 65536 - 32768);
  }
  void Key(int32_t key, uint32_t modifiers) {
    const GridKeyAction action = ClassifyGridKey(key, modifiers, layout_.columns);
    if (action.kind == GridKeyAction::kMove) grid_->selection().MoveSelection(action.delta, action.extend);
    if (action.kind == GridKeyAction::kTypeGlyph) grid_->TypeGlyph(static_cast<char32_t>(key), 1);
  }
  // Whether the drawn cell shows the selected tint in its image area's top-left corner.
  bool DrawnSelected(int32_t cell) {
    const quill::testing::DibSurface surface(kWidth, kHeight);
    GridPicture picture{font_, 6, &grid_->selection(), layout_.columns, grid_->count(), scroll_, {}};
    PaintGridCells(surface.dc(), picture, surface.all(), grid_->images());
    const int x = layout_.ColumnOf(cell) * kCellWidth + 1, y = layout_.RowOf(cell) * kCellHeight - scroll_ + kLabelHeight + 1;
    const uint32_t pixel = surface.Pixel(x, y);
    const COLORREF selected = CellPictureFill(kPictureImageSelected);
    return pixel == ((uint32_t{GetRValue(selected)} << 16) | (uint32_t{GetGValue(selected)} << 8) | GetBValue(selected));
  }

  ObjRef font_ = kNullObject;
  std::unique_ptr<GlyphGrid> grid_;
  GridLayout layout_;
  int scroll_ = 2 * kCellHeight;  // rows 2 to 5 (cells 40 to 119) in view
  uint64_t now_ = 5000;
};

TEST_F(GridInputTest, ClickDragShiftArrowsAndTyping) {
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{65}));
  EXPECT_TRUE(DrawnSelected(65));

  // A click on the cell of "B" (row 3, column 6), then a drag to "E".
  const int32_t b = CellAtPixel(6 * kCellWidth + 20, kCellHeight + 30);
  ASSERT_EQ(b, 66);
  grid_->selection().MouseDown(b, 1, 0);
  grid_->selection().MouseMoved(CellAtPixel(9 * kCellWidth + 5, kCellHeight + 10));
  EXPECT_TRUE(DrawnSelected(68));  // dragged-over cells look selected before the mouse goes up
  EXPECT_FALSE(DrawnSelected(65));
  grid_->selection().MouseUp();
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{66, 67, 68, 69}));

  // Shift+Right extends; Shift+Down takes the run to the cell a row below.
  Key(kKeyRight, kModShift);
  EXPECT_EQ(grid_->selection().SelectedCells().back(), 70);
  Key(kKeyDown, kModShift);
  EXPECT_EQ(grid_->selection().SelectedCells().size(), 90u - 66u + 1u);
  EXPECT_TRUE(DrawnSelected(90));
  Key(kKeyUp, kModShift);
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{66, 67, 68, 69, 70}));

  // Typing "per" picks "percent"; a plain arrow then moves it.
  Key('p', 0);
  now_ += 100;
  Key('e', 0);
  now_ += 100;
  Key('r', 0);
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{37}));
  Key(kKeyRight, 0);
  EXPECT_EQ(grid_->selection().SelectedCells(), (Cells{38}));
  EXPECT_EQ(CellAtPixel(kWidth - 1, 10), -1);  // right of the last column: no cell
}

}  // namespace
}  // namespace fontwindow
