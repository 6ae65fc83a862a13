// Selection by mouse and keyboard, the keys the grid answers, the first selected cell, and
// how pasting grows the selection and hands out clipboard items.
#include "app/fontwindow/grid_selection.h"

#include <gtest/gtest.h>

namespace fontwindow {
namespace {

using Cells = std::vector<int32_t>;

TEST(GridSelection, ClickDragAndRelease) {
  GridSelection s(100);
  EXPECT_EQ(s.MouseDown(2, 1, 0), ClickResult::kSelected);
  const std::vector<CellLook> looks = s.MouseMoved(5);
  EXPECT_EQ(looks, (std::vector<CellLook>{{3, true}, {4, true}, {5, true}}));
  EXPECT_EQ(s.range_size(), 4);
  EXPECT_TRUE(s.LooksSelected(4));
  EXPECT_FALSE(s.IsSelected(4));  // written only at mouse-up
  // Dragging back shrinks the range: the cells left behind lose their look.
  EXPECT_EQ(s.MouseMoved(3), (std::vector<CellLook>{{4, false}, {5, false}}));
  EXPECT_TRUE(s.MouseMoved(3).empty());
  s.MouseUp();
  EXPECT_EQ(s.SelectedCells(), (Cells{2, 3}));
  EXPECT_EQ(s.range_size(), 0);
  // Outside the grid the current cell is kept.
  EXPECT_TRUE(s.MouseMoved(-1).empty());
  EXPECT_EQ(s.MouseDown(-1, 1, 0), ClickResult::kNone);
}

// A drag reports only the cells a view shows, whether the range grows or shrinks across a grid
// of millions of cells; the range itself still reaches as far as the pointer.
TEST(GridSelection, ADragAcrossAHugeGridReportsOnlyTheShownCells) {
  constexpr int32_t kCount = 4'000'000;
  GridSelection s(kCount);
  s.MouseDown(10, 1, kModShift);
  const CellSpan top{0, 39}, bottom{kCount - 40, kCount - 1};
  std::vector<CellLook> grown;
  for (int32_t c = 11; c < 40; ++c) grown.push_back({c, true});
  EXPECT_EQ(s.MouseMoved(kCount - 1, top), grown);
  EXPECT_EQ(s.range_size(), kCount - 10);
  EXPECT_TRUE(s.LooksSelected(kCount / 2));
  // Back to the start, seen from the grid's end: the last cells lose their look.
  std::vector<CellLook> shrunk;
  for (int32_t c = kCount - 40; c < kCount; ++c) shrunk.push_back({c, false});
  EXPECT_EQ(s.MouseMoved(10, bottom), shrunk);
  // Nothing shown between the ends of the range: nothing to report.
  EXPECT_TRUE(s.MouseMoved(kCount - 1, CellSpan{kCount + 5, kCount + 9}).empty());
  EXPECT_TRUE(s.MouseMoved(20, CellSpan{0, 5}).empty());
  s.MouseUp();
  EXPECT_EQ(s.SelectedCells(), (Cells{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(GridSelection, ShiftClickWithoutAnchorKeepsTheSelection) {
  GridSelection s(100);
  s.SelectRange(10, 12, true);
  GridSelection fresh(100);
  for (int32_t c : {10, 11, 12}) fresh.SetSelected(c, true);  // bits only; no anchor
  fresh.MouseDown(50, 1, kModShift);
  fresh.MouseUp();
  EXPECT_EQ(fresh.SelectedCells(), (Cells{10, 11, 12, 50}));
  s.MouseDown(14, 1, kModShift);  // the anchor stays at 10
  s.MouseUp();
  EXPECT_EQ(s.SelectedCells(), (Cells{10, 11, 12, 13, 14}));
}

TEST(GridSelection, ControlDragOverSelectedCellsRemovesThemAtMouseUp) {
  GridSelection s(100);
  s.SelectRange(3, 6, true);
  s.MouseDown(4, 1, kModControl);
  EXPECT_FALSE(s.range_adds());
  // The cells keep their selected look while dragging.
  EXPECT_EQ(s.MouseMoved(5), (std::vector<CellLook>{{5, true}}));
  EXPECT_TRUE(s.LooksSelected(5));
  s.MouseUp();
  EXPECT_EQ(s.SelectedCells(), (Cells{3, 6}));
}

TEST(GridSelection, DoubleClicksOpenAGlyphWindow) {
  GridSelection s(100);
  s.SelectOnly(7);
  EXPECT_EQ(s.MouseDown(3, 2, 0), ClickResult::kOpenOutline);
  EXPECT_EQ(s.MouseDown(3, 2, kModMenuKey), ClickResult::kNewBitmap);
  EXPECT_EQ(s.SelectedCells(), (Cells{7}));
}

TEST(GridSelection, KeyboardMoves) {
  GridSelection s(100);
  s.SelectOnly(99);
  EXPECT_FALSE(s.MoveSelection(1, false).moved);  // Right on the last cell changes nothing
  EXPECT_EQ(s.SelectedCells(), (Cells{99}));

  s.SelectOnly(10);
  EXPECT_TRUE(s.MoveSelection(20, true).moved);  // Shift+Down: the run from the anchor
  EXPECT_EQ(s.SelectedCells().size(), 21u);
  EXPECT_EQ(s.current(), 30);
  s.MoveSelection(-20, true);                     // Shift+Up right after it: only the anchor
  EXPECT_EQ(s.SelectedCells(), (Cells{10}));
  s.MoveSelection(1, true);
  s.MoveSelection(1, true);
  s.MoveSelection(-1, true);
  EXPECT_EQ(s.SelectedCells(), (Cells{10, 11}));

  s.SelectRange(3, 4, true);
  s.SelectRange(10, 11, false);
  const MoveResult moved = s.MoveSelection(1, false);
  EXPECT_EQ(s.SelectedCells(), (Cells{4, 5}));
  EXPECT_EQ(moved.first_selected, 4);
  EXPECT_EQ(moved.last_selected, 5);
  EXPECT_EQ(s.anchor(), 4);
  EXPECT_EQ(s.current(), 5);
  s.MoveSelection(-5, false);  // 4 cannot move: it stays; 5 goes to 0
  EXPECT_EQ(s.SelectedCells(), (Cells{0, 4}));
}

TEST(GridSelection, KeysTable) {
  using A = GridKeyAction;
  struct Case {
    int32_t key;
    uint32_t modifiers;
    GridKeyAction action;
  };
  const Case cases[] = {
      {kKeyReturn, 0, {A::kNewOutline}},        {kKeyLineFeed, kModCapsLock, {A::kNewOutline}},
      {kKeyReturn, kModShift, {}},              {kKeyReturn, kModControl, {}},
      {kKeyLeft, 0, {A::kMove, -1, false}},     {kKeyRight, 0, {A::kMove, 1, false}},
      {kKeyUp, 0, {A::kMove, -20, false}},      {kKeyDown, kModShift, {A::kMove, 20, true}},
      {kKeyDown, kModShift | kModCapsLock, {}}, {kKeyDown, kModShift | kModSpace, {}},
      {kKeyLeft, kModControl, {}},              {kKeyLeft, kModCapsLock, {A::kMove, -1, false}},
      {kKeyHome, kModShift, {A::kScrollHome}},  {kKeyEnd, 0, {A::kScrollEnd}},
      {0x1070, 0, {}},                          // F1
      {'a', 0, {A::kTypeGlyph}},                {'a', kModShift, {A::kTypeGlyph}},
      {'F', kModControl, {A::kFocusSearch}},    {'a', kModControl, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyGridKey(c.key, c.modifiers, 20), c.action) << std::hex << c.key;
}

TEST(GridSelection, FirstSelectedCell) {
  EXPECT_EQ(FirstSelectedCell(256, {}), 65);           // an empty font
  EXPECT_EQ(FirstSelectedCell(256, {10, 20}), 20);     // everything below 65: the last one
  EXPECT_EQ(FirstSelectedCell(256, {10, 70, 80}), 70); // the first at or after 65
  EXPECT_EQ(FirstSelectedCell(50, {}), 49);            // small fonts start at the last cell
  EXPECT_EQ(FirstSelectedCell(66, {3}), 3);
}

TEST(GridSelection, PastingGrowsTheSelectionAndRepeatsItems) {
  GridSelection one(256);
  one.SelectOnly(5);
  EXPECT_EQ(GrowSelectionForPaste(one, 3, false, 256), (Cells{6, 7}));
  EXPECT_EQ(one.SelectedCells(), (Cells{5, 6, 7}));

  GridSelection at_end(256);
  at_end.SelectOnly(254);
  EXPECT_EQ(GrowSelectionForPaste(at_end, 3, false, 256), (Cells{255}));  // none beyond maxChars

  GridSelection two(256);
  two.SelectRange(10, 11, true);
  EXPECT_TRUE(GrowSelectionForPaste(two, 3, false, 256).empty());  // two glyphs keep two
  EXPECT_EQ(GrowSelectionForPaste(two, 3, true, 256), (Cells{12}));  // with the menu key they grow

  GridSelection none(256);
  EXPECT_TRUE(GrowSelectionForPaste(none, 3, true, 256).empty());

  Cells three_into_five, two_into_five;
  for (int i = 0; i < 5; ++i) {
    three_into_five.push_back(PasteItemFor(i, 3));
    two_into_five.push_back(PasteItemFor(i, 2));
  }
  EXPECT_EQ(three_into_five, (Cells{0, 1, 2, 0, 1}));
  EXPECT_EQ(two_into_five, (Cells{0, 1, 0, 1, 0}));
}

}  // namespace
}  // namespace fontwindow
