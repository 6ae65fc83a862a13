// The tab control: items, selection by program, mouse and keys with the parent's say, the
// display area, and a picture of a tab control with its pages.
#include <string>
#include <vector>

#include "control_fixture.h"
#include "control_test_support.h"
#include "gdi_test_support.h"
#include "winapi/controls.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

// Plays the parent of a tab control: it writes down the selection notifications in order and, with
// refuse set, forbids the change.
class TabTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    rec().anyWindow[WM_NOTIFY] = [this](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
      const auto* nm = reinterpret_cast<const NMHDR*>(lp);
      // Asked while the notification is being handled, so TCN_SELCHANGING reports the old tab and
      // TCN_SELCHANGE the new one.
      const int selected = static_cast<int>(SendMessageW(nm->hwndFrom, TCM_GETCURSEL, 0, 0));
      if (nm->code == TCN_SELCHANGING) heard.push_back("changing from " + std::to_string(selected));
      if (nm->code == TCN_SELCHANGE) heard.push_back("changed to " + std::to_string(selected));
      // TRUE in answer to TCN_SELCHANGING keeps the current tab; other notifications get FALSE.
      return nm->code == TCN_SELCHANGING && refuse ? TRUE : FALSE;
    };
  }
  HWND MakeTabs(std::initializer_list<const char16_t*> labels) {
    // Clipped by its siblings, as a tab control under its pages is made.
    HWND tab = MakeControl(WC_TABCONTROLW, u"", WS_TABSTOP | WS_CLIPSIBLINGS, 10, 10, 260, 150, dialog, 20);
    int i = 0;
    for (const char16_t* label : labels) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<LPWSTR>(label);
      // Numbers the items from 100, so that an item read back can be told by its value as well as
      // its text.
      item.lParam = 100 + i;
      EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item)), i);
      ++i;
    }
    return tab;
  }
  // Takes the place from the control itself, so that clicks do not depend on how wide the labels
  // turn out.
  POINT CentreOf(HWND tab, int index) {
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::vector<std::string> heard;
  bool refuse = false;
};

TEST_F(TabTest, ItemsAreInsertedReadAndDeleted) {
  HWND tab = MakeTabs({u"Glyph", u"Metrics", u"Hints"});
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0) << "the first item is selected";
  char16_t text[5];
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = text;
  // The size includes the terminator, so four characters of "Metrics" fit.
  item.cchTextMax = 5;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"Metr") << "cut to the buffer";
  EXPECT_EQ(item.lParam, 101);
  EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));

  // The message returns the tab selected before. An index out of range gives -1 and leaves the
  // selection on item 2, as the deletion below shows: with item 0 gone, that item is number 1.
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 7, 0), -1);
  EXPECT_TRUE(SendMessageW(tab, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1) << "the selection follows its item";
  EXPECT_TRUE(SendMessageW(tab, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1) << "the selected item went";
  EXPECT_TRUE(heard.empty()) << "changes by the program are not notified";
}

TEST_F(TabTest, ClicksAndKeysAskTheParentFirst) {
  HWND tab = MakeTabs({u"One", u"Two", u"Three"});
  const POINT two = CentreOf(tab, 1), three = CentreOf(tab, 2);
  hl::Click(tab, two.x, two.y);
  hl::RunUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"changing from 0", "changed to 1"}));
  EXPECT_EQ(GetFocus(), tab);

  heard.clear();
  // Both the click on the third tab and the left arrow ask the parent. After each refusal no
  // "changed to" follows, and the second question still starts from tab 1.
  refuse = true;
  hl::Click(tab, three.x, three.y);
  hl::PressKey(VK_LEFT);
  hl::RunUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"changing from 1", "changing from 1"}));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1) << "the parent kept the page";

  heard.clear();
  refuse = false;
  struct Case {
    int key;
    int selected;
  };
  // Starts from tab 1. The second VK_RIGHT finds the last tab already selected, which is the case
  // that must stay silent.
  for (const Case& c : {Case{VK_RIGHT, 2}, Case{VK_RIGHT, 2}, Case{VK_HOME, 0}, Case{VK_END, 2}, Case{VK_LEFT, 1}}) {
    hl::PressKey(c.key);
    hl::RunUntilIdle();
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), c.selected) << c.key;
  }
  // Four of the five keys move the selection, and each move gives two entries: one asking, one
  // telling.
  EXPECT_EQ(heard.size(), 8u) << "a key at the end changes nothing and asks nothing";

  TCHITTESTINFO hit{{two.x, two.y}, 0};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, TCHT_ONITEM);
  // Inside the 260 by 150 control but below its row of tabs.
  hit.pt = {250, 100};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);
}

TEST_F(TabTest, DisplayAreaAndWindowRectangleConvertBothWays) {
  HWND tab = MakeTabs({u"A"});
  RECT client;
  GetClientRect(tab, &client);
  RECT display = client;
  // FALSE turns a window rectangle into the area left for pages, TRUE goes the other way; the
  // round trip must give back exactly the client rectangle.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  RECT first{};
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  EXPECT_GT(display.top, first.bottom) << "the pages start below the tabs";
  EXPECT_LT(display.right, client.right);
  RECT back = display;
  SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
  EXPECT_TRUE(EqualRect(&back, &client));
}

// A page made after its tab control lies beneath it, as a dialog's pages do; a click on the
// page's button reaches the button, while a click on a tab still reaches the tab control.
TEST_F(TabTest, ClicksOnAPageBeneathTheTabControlReachItsControls) {
  HWND tab = MakeTabs({u"One", u"Two"});
  RECT area{0, 0, 260, 150};
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  // Treats the rectangle as two points and moves it from the tab control's coordinates to the
  // dialog's, since the page is a child of the dialog and not of the tab control.
  MapWindowPoints(tab, dialog, reinterpret_cast<POINT*>(&area), 2);
  HWND page = Make("page", WS_CHILD | WS_VISIBLE, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, dialog, 40);
  HWND button = MakeControl(u"BUTTON", u"Go", BS_PUSHBUTTON, 10, 10, 80, 24, page, 41);
  HWND check = MakeControl(u"BUTTON", u"Keep", BS_AUTOCHECKBOX, 10, 50, 80, 20, page, 42);
  // GW_CHILD gives the topmost child. The clicks below prove something just because the tab
  // control lies above the page and covers the same area.
  ASSERT_EQ(GetWindow(dialog, GW_CHILD), tab) << "the tab control is above its page";

  hl::Click(button, 5, 5);
  hl::Click(check, 5, 5);
  hl::RunUntilIdle();
  // The button's command goes to its own parent, the page. The check box switches its state by
  // itself, so that is read instead.
  EXPECT_EQ(CommandCodes("page", 41), std::vector<int>{BN_CLICKED});
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);

  const POINT two = CentreOf(tab, 1);
  hl::Click(tab, two.x, two.y);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
}

// The window's client area copied into a canvas, pixel by pixel.
void CopyWindow(HWND hwnd, Canvas& canvas, int atX, int atY) {
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  RECT r;
  GetClientRect(hwnd, &r);
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) SetPixel(canvas.dc(), atX + x, atY + y, hl::PixelAt(hwnd, x, y));
  }
}

TEST_F(TabTest, PictureOfATabControlWithItsPage) {
  HWND tab = MakeTabs({u"Glyph", u"Metrics", u"Hints"});
  SendMessageW(tab, TCM_SETCURSEL, 1, 0);
  RECT page{0, 0, 260, 150};
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  MapWindowPoints(tab, dialog, reinterpret_cast<POINT*>(&page), 2);
  // The label and the edit field are only drawn; the picture is what checks them.
  MakeControl(u"STATIC", u"Advance width:", 0, page.left + 10, page.top + 12, 100, 16, dialog, 30);
  MakeControl(u"EDIT", u"1000", WS_BORDER, page.left + 115, page.top + 10, 60, 20, dialog, 31);
  HWND check = MakeControl(u"BUTTON", u"Keep proportions", BS_AUTOCHECKBOX, page.left + 10, page.top + 40, 160, 20,
                           dialog, 32);
  // The state is set before the queue runs, so that the check mark is in the picture.
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  // Painting has to be finished before the pixels are copied.
  hl::RunUntilIdle();
  // The tab control covers (10, 10) to (270, 160), so this size leaves a margin of 10 on each
  // side.
  Canvas canvas(280, 170);
  CopyWindow(dialog, canvas, 0, 0);
  ExpectGolden(canvas, "tab_with_page");
}

}  // namespace
}  // namespace winapi_test
