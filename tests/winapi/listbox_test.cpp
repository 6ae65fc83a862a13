// The LISTBOX control driven by scripted clicks and keys: selections and notifications in
// order, extended and multiple selection, the LB_* messages and their errors, owner-drawn
// items and their records, type-ahead, scrolling and keyboard input for the owner.
#include "control_fixture.h"
#include "winapi/controls.h"
#include "winapi/owner_draw.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;
namespace hl = winapi::headless;

// The id goes in as the child's HMENU in List, is what Notifications filters on, and comes back as
// CtlID in the owner-draw and delete records.
constexpr int kListId = 7;

// Each test builds one list with List, drives it through the headless mouse, keyboard and clock,
// and then checks two sides: the list's state, read back with LB_* messages, and what the dialog
// was told, read from the recorder behind rec(). Input is only queued until hl::RunUntilIdle()
// runs, so that call has to stand between a click or key and the check that depends on it.
class ListBoxTest : public ControlTest {
 protected:

  // Returns a list whose creation and filling have left no trace in the recorder: the queue is
  // drained first and the records cleared after, so a test sees only what its own actions cause.
  // Handlers put in rec().handlers before this call keep working after it, which the owner-drawn
  // tests depend on.
  HWND List(DWORD style, std::initializer_list<const char16_t*> texts = {}, int height = 100) {
    HWND list = CreateWindowExW(0, u"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, 150, height, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // form.
    EXPECT_NE(list, nullptr);
    for (const char16_t* t : texts) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    hl::RunUntilIdle();
    rec().Clear();
    return list;
  }

  // Takes the item's rectangle from the list itself, so it works for any item height and scroll
  // position. A failed ASSERT leaves only this helper; the calling test goes on.
  void ClickItem(HWND list, int index) {
    RECT r{};
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    // Five pixels in from the left and halfway down: an item from 20 to 30 is clicked at y = 25.
    hl::Click(list, r.left + 5, (r.top + r.bottom) / 2);
    hl::RunUntilIdle();
  }

  // The list's notifications to the dialog, by name.
  Strings Notifications() const {
    // A name's position is its LBN_ code: LBN_SELCHANGE is 1, LBN_DBLCLK 2, up to LBN_KILLFOCUS at
    // 5. Zero is no notification, so its entry is just the digit.
    static const char* const kNames[] = {"0", "SELCHANGE", "DBLCLK", "SELCANCEL", "SETFOCUS", "KILLFOCUS"};
    return ControlTest::Notifications(kListId, kNames);
  }

  // Returns the selected indices in ascending order, at most 64 of them because that is the buffer
  // offered to the list. A test with a larger selection needs a larger buffer.
  static std::vector<int> Selected(HWND list) {
    std::vector<int> out(64);
    const LRESULT n = SendMessageW(list, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
    // A single-selection list answers LB_ERR, which is negative; cast straight to size_t it would
    // become an enormous size, so it is turned into an empty result.
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
  }
};

TEST_F(ListBoxTest, ClicksAndKeysSelectAndNotifyInOrder) {
  HWND list = List(LBS_NOTIFY, {u"one", u"two", u"three", u"four", u"five"});
  ClickItem(list, 2);
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  // A second on the clock keeps the next click, at the same spot, from pairing with the last one
  // as a double-click.
  hl::AdvanceClock(1000);
  ClickItem(list, 2);  // the same item again changes nothing
  hl::PressKey(VK_DOWN);
  hl::PressKey(VK_END);
  hl::PressKey(VK_END);  // already there
  hl::PressKey(VK_HOME);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  // The first click gives SETFOCUS and a SELCHANGE to 2; Down goes to 3, the first End to 4 and
  // Home to 0. The repeated click and the second End change nothing and so report nothing.
  EXPECT_EQ(Notifications(), (Strings{"SETFOCUS", "SELCHANGE", "SELCHANGE", "SELCHANGE", "SELCHANGE"}));
  rec().Clear();
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // No clock step between these two, so they form a double-click: the first moves the selection
  // from 0 to 1 and the second is reported as DBLCLK alone.
  hl::Click(list, 5, r.top + 2);
  hl::Click(list, 5, r.top + 2);
  hl::RunUntilIdle();
  EXPECT_EQ(Notifications(), (Strings{"SELCHANGE", "DBLCLK"}));
  rec().Clear();
  // SetFocus sends WM_KILLFOCUS directly, so the notification is there without running the queue.
  SetFocus(dialog);
  EXPECT_EQ(Notifications(), (Strings{"KILLFOCUS"}));
}

TEST_F(ListBoxTest, WithoutNotifyStyleOnlyFocusChangesAreReported) {
  HWND list = List(0, {u"one", u"two"});
  ClickItem(list, 1);
  hl::PressKey(VK_UP);
  hl::RunUntilIdle();
  // The selection did move, to 1 by the click and to 0 by Up; without LBS_NOTIFY only the telling
  // is missing.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Notifications(), (Strings{"SETFOCUS"}));
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndControl) {
  HWND list = List(LBS_NOTIFY | LBS_EXTENDEDSEL, {u"a", u"b", u"c", u"d", u"e", u"f"});
  ClickItem(list, 1);
  hl::KeyDown(VK_SHIFT);
  ClickItem(list, 3);
  hl::KeyUp(VK_SHIFT);
  // The plain click on 1 set the anchor, and the Shift click selects everything from there to 3.
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
  hl::KeyDown(VK_CONTROL);
  ClickItem(list, 5);
  ClickItem(list, 2);  // Ctrl toggles
  hl::KeyUp(VK_CONTROL);
  // Ctrl+click on 5 made {1, 2, 3, 5}, and Ctrl+click on 2 took that item out again.
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 3, 5}));
  // A Ctrl click moves anchor and caret even when it deselects: item 2 is no longer selected, yet
  // the next Shift extension starts from it.
  EXPECT_EQ(SendMessageW(list, LB_GETANCHORINDEX, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 2);
  // Shift with the arrows extends from the anchor; an arrow alone selects one item.
  hl::KeyDown(VK_SHIFT);
  hl::PressKey(VK_DOWN);
  hl::PressKey(VK_DOWN);
  hl::KeyUp(VK_SHIFT);
  hl::RunUntilIdle();
  // The caret goes from 2 to 4 while the anchor stays at 2. The range replaces the old selection,
  // so 1 and 5 are dropped.
  EXPECT_EQ(Selected(list), (std::vector<int>{2, 3, 4}));
  // Up starts from the caret at 4, not from the anchor, and so lands on 3.
  hl::PressKey(VK_UP);
  hl::RunUntilIdle();
  EXPECT_EQ(Selected(list), (std::vector<int>{3}));
  // Ctrl moves the caret alone, Ctrl+Space toggles there.
  hl::KeyDown(VK_CONTROL);
  hl::PressKey(VK_HOME);
  hl::PressKey(VK_SPACE);
  hl::KeyUp(VK_CONTROL);
  hl::RunUntilIdle();
  // Home with Ctrl took the caret to 0 and left {3} alone; Space then added 0.
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 3}));
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2);
  // One notification per change, none for the caret-only move.
  Strings expected{"SETFOCUS"};
  // One SETFOCUS and eight changes: four clicks, two Shift+Down, one Up and one Ctrl+Space. resize
  // fills the eight new places with SELCHANGE.
  expected.resize(9, "SELCHANGE");
  EXPECT_EQ(Notifications(), expected);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesWithClicksAndSpace) {
  HWND list = List(LBS_NOTIFY | LBS_MULTIPLESEL, {u"a", u"b", u"c"});
  ClickItem(list, 0);
  ClickItem(list, 2);
  ClickItem(list, 0);
  hl::PressKey(VK_DOWN);  // moves the caret only
  hl::PressKey(VK_SPACE);
  hl::RunUntilIdle();
  // The clicks turn 0 on, 2 on and 0 off again, leaving the caret on 0. Down takes it to 1, where
  // Space selects.
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);  // the caret item
  EXPECT_EQ(Notifications(), (Strings{"SETFOCUS", "SELCHANGE", "SELCHANGE", "SELCHANGE", "SELCHANGE"}));
  // The flag is in wParam and the index in lParam; index -1 means every item.
  EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, -1), LB_OKAY);
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 3);
  // The range is packed in lParam, first item in the low word and last in the high word.
  // Deselecting 0 to 1 leaves only 2.
  EXPECT_EQ(SendMessageW(list, LB_SELITEMRANGE, FALSE, MAKELPARAM(0, 1)), LB_OKAY);
  EXPECT_EQ(Selected(list), (std::vector<int>{2}));
  // Here the ends are whole parameters, first in wParam and last in lParam, and there is no flag:
  // their order says whether to select or clear.
  EXPECT_EQ(SendMessageW(list, LB_SELITEMRANGEEX, 2, 0), LB_OKAY);  // reversed range clears
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), LB_ERR);  // single-selection message
}

TEST_F(ListBoxTest, MessagesOnTheItemsAndTheirErrors) {
  // The sort ignores case, giving Apple, fig, pear. The indices below follow from that order.
  HWND list = List(LBS_SORT, {u"pear", u"Apple", u"fig"});
  char16_t text[32] = {};
  // The answer is the length without the terminating zero.
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_EQ(std::u16string(text), u"Apple");
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 2, 0), 4);
  // The list is now Apple, zebra, fig, pear, out of order in spite of LBS_SORT.
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"zebra")), 1);  // never sorted
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
  // Start index -1 searches from the top. A prefix is enough and case does not count, so "P" finds
  // pear at 3.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"P")), 3);
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"FIG")), 2);
  // "fi" is a prefix of fig, but the exact search wants the whole string.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"fi")), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"z")), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 2, 42), LB_OKAY);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 42);
  // Without Apple the list is zebra, fig, pear. The selection on zebra goes from 1 to 0, and the
  // 42 stored with fig from 2 to 1.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);  // items left
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);     // the selection moved with its item
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 42);
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 0);
  // Out of range and wrong-kind requests.
  for (UINT message : {LB_GETTEXTLEN, LB_GETITEMDATA, LB_DELETESTRING, LB_GETSEL, LB_SETCURSEL}) {
    // Three items are left, so 3 is the first index out of range.
    EXPECT_EQ(SendMessageW(list, message, 3, 0), LB_ERR) << MessageName(message);
  }
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), LB_ERR);
  // This message and LB_SETSEL belong to multiple-selection lists, and this list holds a single
  // selection.
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);  // clears, answers LB_ERR
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // Item heights are limited to 255 pixels.
  EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 0, 300), LB_ERR);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  // Inside a dialog this answer keeps the arrows and typed letters for the list instead of dialog
  // navigation.
  EXPECT_EQ(SendMessageW(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, TypeAheadFindsByFirstLettersAndRestartsAfterAPause) {
  HWND list = List(LBS_NOTIFY, {u"Bold", u"Book", u"Italic", u"Light"});
  SetFocus(list);
  struct Step {
    // A letter's virtual-key code is its capital ASCII code, so character literals serve as keys
    // and the failure message can cast the key back to a letter.
    int key;
    // Milliseconds put on the clock before the key. With 0 the letter joins those typed before it;
    // with 2000 it starts a new search.
    std::uint32_t pauseBefore;
    int expected;
  };
  // The steps share one list, so each expected index depends on the selection and the typed
  // letters left by the steps before it. A step cannot be moved or removed on its own.
  const Step steps[] = {
      {'I', 0, 2},     // first letter
      {'B', 2000, 0},  // a new search after a pause wraps round to the first match
      {'O', 0, 0},     // "bo" still Bold
      {'O', 0, 1},     // "boo": Book
      {'B', 2000, 0},  // after a pause: the next item starting with b after Book wraps to Bold
      {'B', 0, 1},     // the same letter again steps on
      {'X', 0, 1},     // no match leaves the selection
  };
  for (const Step& s : steps) {
    hl::AdvanceClock(s.pauseBefore);
    hl::PressKey(s.key);
    hl::RunUntilIdle();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), s.expected) << static_cast<char>(s.key);
  }
}

TEST_F(ListBoxTest, KeysAndWheelScrollTheTopIndexAndGeometryFollows) {
  HWND list = List(LBS_NOTIFY, {}, 100);
  for (int i = 0; i < 40; ++i) {
    // The letters repeat after 26 items, so item 26 is "itemA" like item 0. The test goes by
    // index, never by text.
    const std::u16string t = u"item" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  const int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(h, 0);
  RECT client{};
  GetClientRect(list, &client);
  // Without LBS_NOINTEGRALHEIGHT the list adjusts its own height so that no item is cut off at the
  // bottom.
  EXPECT_EQ(client.bottom % h, 0) << "whole items only";
  const int visible = client.bottom / h;
  SetFocus(list);
  hl::PressKey(VK_END);
  hl::RunUntilIdle();
  // The last page is full: if 6 items fit, the top is 34 and rows 34 to 39 show.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 40 - visible);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.bottom, client.bottom);
  hl::PressKey(VK_PRIOR);
  hl::RunUntilIdle();
  // Page Up moves by one item less than a page. With 6 visible it goes from 39 to 34, which is
  // already the top row, so the list does not scroll yet.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 39 - (visible - 1));
  hl::MoveMouse(list, 5, 5);
  hl::Wheel(WHEEL_DELTA);
  hl::RunUntilIdle();
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  // One wheel notch up scrolls three items, from 34 to 31 when 6 fit.
  EXPECT_EQ(top, 40 - visible - 3);
  // A point one pixel into the second row. The low word of the answer is the index and the high
  // word is 0 inside the client area, so comparing the whole value checks both.
  EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, static_cast<WORD>(h + 1))), top + 1);
  EXPECT_EQ(HIWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 5000))), 1);  // outside
  EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 0, 0), LB_OKAY);
  EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 40, 0), LB_ERR);
  // Index 39 is valid but would leave empty space below it, so the top stops at the last full
  // page.
  SendMessageW(list, LB_SETTOPINDEX, 39, 0);  // cannot scroll past the last page
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 40 - visible);
}

TEST_F(ListBoxTest, TheScrollBarComesWhenItemsOverflowAndScrollsTheList) {
  HWND list = List(WS_BORDER | WS_VSCROLL, {u"a", u"b", u"c"}, 102);
  RECT window{}, client{};
  GetWindowRect(list, &window);
  GetClientRect(list, &client);
  // The 2 is the border, one pixel on either side.
  EXPECT_EQ(client.right, window.right - window.left - 2) << "no bar while every item fits";
  for (int i = 0; i < 37; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"more"));
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, window.right - window.left - 2 - GetSystemMetrics(SM_CXVSCROLL));
  const int visible = client.bottom / static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  // nMax is the last index, not the count. With nPage as the visible rows, the furthest position
  // is nMax - nPage + 1, which is the 40 - visible expected below.
  EXPECT_EQ(info.nMax, 39);
  EXPECT_EQ(info.nPage, static_cast<UINT>(visible));
  SendMessageW(list, LB_SETTOPINDEX, 10, 0);
  GetScrollInfo(list, SB_VERT, &info);
  EXPECT_EQ(info.nPos, 10);
  // A click on the bar's down arrow scrolls by one item.
  hl::MoveMouseTo(POINT{window.right - 3, window.bottom - 5});
  hl::PressButton();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 11);
  SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 40 - visible);
  SendMessageW(list, WM_VSCROLL, SB_PAGEUP, 0);
  // The bar pages by the full number of visible rows, unlike the Page Up key, which keeps one row
  // in common.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 40 - 2 * visible);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, window.right - window.left - 2);
}

// Owner-drawn lists: the owner measures, draws, compares and frees items.
class OwnerDrawnList : public ListBoxTest {
 protected:
  // The handlers go in before a test calls List, because a fixed-height list sends WM_MEASUREITEM
  // while it is being created. They are keyed by the dialog, the list's parent, which receives the
  // owner messages.
  void SetUp() override {
    ListBoxTest::SetUp();
    rec().handlers[{dialog, WM_MEASUREITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      measured.push_back(static_cast<int>(m->itemID));
      // Heights depend on the data so that tests can tell items apart: data 5 gives 15 pixels, and
      // a request without data gives 10.
      m->itemHeight = 10 + static_cast<UINT>(m->itemData);
      return TRUE;
    };
    rec().handlers[{dialog, WM_DRAWITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      // The record is copied because the pointer is good only while the message is being handled.
      // The copied hDC must not be used later.
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    };
    rec().handlers[{dialog, WM_DELETEITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(l));
      return TRUE;
    };
    rec().handlers[{dialog, WM_COMPAREITEM}] = [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      const auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      // The data values are unsigned, so a plain difference would wrap for a smaller first value;
      // comparing gives a proper -1, 0 or 1.
      return c->itemData1 < c->itemData2 ? -1 : (c->itemData1 > c->itemData2 ? 1 : 0);
    };
  }

  std::vector<int> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<DELETEITEMSTRUCT> deleted;
};

TEST_F(OwnerDrawnList, FixedHeightIsMeasuredOnceAndItemsAreDrawnWithTheirRecords) {
  HWND list = List(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
  // One request during creation, before there are any items, settles the height for the whole
  // list.
  EXPECT_EQ(measured, (std::vector<int>{0}));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 10);
  // Without LBS_HASSTRINGS the lParam is not a string pointer but the item's data, stored as it
  // is.
  for (LPARAM data : {30, 10, 20}) SendMessageW(list, LB_ADDSTRING, 0, data);
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  SetFocus(list);
  drawn.clear();
  // Sends WM_PAINT at once for the area the new items invalidated. Clearing the records just
  // before leaves exactly one complete draw per item.
  UpdateWindow(list);
  ASSERT_EQ(drawn.size(), 3u);
  const DRAWITEMSTRUCT& d = drawn[1];
  EXPECT_EQ(d.CtlType, ODT_LISTBOX);
  EXPECT_EQ(d.CtlID, static_cast<UINT>(kListId));
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(d.itemState, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(d.hwndItem, list);
  EXPECT_EQ(d.itemData, 10u);
  // Item 1 of 10 pixels each covers 10 to 20.
  EXPECT_EQ(d.rcItem.top, 10);
  EXPECT_EQ(d.rcItem.bottom, 20);
  EXPECT_EQ(drawn[0].itemState, 0u);
  // Without strings, the item data is what is searched for.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 2);
}

TEST_F(OwnerDrawnList, VariableHeightsAreMeasuredPerItem) {
  HWND list = List(LBS_OWNERDRAWVARIABLE);
  for (LPARAM data : {5, 15}) SendMessageW(list, LB_ADDSTRING, 0, data);
  // A variable-height list asks as each item is added, and asks nothing at creation.
  EXPECT_EQ(measured, (std::vector<int>{0, 1}));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 15);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 1, 0), 25);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // Heights add up: item 0 takes 15 pixels, so item 1 runs from 15 to 15 + 25 = 40, and the point
  // at y = 20 below falls in it.
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.bottom, 40);
  EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(3, 20)), 1);
}

TEST_F(OwnerDrawnList, SortedItemsWithoutStringsAreComparedByTheOwner) {
  HWND list = List(LBS_OWNERDRAWFIXED | LBS_SORT);
  for (LPARAM data : {30, 10, 20, 15}) SendMessageW(list, LB_ADDSTRING, 0, data);
  std::vector<LRESULT> order;
  for (int i = 0; i < 4; ++i) order.push_back(SendMessageW(list, LB_GETITEMDATA, i, 0));
  EXPECT_EQ(order, (std::vector<LRESULT>{10, 15, 20, 30}));
  // Only that the owner was asked is checked; the number of comparisons depends on how the list
  // looks for the place.
  EXPECT_GT(rec().Count("dialog", WM_COMPAREITEM), 0);
}

TEST_F(OwnerDrawnList, ItemsWithDataAreDeletedOnDeleteResetAndDestroy) {
  HWND list = List(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  for (const char16_t* t : {u"a", u"b", u"c", u"d"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // The data becomes 100, 101, 0 and 103, so each delete record shows which item it came from.
  for (int i = 0; i < 4; ++i) SendMessageW(list, LB_SETITEMDATA, i, i == 2 ? 0 : 100 + i);  // c has none
  SendMessageW(list, LB_DELETESTRING, 1, 0);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(deleted[0].CtlID, static_cast<UINT>(kListId));
  EXPECT_EQ(deleted[0].itemID, 1u);
  EXPECT_EQ(deleted[0].hwndItem, list);
  EXPECT_EQ(deleted[0].itemData, 101u);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  ASSERT_EQ(deleted.size(), 3u);  // a and d; c carries no data
  EXPECT_EQ(deleted[1].itemData, 100u);
  EXPECT_EQ(deleted[2].itemData, 103u);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"e"));
  SendMessageW(list, LB_SETITEMDATA, 0, 7);
  // The list is destroyed with one item still in it, whose record has to arrive before the call
  // returns.
  DestroyWindow(list);
  ASSERT_EQ(deleted.size(), 4u);
  EXPECT_EQ(deleted[3].itemData, 7u);
}

TEST_F(ListBoxTest, KeyboardInputCanBeHandledByTheOwner) {
  HWND list = List(LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, {u"a", u"b", u"c", u"d", u"e"});
  // The owner's answers to WM_VKEYTOITEM: -2 means the key is dealt with, -1 asks for the default
  // action, and 0 or more is the index to select. The handler captures this by reference, so each
  // assignment below sets the reply to the next key.
  int answer = -2;
  rec().handlers[{dialog, WM_VKEYTOITEM}] = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return answer; };
  SetFocus(list);
  hl::PressKey(VK_DOWN);  // the owner did everything
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  answer = 3;  // the owner names the item
  hl::PressKey(VK_DOWN);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  answer = -1;  // the list does what the key does
  hl::PressKey(VK_DOWN);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 4);
  ASSERT_EQ(rec().Count("dialog", WM_VKEYTOITEM), 3);
  for (const Seen& s : rec().All()) {
    if (s.message == WM_VKEYTOITEM) {
      // Only the low word is the key; the high word carries the caret position, which differs
      // between the three requests.
      EXPECT_EQ(LOWORD(s.wParam), VK_DOWN);
      EXPECT_EQ(s.lParam, reinterpret_cast<LPARAM>(list));
    }
  }
}

}  // namespace
}  // namespace winapi_test
