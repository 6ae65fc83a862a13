// Cell list views: cell geometry and the cell under a point, selection by mouse tracking in
// single and multiple selection, drawing only the cells that need it, scrolling a cell into
// view; the list reordering helpers; icons.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas_test_env.h"
#include "model/bitmaps/bitmap_object.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/icon.h"
#include "ui/framework/views/list_reordering.h"
#include "ui/framework/views/list_view.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"

namespace ui::framework::testing {
namespace {

// Sizes in whole units as a USArray, counted for the caller.
ObjRef Sizes(std::initializer_list<int16_t> sizes) {
  // The caller owns the returned reference and releases it once the list has been made. The count
  // is set before the copy so that the elements exist, and 2 * size is the length in bytes of the
  // int16_t values.
  const ObjRef array = Retain(ObjectNewSetCap(kClassUSArray, int32_t(sizes.size())));
  SetElementCountZeroed(array, int32_t(sizes.size()));
  std::memcpy(IndexedElements(HandleData(array)), sizes.begin(), 2 * sizes.size());
  return array;
}

// What the subclass methods defined for a test saw.
struct Seen {
  std::set<int> selected;
  std::vector<std::string> calls;
  std::vector<ListCell> drawn;
};
// The recording methods are plain functions without access to the fixture, so they share this one
// log. SetUp assigns a fresh Seen to it before each test.
Seen& ListLog() {
  static Seen seen;
  return seen;
}

// The list view's own LVSelectCell, which keeps the anchor.
Method& ListSelect() {
  static Method m = nullptr;
  return m;
}

// Bit 0 of the second argument means deselect. The call is logged and then passed on to the list
// view's own method, so the list's tracking state develops as it would without the recording. Only
// the row is logged, so the selection tests stay in column 0.
intptr_t RecordSelect(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  const bool deselect = (a.Int(1) & 1) != 0;
  ListLog().calls.push_back((deselect ? "-" : "+") + std::to_string(cell->row));
  if (deselect) ListLog().selected.erase(cell->row);
  else ListLog().selected.insert(cell->row);
  return ListSelect()(self, a);
}
// The list asks this while tracking, so the logged selection feeds back into its behaviour: Shift
// on a row found here starts toggling off instead of extending.
intptr_t RecordIsSelected(uint32_t, MessageArgs a) { return ListLog().selected.count(a.Ptr<const ListCell>(0)->row); }
intptr_t RecordDeselectAll(uint32_t, MessageArgs) {
  ListLog().calls.push_back("none");
  ListLog().selected.clear();
  return 0;
}
// Stores a copy of the cell, including its rectangle, which the rows-as-cells case checks later.
intptr_t RecordDraw(uint32_t, MessageArgs a) {
  ListLog().drawn.push_back(*a.Ptr<const ListCell>(0));
  return 0;
}

class ListViews : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    ListLog() = Seen();
    MakeWindow(300, 200);
    root = MakeRootView();
  }
  void TearDown() override {
    CanvasTest::TearDown();
    // Methods are replaced on the class, not on one list, so without this the recording versions
    // would stay in force for later tests.
    InstallListViewMethods();  // the test's own subclass methods go
  }
  // A list in the root view at the window's bottom-left corner.
  ObjRef Make(ListViewSpec spec) {
    const ObjRef list = NewListView(spec);
    ViewAddSubview(root, list);
    // The root view holds the list from here on, so the returned reference is borrowed and ends
    // when the list is removed from its superview.
    Release(list);
    return list;
  }
  // 3 rows of 14, 2 columns of 100: 200 × 42.
  ObjRef MakeGrid(uint16_t flags = 0) {
    ListViewSpec spec;
    spec.rows = 3;
    spec.columns = 2;
    spec.rowHeight = 14;
    spec.columnWidth = 100;
    spec.flags = flags;
    return Make(spec);
  }
  // Saves the current select method before replacing it. Calling this twice without
  // InstallListViewMethods in between would save RecordSelect as its own original, and the next
  // selection would recurse without end.
  void UseRecordingSubclass() {
    ListSelect() = MethodEntry(kClassListView, kMsgLVSelectCell);
    DefineMethod(kClassListView, kMsgLVSelectCell, RecordSelect);
    DefineMethod(kClassListView, kMsgLVIsCellSelected, RecordIsSelected);
    DefineMethod(kClassListView, kMsgLVDeselectAll, RecordDeselectAll);
    DefineMethod(kClassListView, kMsgLVDrawCell, RecordDraw);
  }
  // Sends the mouse-down straight to the list. Coordinates are in whole units with y growing
  // upward, so in the 42-high grid y = 40 is row 0, 20 is row 1 and 5 is row 2. Shift is modifier
  // bit 0.
  static void Down(ObjRef list, double x, double y, bool shift = false) {
    MouseEvent e{F(x), F(y), shift ? 1u : 0u, 1, 0};
    Send(list, kMsgMRespMouseDown, &e);
  }
  ObjRef root = kNullObject;
};

TEST_F(ListViews, FramelessListTakesTheSizeOfItsCells) {
  const ObjRef grid = MakeGrid();
  EXPECT_EQ(ViewFrame(grid), (Rect{0, 0, F(200), F(42)}));
  ListViewSpec spec;
  spec.rows = 2;
  spec.columns = 3;
  spec.columnWidths = Sizes({30, 70, 5});
  spec.rowHeights = Sizes({10, 20});
  const ObjRef uneven = Make(spec);
  // The list is still measured after these two releases, so it must not depend on the caller's
  // references to the size arrays.
  Release(spec.columnWidths);
  Release(spec.rowHeights);
  // The widths 30 + 70 + 5 make 105 and the heights 10 + 20 make 30.
  EXPECT_EQ(ViewFrame(uneven), (Rect{0, 0, F(105), F(30)}));
  ListCell cell{{}, 1, 2};
  ASSERT_TRUE(ListGetCellBBox(uneven, cell));
  // Column 2 starts after 30 + 70 = 100 and is 5 wide. Row 1 is the last row, so it sits on the
  // bottom edge and spans 0 to 20.
  EXPECT_EQ(cell.rect, (Rect{F(100), 0, F(105), F(20)}));
  // Rows are 0 and 1, so row 2 does not exist. The odd rectangle is there to show that a failed
  // lookup leaves the caller's cell untouched.
  ListCell outside{{1, 2, 3, 4}, 2, 0};
  EXPECT_FALSE(ListGetCellBBox(uneven, outside));
  EXPECT_EQ(outside.rect, (Rect{1, 2, 3, 4}));
}

TEST_F(ListViews, PointsMapToCellsWithClampingMakingThemInvalid) {
  // Points outside are clamped to the nearest cell but reported as invalid. Borders depend on how
  // cells are sized. With equal cells, x = 100 goes to the right-hand column and y = 28, the
  // border between rows 0 and 1, to the lower row. With size arrays a border stays with the
  // earlier cell: x = 30 is column 0 and y = 20 is row 0.
  struct Case {
    const char* what;
    bool uneven;
    double x, y;
    int row, column;
    bool valid;
  } cases[] = {
      {"inside", false, 150, 30, 0, 1, true},
      {"x = 100 is column 1", false, 100, 30, 0, 1, true},
      {"a row border falls in the lower row", false, 50, 28, 1, 0, true},
      {"right of the last column", false, 250, 30, 0, 1, false},
      {"left of the view", false, -5, 30, 0, 0, false},
      {"the bottom edge is past the last row", false, 50, 0, 2, 0, false},
      {"just above the bottom", false, 50, 1, 2, 0, true},
      {"sizes: a right edge belongs to its column", true, 30, 25, 0, 0, true},
      {"sizes: just past it", true, 31, 25, 0, 1, true},
      {"sizes: a bottom edge belongs to its row", true, 10, 20, 0, 0, true},
      {"sizes: the lower row", true, 10, 19, 1, 0, true},
  };
  for (const Case& c : cases) {
    ObjRef list;
    if (c.uneven) {
      ListViewSpec spec;
      spec.rows = 2;
      spec.columns = 2;
      spec.columnWidths = Sizes({30, 70});
      spec.rowHeights = Sizes({10, 20});
      list = Make(spec);
      Release(spec.columnWidths);
      Release(spec.rowHeights);
    } else {
      list = MakeGrid();
    }
    ListCell cell{};
    EXPECT_EQ(ListGetCellInfo(list, F(c.x), F(c.y), cell), c.valid) << c.what;
    EXPECT_EQ(cell.row, c.row) << c.what;
    EXPECT_EQ(cell.column, c.column) << c.what;
    // The lookup also makes the cell current, even when the point was invalid and had to be
    // clamped.
    EXPECT_EQ(ListCurrentCell(list).row, c.row) << c.what;
    // Each case needs a new list, because the current cell left by one lookup can decide the next
    // one on a border.
    ViewRemoveFromSuperview(list);
  }
  // The current cell wins for a point on its edge.
  const ObjRef grid = MakeGrid();
  ListCell cell{};
  ListGetCellInfo(grid, F(50), F(30), cell);
  ASSERT_EQ(cell.column, 0);
  // On a fresh list x = 100 gives column 1, as in the table above. Here column 0 is current from
  // the previous lookup, and its edge includes the point, so it is kept.
  ListGetCellInfo(grid, F(100), F(30), cell);
  EXPECT_EQ(cell.column, 0);
}

TEST_F(ListViews, SingleSelectionFollowsTheMouseAndDropsTheOldCell) {
  const ObjRef list = MakeGrid();
  UseRecordingSubclass();
  Down(list, 50, 40);  // row 0
  Down(list, 50, 5);   // row 2
  EXPECT_EQ(ListTrackingMode(list), ListTracking::Single);
  Send(list, kMsgMRespMouseMoved, int32_t(kMouseMoved), F(50), F(20));  // row 1
  // The new cell is selected before the old one is dropped: pressing on row 2 gives "+2" then
  // "-0", and dragging to row 1 gives "+1" then "-2".
  EXPECT_EQ(ListLog().calls, (std::vector<std::string>{"+0", "+2", "-0", "+1", "-2"}));
  EXPECT_EQ(ListSelectedCell(list).row, 1);
}

TEST_F(ListViews, MultipleSelectionExtendsAndShiftTogglesOff) {
  const ObjRef list = MakeGrid(kListMultipleSelection);
  UseRecordingSubclass();
  Down(list, 50, 40);  // row 0: the others go first
  EXPECT_EQ(ListTrackingMode(list), ListTracking::Extend);
  Down(list, 50, 5, true);  // Shift on row 2: added
  Send(list, kMsgMRespMouseMoved, int32_t(kMouseMoved), F(50), F(20));  // dragged over row 1
  EXPECT_EQ(ListLog().selected, (std::set<int>{0, 1, 2}));
  // Row 1 is already selected, so the press deselects it and fixes the mode for the rest of the
  // drag: cells reached later are deselected too, whatever Shift does.
  Down(list, 50, 20, true);  // Shift on a selected row: toggling off
  EXPECT_EQ(ListTrackingMode(list), ListTracking::ToggleOff);
  Send(list, kMsgMRespMouseMoved, int32_t(kMouseMoved), F(50), F(5));
  // The release point counts as well: row 0 is first reached here, which gives the final "-0".
  Send(list, kMsgMRespMouseUp, F(50), F(40));
  EXPECT_EQ(ListLog().selected, (std::set<int>{}));
  // The plain press clears everything first ("none", "+0"). The Shift presses add or remove
  // without clearing, so "none" appears once.
  EXPECT_EQ(ListLog().calls, (std::vector<std::string>{"none", "+0", "+2", "+1", "-1", "-2", "-0"}));
}

TEST_F(ListViews, DrawsOnlyCellsMeetingTheUpdateRectangles) {
  // An empty update list stands for the whole view. Rows span 28 to 42, 14 to 28 and 0 to 14 from
  // the top down, so a strip at y 16 to 20 and x 120 to 130 meets cell (1, 1) alone. The two
  // strips must be tested one by one: a rectangle around both would touch all six cells.
  struct Case {
    const char* what;
    uint16_t flags;
    std::vector<Rect> updates;
    std::vector<std::pair<int, int>> drawn;  // (row, column)
  } cases[] = {
      {"everything visible", 0, {}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
      {"by columns", kListDrawByColumns, {}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"one strip", 0, {{F(120), F(16), F(130), F(20)}}, {{1, 1}}},
      {"two strips", 0, {{F(10), F(30), F(20), F(40)}, {F(150), F(2), F(160), F(4)}}, {{0, 0}, {2, 1}}},
      {"rows as cells", kListDrawLinesAsCells, {{F(120), F(16), F(130), F(20)}}, {{1, 0}}},
  };
  for (const Case& c : cases) {
    const ObjRef list = MakeGrid(c.flags);
    ListLog().drawn.clear();
    ViewDisplay(list, nullptr, 0);
    EXPECT_TRUE(ListLog().drawn.empty()) << "a ListView without LVDrawCell draws nothing";
    UseRecordingSubclass();
    // Sends the draw message directly, so the list receives exactly these rectangles; no
    // rectangles means a null pointer and a count of 0.
    Send(list, kMsgMViewDraw, c.updates.empty() ? nullptr : c.updates.data(), int16_t(c.updates.size()));
    std::vector<std::pair<int, int>> drawn;
    for (const ListCell& cell : ListLog().drawn) drawn.emplace_back(cell.row, cell.column);
    EXPECT_EQ(drawn, c.drawn) << c.what;
    if (c.flags & kListDrawLinesAsCells) {
      ASSERT_EQ(ListLog().drawn.size(), 1u);
      // With rows as cells the column is 0 and the rectangle covers the full width of both
      // columns, 0 to 200.
      EXPECT_EQ(ListLog().drawn[0].rect, (Rect{0, F(14), F(200), F(28)}));
    }
    // Puts the list view's own methods back before the next pass, which calls UseRecordingSubclass
    // again and has to find the real select method to save.
    InstallListViewMethods();
    ViewRemoveFromSuperview(list);
  }
}

TEST_F(ListViews, ScrollCellBringsACellIntoView) {
  // 40 rows of 14 in a scroll view whose clip shows 100 units.
  ListViewSpec spec;
  spec.rows = 40;
  spec.columns = 1;
  spec.rowHeight = 14;
  spec.columnWidth = 184;
  const ObjRef list = NewListView(spec);
  const Rect hBar{0, F(100), F(200), F(116)}, vBar{F(200), 0, F(216), F(100)};
  ScrollViewSpec s;
  s.frame = Rect{0, 0, F(216), F(116)};
  s.hBarRect = &hBar;
  s.vBarRect = &vBar;
  s.documentView = list;
  s.window = window;
  const ObjRef scroll = NewScrollView(s);
  ViewAddSubview(root, scroll);
  Release(scroll);
  Release(list);
  const ObjRef clip = ScrollViewClipView(scroll);
  // The rows are 40 × 14 = 560 high in all, so an origin of 460 shows 460 to 560, the top end
  // where row 0 lies.
  ViewSetDrawOrigin(clip, 0, F(560 - 100));  // the top rows
  ScrollViewSetupScrollBars(scroll);
  ListCell cell{{}, 10, 0};
  ASSERT_TRUE(ListGetCellBBox(list, cell));
  ListScrollCell(list, cell);
  // top holds the smaller y of a rectangle. Row 10 spans 560 - 11 × 14 = 406 to 420, below the
  // visible part, so the view moves down by just enough: from 460 to 406.
  EXPECT_EQ(ViewBounds(clip).top, cell.rect.top) << "the cell's bottom at the bottom of the view";
  const Fixed before = ViewDrawOrigin(clip).y;
  ListScrollCell(list, cell);
  EXPECT_EQ(ViewDrawOrigin(clip).y, before) << "a visible cell does not scroll";
}

// --- reordering ---------------------------------------------------------------------------------

class ListReordering : public CanvasTest {
 protected:
  // A list of views named by the letters; upper case letters are "selected".
  ObjRef Make(const std::string& letters) {
    const ObjRef list = Own(Retain(NewMList(kClassMList, kClassMView)));
    for (char ch : letters) {
      const ObjRef v = NewView(kClassMView, nullptr);
      // Letters are looked up by view reference. Assigning overwrites an earlier entry, so a
      // reference that comes up again in a later case gets its new letter.
      names[v] = ch;
      MListInsLast(list, v);
      Release(v);
    }
    return list;
  }
  std::string Letters(ObjRef list) {
    std::string s;
    for (int32_t i = 0; i < MListSize(list); ++i) s += names[MListAt(list, i)];
    return s;
  }
  // The cast matters because isupper is undefined for negative values, which a plain char can
  // hold.
  bool Selected(ObjRef list, int32_t i) { return std::isupper(static_cast<unsigned char>(names[MListAt(list, i)])); }
  std::map<ObjRef, char> names;
};

TEST_F(ListReordering, MovesAndSwapsKeepTheOtherOrder) {
  const ListElementTest selected = [this](ObjRef l, int32_t i) { return Selected(l, i); };
  // True for an unselected element followed by a selected one in argument order. The forward pass
  // hands over neighbours from left to right. The backward pass gives the later one first: in
  // "abCd" the test holds for d and C, which turns them into "dC".
  const ListPairTest unselectedThenSelected = [this](ObjRef l, int32_t i, int32_t j) {
    return !Selected(l, i) && Selected(l, j);
  };
  // The moves are stable: "aBcD" becomes "BDac", with both groups in their old order. A forward
  // pass works on the list as already changed, so in "aBC" the a swaps with B and then with C,
  // ending as "BCa". The result says whether anything moved.
  struct Case {
    const char* what;
    std::string before, after;
    bool changed;
    std::function<bool(ObjRef)> run;
  } cases[] = {
      {"to the front", "aBcD", "BDac", true, [&](ObjRef l) { return ListMoveMatchingToFront(l, selected); }},
      {"already in front", "BDac", "BDac", false, [&](ObjRef l) { return ListMoveMatchingToFront(l, selected); }},
      {"to the back", "AbCd", "bdAC", true, [&](ObjRef l) { return ListMoveMatchingToBack(l, selected); }},
      {"already at the back", "bdAC", "bdAC", false, [&](ObjRef l) { return ListMoveMatchingToBack(l, selected); }},
      {"one step forward", "aBc", "Bac", true, [&](ObjRef l) { return ListSwapPairsForward(l, unselectedThenSelected); }},
      {"an element travels in one pass", "aBC", "BCa", true,
       [&](ObjRef l) { return ListSwapPairsForward(l, unselectedThenSelected); }},
      {"one step backward", "abCd", "abdC", true,
       [&](ObjRef l) { return ListSwapPairsBackward(l, unselectedThenSelected); }},
      {"nothing to swap", "ABc", "ABc", false, [&](ObjRef l) { return ListSwapPairsForward(l, unselectedThenSelected); }},
  };
  for (const Case& c : cases) {
    const ObjRef list = Make(c.before);
    EXPECT_EQ(c.run(list), c.changed) << c.what;
    EXPECT_EQ(Letters(list), c.after) << c.what;
  }
}


// --- icons ----------------------------------------------------------------------------------------

// Icons are bitmaps of the document model: the rows given land top row first, first pixel in
// the high bit, and a highlight inverts the pixels once per change.
TEST_F(CanvasTest, IconRowsLandTopFirstAndAHighlightInvertsOncePerChange) {
  // Comes before the icon is created and before its pixels are loaded through the bitmap model.
  bitmaps::RegisterBitmapClasses();
  // 10 pixels wide (two bytes a row), 3 rows: a top row with its first and last pixel, a
  // middle row with pixel 8 only, an empty bottom row.
  const uint8_t rows[] = {0x80, 0x40, 0x00, 0x80, 0x00, 0x00};
  const ObjRef icon = Own(Retain(static_cast<ObjRef>(SendToClass(kClassIcon, kMsgNewIcon, 0, 3, 10, rows))));
  ASSERT_TRUE(IsKindOf(icon, kClassIcon));
  // Reads the pixels afresh on each call, from y = 2 down to 0, because row 0 is the bottom one;
  // the text therefore starts with the top row.
  auto picture = [&] {
    std::string text;
    const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(icon);
    for (int y = 2; y >= 0; --y) {
      for (int x = 0; x < 10; ++x) text += pixels.At(x, y) ? '#' : '.';
      text += '/';
    }
    return text;
  };
  EXPECT_EQ(picture(), "#........#/........#./........../");
  Send(icon, kMsgHiliteIcon, 1);
  EXPECT_TRUE(IconHilited(icon));
  EXPECT_EQ(picture(), ".########./########.#/##########/");
  // Repeats the state already set. Inverting on each message would bring back the original picture
  // here, so the unchanged text shows that the icon compares the states first.
  Send(icon, kMsgHiliteIcon, 1);
  EXPECT_EQ(picture(), ".########./########.#/##########/") << "no change, no inversion";
  // Clearing the highlight inverts a second time, which restores the original pixels exactly
  // without a saved copy.
  Send(icon, kMsgHiliteIcon, 0);
  EXPECT_FALSE(IconHilited(icon));
  EXPECT_EQ(picture(), "#........#/........#./........../");
}

}  // namespace
}  // namespace ui::framework::testing
