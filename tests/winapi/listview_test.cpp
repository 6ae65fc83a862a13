// The list view in report view: columns and items, states with the parent's say, check boxes
// by mouse and keys, rows the parent supplies, sorting, and a picture of a report with check
// boxes.
#include <string>
#include <vector>

#include "control_fixture.h"
#include "control_test_support.h"
#include "gdi_test_support.h"
#include "winapi/controls.h"
#include "winapi/image_list.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

// Fixture for report-view lists. MakeReport and AddGlyphs build the same three columns and three
// rows for most tests, while one WM_NOTIFY handler plays the parent: it supplies text for rows the
// list does not store, writes the other notifications into heard as short lines, and can veto
// state changes through refuse. Tests act by message, mouse or key and compare the list's answers
// with heard, clearing it first when the set-up lines would be in the way.
class ListViewTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    rec().anyWindow[WM_NOTIFY] = [this](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
      // Every notification structure begins with an NMHDR, so the code can be read first and
      // decides which larger structure the pointer is cast to.
      const auto* nm = reinterpret_cast<const NMHDR*>(lp);
      if (nm->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lp);
        // Only the last digit of the row is used: row 99997, sub-item 2 gives "row 7/2".
        const std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'0' + info->item.iItem % 10)) +
                                    u"/" + std::u16string(1, static_cast<char16_t>(u'0' + info->item.iSubItem));
        std::copy(text.begin(), text.end(), info->item.pszText);
        // std::copy moves the characters without a terminator, so the zero is added here.
        info->item.pszText[text.size()] = 0;
        return 0;
      }
      if (nm->code == NM_CUSTOMDRAW) return CDRF_DODEFAULT;  // painting is not an event of these tests
      // The fields behind the header are read only under the LVN_ codes that carry an NMLISTVIEW;
      // clicks use the code alone.
      const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lp);
      std::string line;
      if (nm->code == LVN_ITEMCHANGING) line = "changing ";
      else if (nm->code == LVN_ITEMCHANGED) line = "changed ";
      else if (nm->code == LVN_COLUMNCLICK) line = "column " + std::to_string(lv->iSubItem);
      else if (nm->code == NM_CLICK) line = "click";
      else if (nm->code == NM_DBLCLK) line = "double click";
      else if (nm->code == LVN_DELETEITEM) line = "delete " + std::to_string(lv->iItem);
      else if (nm->code == LVN_INSERTITEM) line = "insert " + std::to_string(lv->iItem);
      if (nm->code == LVN_ITEMCHANGING || nm->code == LVN_ITEMCHANGED) {
        // The states are printed as numbers. LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so
        // selecting row 0 reads "changing 0 0>2".
        line += std::to_string(lv->iItem) + " " + std::to_string(lv->uOldState) + ">" + std::to_string(lv->uNewState);
      }
      // A code without a name above still adds an empty line, so an unexpected notification shows
      // up in the exact comparisons.
      heard.push_back(line);
      // TRUE in answer to LVN_ITEMCHANGING forbids the change. refuse has no effect on any other
      // notification.
      return nm->code == LVN_ITEMCHANGING && refuse ? TRUE : FALSE;
    };
  }
  // The columns are 100, 70 and 70 wide, so their edges lie at 0, 100, 170 and 240. The x
  // positions in the tests are chosen against these edges, and changing a width moves them.
  HWND MakeReport(DWORD style = 0, DWORD exStyle = 0) {
    HWND lv = MakeControl(WC_LISTVIEWW, u"", LVS_REPORT | WS_TABSTOP | style, 10, 10, 260, 150, dialog, 40);
    // A mask of 0 in wParam means that all extended styles are set to exStyle, not just some of
    // them.
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle);
    const char16_t* headings[] = {u"Name", u"Unicode", u"Width"};
    for (int c = 0; c < 3; ++c) {
      // pszText is not const because the same structure also serves for reading; the cast relies
      // on insertion only reading the heading.
      LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT, c == 0 ? 100 : 70,
                       const_cast<LPWSTR>(headings[c]), 0, c};
      EXPECT_EQ(SendMessageW(lv, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column)), c);
    }
    return lv;
  }
  // The insertion can carry only the first column's text and the value, so the other two texts
  // follow as sub-items. The rows must be added in index order, since the list has to answer with
  // the index asked for.
  void AddRow(HWND lv, int index, const char16_t* name, const char16_t* code, const char16_t* width, LPARAM value) {
    LVITEMW item{LVIF_TEXT | LVIF_PARAM, index, 0, 0, 0, const_cast<LPWSTR>(name), 0, 0, value};
    ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), index);
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(code);
    SendMessageW(lv, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
    sub.iSubItem = 2;
    sub.pszText = const_cast<LPWSTR>(width);
    SendMessageW(lv, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
  }
  // The last arguments are the sort values. They run 3, 1, 2, so neither sorting direction leaves
  // the rows in the order they were added.
  void AddGlyphs(HWND lv) {
    AddRow(lv, 0, u"A", u"U+0041", u"1366", 3);
    AddRow(lv, 1, u"B", u"U+0042", u"1196", 1);
    AddRow(lv, 2, u"Cacute", u"U+0106", u"1300", 2);
  }
  // Reads up to 31 characters and a terminator. The zeroed buffer makes a text that was never set
  // come back empty.
  std::u16string Text(HWND lv, int index, int sub) {
    char16_t buffer[32] = {};
    LVITEMW item{};
    item.iSubItem = sub;
    item.pszText = buffer;
    item.cchTextMax = 32;
    SendMessageW(lv, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  // The zero in r.left going in is LVIR_BOUNDS, asking for the whole row. Only the vertical middle
  // is taken from the answer; x is the caller's.
  POINT RowPoint(HWND lv, int index, int x) {
    RECT r{};
    SendMessageW(lv, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    return {x, (r.top + r.bottom) / 2};
  }
  std::vector<std::string> heard;
  bool refuse = false;
};

TEST_F(ListViewTest, ItemsColumnsAndSorting) {
  HWND lv = MakeReport();
  AddGlyphs(lv);
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Text(lv, 2, 0), u"Cacute");
  EXPECT_EQ(Text(lv, 2, 1), u"U+0106");
  // The report has columns 0 to 2, so sub-item 5 does not even have a column.
  EXPECT_EQ(Text(lv, 1, 5), u"") << "a sub-item never set is empty";
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_FMT;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(column.cx, 70);
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
  SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  EXPECT_LT(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 100) << "as wide as \"Cacute\" and its padding";
  EXPECT_GT(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 20);

  // Sorted by their values, the selection staying with its item.
  LVITEMW select{};
  select.state = select.stateMask = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
  // The third parameter is the wParam of LVM_SORTITEMS. For values 3 and 1 the result is 2 with
  // direction 1 and -2 with direction -1, which turns the order round.
  auto byValue = [](LPARAM a, LPARAM b, LPARAM direction) { return static_cast<int>((a - b) * direction); };
  // The unary plus turns the captureless lambda into the plain function pointer the message needs.
  EXPECT_TRUE(SendMessageW(lv, LVM_SORTITEMS, 1, reinterpret_cast<LPARAM>(+byValue)));
  EXPECT_EQ(Text(lv, 0, 0) + Text(lv, 1, 0) + Text(lv, 2, 0), u"BCacuteA");
  // The search begins after the given index, so -1 includes row 0. A was selected as row 0 and has
  // moved to 2 with its value 3.
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 2);
  SendMessageW(lv, LVM_SORTITEMS, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(+byValue));
  EXPECT_EQ(Text(lv, 0, 0), u"A");

  heard.clear();
  EXPECT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 1, 0));
  EXPECT_FALSE(SendMessageW(lv, LVM_DELETEITEM, 5, 0));
  // Row 5 does not exist, so that request fails without telling the parent anything.
  EXPECT_EQ(heard, (std::vector<std::string>{"delete 1"}));
  EXPECT_EQ(Text(lv, 1, 0), u"B");
}

TEST_F(ListViewTest, StateChangesAreAskedAndTold) {
  HWND lv = MakeReport(LVS_SINGLESEL);
  AddGlyphs(lv);
  LVITEMW item{};
  item.state = item.stateMask = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  SendMessageW(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
  // Selecting row 2 is asked and told first; only then does row 0 lose its selection, again with
  // both notifications.
  EXPECT_EQ(heard, (std::vector<std::string>{"insert 0", "insert 1", "insert 2", "changing 0 0>2", "changed 0 0>2",
                                             "changing 2 0>2", "changed 2 0>2", "changing 0 2>0", "changed 0 2>0"}))
      << "one selected item in a single-selection list";
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);

  heard.clear();
  refuse = true;
  EXPECT_FALSE(SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0) << "the parent refused";
  // The refusal ends the whole operation: nothing is reported as changed, and row 2 is not asked
  // to give up its selection.
  EXPECT_EQ(heard, (std::vector<std::string>{"changing 1 0>2"}));
}

TEST_F(ListViewTest, MouseAndKeysSelectAndCheck) {
  HWND lv = MakeReport(0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  AddGlyphs(lv);
  // The check box is a state image held in bits of the item state: image 1 is the empty box and
  // image 2 the checked one.
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1)) << "unchecked";
  // At x = 60 the point is beyond the box but inside the first column; at x = 6 it is on the box.
  const POINT second = RowPoint(lv, 1, 60), firstBox = RowPoint(lv, 0, 6);
  hl::Click(lv, second.x, second.y);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, -1, LVNI_SELECTED | LVNI_FOCUSED), 1);
  EXPECT_EQ(heard.back(), "click");
  EXPECT_EQ(GetFocus(), lv);

  hl::Click(lv, firstBox.x, firstBox.y);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2)) << "checked";
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 1) << "a click on the box leaves the selection";

  struct Case {
    int key;
    int focused;
  };
  // The first Down reaches 2 only if the box click on row 0 left the focus on row 1. The second
  // Down stays on the last row.
  for (const Case& c : {Case{VK_DOWN, 2}, Case{VK_DOWN, 2}, Case{VK_HOME, 0}, Case{VK_END, 2}, Case{VK_UP, 1}}) {
    hl::PressKey(c.key);
    hl::RunUntilIdle();
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, -1, LVNI_FOCUSED | LVNI_SELECTED), c.focused) << c.key;
    EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1) << c.key;
  }
  hl::PressKey(VK_SPACE);
  hl::RunUntilIdle();
  // Up ended on row 1, so that is the box Space checks.
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));

  heard.clear();
  // x = 120 lies between the column edges 100 and 170, and y = 5 is in the header above the rows.
  hl::Click(lv, 120, 5);  // the header of the second column
  hl::RunUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"column 1"}));
  LVHITTESTINFO hit{{firstBox.x, firstBox.y}, 0, 0, 0};
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
}

// The selection mark follows clicks and keys and the deletions below it; colours are kept
// and painted.
TEST_F(ListViewTest, SelectionMarkAndColours) {
  HWND lv = MakeReport();
  AddGlyphs(lv);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), -1);
  const POINT third = RowPoint(lv, 2, 60);
  hl::Click(lv, third.x, third.y);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), 2);
  hl::PressKey(VK_UP);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), 1);
  SendMessageW(lv, LVM_DELETEITEM, 0, 0);
  // The mark is an index, so removing row 0 above it has to lower it from 1 to 0 for it to stay on
  // the same item.
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), 0) << "the marked row moved up";
  SendMessageW(lv, LVM_DELETEITEM, 0, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), -1) << "the marked row went";
  // The new mark is in lParam, and the answer is the old one, here -1.
  EXPECT_EQ(SendMessageW(lv, LVM_SETSELECTIONMARK, 0, 0), -1);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), 0);

  EXPECT_EQ(COLORREF(SendMessageW(lv, LVM_GETBKCOLOR, 0, 0)), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(COLORREF(SendMessageW(lv, LVM_GETTEXTCOLOR, 0, 0)), GetSysColor(COLOR_WINDOWTEXT));
  SendMessageW(lv, LVM_SETBKCOLOR, 0, RGB(255, 255, 200));
  // CLR_NONE leaves the text without a background of its own, so the list's colour shows behind
  // it.
  SendMessageW(lv, LVM_SETTEXTBKCOLOR, 0, CLR_NONE);
  SendMessageW(lv, LVM_SETTEXTCOLOR, 0, RGB(160, 0, 0));
  EXPECT_EQ(COLORREF(SendMessageW(lv, LVM_GETTEXTBKCOLOR, 0, 0)), CLR_NONE);
  LVITEMW none{};  // nothing selected: every row in the list's colours
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 applies the change to every item, and a zero state under this mask clears selection
  // and focus.
  SendMessageW(lv, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
  InvalidateRect(lv, nullptr, TRUE);
  hl::RunUntilIdle();
  RECT row{};
  SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(hl::PixelAt(lv, 200, row.bottom + 20), RGB(255, 255, 200)) << "the background below the rows";
  // Counts pixels with strong red and little green. The text colour (160, 0, 0) passes, while the
  // background (255, 255, 200) fails on green; only the first column is scanned.
  int red = 0;
  for (int x = row.left; x < 100; ++x)
    for (int y = row.top; y < row.bottom; ++y) red += GetRValue(hl::PixelAt(lv, x, y)) > 100 && GetGValue(hl::PixelAt(lv, x, y)) < 80;
  EXPECT_GT(red, 3) << "the text in its colour";
}

TEST_F(ListViewTest, OwnerDataRowsAreAskedOfTheParent) {
  HWND lv = MakeReport(LVS_OWNERDATA);
  LVITEMW item{LVIF_TEXT, 0, 0, 0, 0, const_cast<LPWSTR>(u"x"), 0, 0, 0};
  EXPECT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1) << "rows come from the parent";
  // The list takes just a number; the text of a row is asked for when it is needed.
  EXPECT_TRUE(SendMessageW(lv, LVM_SETITEMCOUNT, 100000, 0));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 100000);
  EXPECT_EQ(Text(lv, 99997, 2), u"row 7/2");
  EXPECT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 99999, 0));
  // The last row is at the bottom, so a top above 99990 means that fewer than ten rows fit in the
  // control.
  EXPECT_GT(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 99990);
  LVITEMW select{};
  select.state = select.stateMask = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 99998, reinterpret_cast<LPARAM>(&select));
  // The search starts after row 5000 and has to find a selection the list keeps itself, although
  // it does not hold the rows.
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, 5000, LVNI_SELECTED), 99998);
  SendMessageW(lv, LVM_SETITEMCOUNT, 10, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 0) << "states of rows gone go with them";
  hl::RunUntilIdle();  // paints the rows it asks for
}

// A parent that draws cells itself: the list tells every stage it was asked for, a cell the
// parent skips keeps the list's own text off it, and the cell's rectangle is the one told.
TEST_F(ListViewTest, CustomDrawTellsRowsAndCellsAsked) {
  HWND lv = MakeReport();
  AddGlyphs(lv);
  std::vector<std::string> stages;
  std::vector<RECT> cells;
  // This takes the place of the handler from SetUp under the same key, so heard and refuse play no
  // part from here on. It goes in after the rows are added, so stages begins empty.
  rec().anyWindow[WM_NOTIFY] = [&](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
    if (reinterpret_cast<const NMHDR*>(lp)->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
    const DWORD stage = cd->nmcd.dwDrawStage;
    const std::string where = std::to_string(cd->nmcd.dwItemSpec) + "/" + std::to_string(cd->iSubItem);
    // The comma records the stage and then returns the answer. Each answer opens the next level:
    // without CDRF_NOTIFYITEMDRAW no rows are told, and without CDRF_NOTIFYSUBITEMDRAW no cells.
    if (stage == CDDS_PREPAINT) return stages.push_back("list"), CDRF_NOTIFYITEMDRAW;
    if (stage == CDDS_ITEMPREPAINT) return stages.push_back("row " + where), CDRF_NOTIFYSUBITEMDRAW;
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
      if (cd->iSubItem != 2) return CDRF_DODEFAULT;
      FillRect(cd->nmcd.hdc, &cd->nmcd.rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // The first flag stops the list from drawing its text over the black; the second asks for
      // the call after painting, which records the rectangle.
      return CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
    }
    if (stage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM)) cells.push_back(cd->nmcd.rc), stages.push_back("post " + where);
    return CDRF_DODEFAULT;
  };
  InvalidateRect(lv, nullptr, FALSE);
  hl::RunUntilIdle();
  // One pass over the list. Only column 2 asked for the later stage, so each row adds one "row"
  // and one "post" line.
  EXPECT_EQ(stages, (std::vector<std::string>{"list", "row 0/0", "post 0/2", "row 1/0", "post 1/2", "row 2/0", "post 2/2"}));
  ASSERT_EQ(cells.size(), 3u);
  // The structure carries the question in: left holds the kind of rectangle and top the sub-item.
  // Column 2 starts at 100 + 70 = 170.
  RECT asked{LVIR_BOUNDS, 2, 0, 0};
  ASSERT_TRUE(SendMessageW(lv, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&asked)));
  EXPECT_EQ(asked.left, 170);
  EXPECT_EQ(asked.right, 240);
  EXPECT_EQ(asked.top, cells[1].top);
  EXPECT_EQ(asked.bottom, cells[1].bottom);
  // Black in the middle of the cell shows that the fill lasted and the width text was not drawn
  // over it.
  EXPECT_EQ(hl::PixelAt(lv, 200, (asked.top + asked.bottom) / 2), RGB(0, 0, 0));
  RECT label{LVIR_LABEL, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&label)));
  EXPECT_EQ(label.left, 4);
  // Sub-item 3 is one past the last column, as row 3 in the LVM_UPDATE below is one past the last
  // row.
  RECT beyond{LVIR_BOUNDS, 3, 0, 0};
  EXPECT_FALSE(SendMessageW(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&beyond)));
  EXPECT_FALSE(SendMessageW(lv, LVM_UPDATE, 3, 0));
}

TEST_F(ListViewTest, PictureOfAReportWithCheckBoxes) {
  // The list never gets the focus here, so LVS_SHOWSELALWAYS is needed for the selected row to be
  // in the picture.
  HWND lv = MakeReport(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  AddGlyphs(lv);
  LVITEMW check{};
  check.state = INDEXTOSTATEIMAGEMASK(2);
  check.stateMask = LVIS_STATEIMAGEMASK;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&check));
  SendMessageW(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&check));
  LVITEMW select{};
  select.state = select.stateMask = LVIS_SELECTED;
  // Rows 0 and 2 are checked and row 1 is selected, so the picture holds both kinds of box and
  // both kinds of row.
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
  hl::RunUntilIdle();
  // The canvas has the size MakeReport gives the control, and each pixel is copied to the same
  // position. If that size changes, the canvas and both loops must change with it.
  Canvas canvas(260, 150);
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 260; ++x) SetPixel(canvas.dc(), x, y, hl::PixelAt(lv, x, y));
  }
  ExpectGolden(canvas, "report_list_with_check_boxes");
}

}  // namespace
}  // namespace winapi_test
