// The COMBOBOX control driven by scripted clicks and keys: the drop-down list's open, select
// and close sequences with their notifications, keys with the list closed and open, the CB_*
// messages, owner-drawn items, the parts GetComboBoxInfo names, and a subclassed list that
// refuses some items.
#include "control_fixture.h"
#include "winapi/controls.h"
#include "winapi/detail/text.h"
#include "winapi/owner_draw.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;
namespace hl = winapi::headless;

// The control's identifier, given at creation and used to pick its notifications out of those the
// dialog receives.
constexpr int kComboId = 9;

// Adds to the control fixture a way to build combo boxes on the dialog, to click them and their
// lists, and to read back notifications and text.
class ComboBoxTest : public ControlTest {
 protected:
  // The sibling window is a child of the dialog, so the base set-up has to run first. It gives the
  // focus somewhere else to go.
  void SetUp() override {
    ControlTest::SetUp();
    other = Make("other", WS_CHILD | WS_VISIBLE, 200, 200, 50, 50, dialog);
  }

  // The height covers the field and the open list together. Pending work is run and the record
  // cleared before returning, so a test sees only the notifications it causes itself.
  HWND Combo(DWORD style, std::initializer_list<const char16_t*> texts = {}, int height = 150) {
    // For a child window the menu parameter carries the control's identifier.
    HWND combo = CreateWindowExW(0, u"COMBOBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 120,
                                 height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr,
                                 nullptr);
    EXPECT_NE(combo, nullptr);
    for (const char16_t* t : texts) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    hl::RunUntilIdle();
    rec().Clear();
    return combo;
  }

  // The size field has to be filled in before the call, which fails on a wrong value.
  static HWND ListOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetComboBoxInfo(combo, &info));
    return info.hwndList;
  }

  // The item's rectangle is in the list's client coordinates and follows its scrolling, so the
  // item has to be in view. The click lands halfway down it: a row from 16 to 32 is clicked at 24.
  void ClickListItem(HWND combo, int index) {
    HWND list = ListOf(combo);
    RECT r{};
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    hl::Click(list, 5, (r.top + r.bottom) / 2);
    hl::RunUntilIdle();
  }

  void ClickCombo(HWND combo) {
    hl::AdvanceClock(1000);  // never a double click
    hl::Click(combo, 10, 5);
    hl::RunUntilIdle();
  }

  // The combo box's notifications to the dialog, by name.
  Strings Notifications() const {
    // Each name stands at the index equal to its notification code, for example DROPDOWN at 7 and
    // SELENDCANCEL at 10. The first entry only fills index 0, so the order must not change.
    static const char* const kNames[] = {"0",         "SELCHANGE", "DBLCLK",   "SETFOCUS",  "KILLFOCUS", "EDITCHANGE",
                                         "EDITUPDATE", "DROPDOWN", "CLOSEUP", "SELENDOK", "SELENDCANCEL"};
    return ControlTest::Notifications(kComboId, kNames);
  }

  // The buffer includes the terminator, so a text longer than 63 units comes back cut.
  static std::u16string Text(HWND hwnd) {
    char16_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    return text;
  }

  HWND other = nullptr;
};

TEST_F(ComboBoxTest, ClickOpensTheListAndAClickOnAnItemSelectsAndCloses) {
  HWND combo = Combo(CBS_DROPDOWNLIST, {u"Regular", u"Bold", u"Italic"});
  HWND list = ListOf(combo);
  ClickCombo(combo);
  EXPECT_EQ(GetFocus(), combo);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(list));
  RECT comboRect{}, listRect{};
  GetWindowRect(combo, &comboRect);
  GetWindowRect(list, &listRect);
  EXPECT_EQ(listRect.top, comboRect.bottom);
  EXPECT_EQ(listRect.left, comboRect.left);
  // The focus moves before the list opens, so its notification comes first.
  EXPECT_EQ(Notifications(), (Strings{"SETFOCUS", "DROPDOWN"}));
  rec().Clear();
  ClickListItem(combo, 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(combo), u"Italic");
  // The selection is reported before the acceptance, and the closing last.
  EXPECT_EQ(Notifications(), (Strings{"SELCHANGE", "SELENDOK", "CLOSEUP"}));
  EXPECT_EQ(GetFocus(), combo);
  // Pressing on the combo box, dragging onto an item and releasing there chooses it too.
  hl::AdvanceClock(1000);
  // The press is processed before the mouse moves, so the list is already open when the pointer
  // reaches it. The button stays down until the pointer is over item 1.
  hl::MoveMouse(combo, 10, 5);
  hl::PressButton();
  hl::RunUntilIdle();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  hl::MoveMouse(list, 5, r.top + 2);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Text(combo), u"Bold");
}

TEST_F(ComboBoxTest, TheOpenListScrollsWithItsBarAndStaysOpen) {
  // Thirty items do not fit in this height, which gives the list a scroll bar.
  HWND combo = Combo(CBS_DROPDOWNLIST, {}, 120);
  for (int i = 0; i < 30; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
  ClickCombo(combo);
  HWND list = ListOf(combo);
  RECT window{};
  GetWindowRect(list, &window);
  // The bar lies outside the list's client area, so the pointer is placed in screen coordinates
  // worked out from the window rectangle.
  hl::MoveMouseTo(POINT{window.right - 3, window.bottom - 5});  // the bar's down arrow
  hl::PressButton();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The open list holds the mouse capture, and using the scroll bar must not lose it.
  EXPECT_EQ(GetCapture(), list);
  ClickListItem(combo, 1);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboBoxTest, EscapeAClickOutsideAndFocusLossCancelAndRestoreTheSelection) {
  HWND combo = Combo(CBS_DROPDOWNLIST, {u"a", u"b", u"c", u"d"});
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  ClickCombo(combo);
  rec().Clear();
  hl::PressKey(VK_DOWN);  // moves the selection in the open list, and reports it
  hl::PressKey(VK_ESCAPE);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  // Down moves from item 1 to item 2 and gives the first SELCHANGE. Escape puts item 1 back, which
  // gives the second, and then come the cancel and the close.
  EXPECT_EQ(Notifications(), (Strings{"SELCHANGE", "SELCHANGE", "SELENDCANCEL", "CLOSEUP"}));

  ClickCombo(combo);
  rec().Clear();
  hl::MoveMouse(ListOf(combo), 5, 1);  // hovering shows an item without choosing it
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  // This point lies clear of the combo box, its open list and the sibling window, so the click has
  // no effect beyond closing the list.
  hl::Click(dialog, 250, 150);
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  // Hovering had moved the selection to item 0 without a report, and undoing it is not reported
  // either, unlike the change made by key above.
  EXPECT_EQ(Notifications(), (Strings{"SELENDCANCEL", "CLOSEUP"}));

  ClickCombo(combo);
  rec().Clear();
  // No queued work is run after this call: the list has to be closed by the time SetFocus returns,
  // with the cancel and close reported before the loss of focus.
  SetFocus(other);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Notifications(), (Strings{"SELENDCANCEL", "CLOSEUP", "KILLFOCUS"}));
}

TEST_F(ComboBoxTest, KeysWorkTheClosedAndTheOpenList) {
  HWND combo = Combo(CBS_DROPDOWNLIST, {u"Bold", u"Book", u"Italic", u"Light"});
  SetFocus(combo);
  rec().Clear();
  hl::PressKey(VK_DOWN);
  hl::PressKey(VK_DOWN);
  hl::PressKey(VK_UP);
  hl::RunUntilIdle();
  // With nothing selected, the first Down chooses item 0, the second item 1, and Up returns to
  // item 0. Each step is reported although the list is closed.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Notifications(), (Strings{"SELCHANGE", "SELCHANGE", "SELCHANGE"}));
  rec().Clear();
  hl::PressKey(VK_F4);
  hl::RunUntilIdle();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  hl::PressKey(VK_END);
  hl::PressKey(VK_RETURN);
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Notifications(), (Strings{"DROPDOWN", "SELCHANGE", "SELENDOK", "CLOSEUP"}));
  // Alt has to be held while Down is pressed. The pair opens the list, where Down alone would move
  // the selection.
  hl::KeyDown(VK_MENU);
  hl::PressKey(VK_DOWN);
  hl::KeyUp(VK_MENU);
  hl::RunUntilIdle();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // A dialog asks with the pending message whether the control wants it. While the list is open
  // the combo box claims Enter to accept the item; once it is closed, Enter is left to the dialog.
  MSG enter{combo, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE,
            DLGC_WANTMESSAGE);
  hl::PressKey(VK_F4);
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE, 0);
  // Type-ahead chooses by the first letters.
  hl::AdvanceClock(2000);
  // The clock was moved on first so that this letter starts a new search.
  hl::PressKey('I');
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // The extended interface opens with Down and not with F4.
  SendMessageW(combo, CB_SETEXTENDEDUI, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETEXTENDEDUI, 0, 0));
  hl::PressKey(VK_F4);
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  hl::PressKey(VK_DOWN);
  hl::RunUntilIdle();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Here Down opened the list instead of moving the selection, which stays where type-ahead left
  // it.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, MessagesOnItemsSizesAndErrors) {
  // Sorting ignores case, so the order is Apple, fig, pear, and the indexes below refer to that
  // order.
  HWND combo = Combo(CBS_DROPDOWNLIST | CBS_SORT, {u"pear", u"Apple", u"fig"}, 200);
  char16_t text[32] = {};
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_EQ(std::u16string(text), u"Apple");
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 1, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // A start of -1 searches from the first item. The match is by prefix and ignores case, so "P"
  // finds pear at 2.
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"P")), 2);
  // The search begins after the given item and wraps around, so item 0 is still found when
  // starting from 0.
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(u"APPLE")), 0);
  EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"f")), 1);
  EXPECT_EQ(Text(combo), u"fig");
  EXPECT_TRUE(SetWindowTextW(combo, u"PEAR"));  // a drop-down list selects the matching item
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 2, 77), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 77);
  // Inserting at an index bypasses the sort order. The selected item moves from 2 to 3 with the
  // items below the new one, and deleting that item moves it back.
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zoo")), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  // The result is the number of items left, not an index.
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // Three items remain, so index 5 is out of range for each of these messages.
  for (UINT message : {CB_GETLBTEXTLEN, CB_GETITEMDATA, CB_SETITEMDATA, CB_DELETESTRING, CB_SETCURSEL}) {
    EXPECT_EQ(SendMessageW(combo, message, 5, 0), CB_ERR) << MessageName(message);
  }
  // An index beyond the end is refused and does not append the item.
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF)), CB_ERR);  // no edit field
  EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 10, 0), CB_ERR);
  // The window is as high as its field; the height it was made with includes the open list.
  RECT window{};
  GetWindowRect(combo, &window);
  // Index -1 asks for the height of the field rather than of an item.
  const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  EXPECT_GT(field, 0);
  EXPECT_LT(window.bottom - window.top, 40);
  EXPECT_GT(window.bottom - window.top, field);
  RECT dropped{};
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)), CB_OKAY);
  // The dropped rectangle takes in the field and the list, so it gives back the full height asked
  // for at creation.
  EXPECT_EQ(dropped.bottom - dropped.top, 200);
  EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 250, 0), 250);
  // The result is the width in effect: 50 is raised to the combo box's own 120, which the opened
  // list then shows.
  EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 50, 0), 120);  // never narrower than the combo box
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT listRect{};
  GetWindowRect(ListOf(combo), &listRect);
  EXPECT_EQ(listRect.right - listRect.left, 120);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  MoveWindow(combo, 10, 10, 120, 300, TRUE);  // a new height is the open list's
  GetWindowRect(combo, &window);
  EXPECT_LT(window.bottom - window.top, 40);
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 300);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Text(combo), u"");
}

TEST_F(ComboBoxTest, InfoNamesTheFieldTheButtonAndTheList) {
  HWND combo = Combo(CBS_DROPDOWNLIST, {u"a"});
  COMBOBOXINFO info{};
  // A size one byte short must make the call fail.
  info.cbSize = sizeof info - 1;
  EXPECT_FALSE(GetComboBoxInfo(combo, &info));
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_EQ(info.hwndCombo, combo);
  // A drop-down list has no edit window, so the combo box itself is named as the item window.
  EXPECT_EQ(info.hwndItem, combo);
  char16_t name[32] = {};
  GetClassNameW(info.hwndList, name, 32);
  EXPECT_EQ(std::u16string(name), u"ComboLBox");
  GetClassNameW(combo, name, 32);
  EXPECT_EQ(std::u16string(name), u"ComboBox");
  EXPECT_EQ(info.stateButton, 0u);
  // The field ends where the button starts or before it, so the two do not overlap.
  EXPECT_LE(info.rcItem.right, info.rcButton.left);
  EXPECT_GT(info.rcButton.right, info.rcButton.left);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  GetComboBoxInfo(combo, &info);
  EXPECT_EQ(info.stateButton, STATE_SYSTEM_PRESSED);
}

TEST_F(ComboBoxTest, ScrollBarStylesLeaveTheField) {
  HWND combo = Combo(CBS_DROPDOWNLIST | WS_VSCROLL, {u"a"});
  // The style is meant for the list, so the combo box's own window must not keep it.
  EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & WS_VSCROLL, 0);
  RECT window, client;
  GetWindowRect(combo, &window);
  GetClientRect(combo, &client);
  EXPECT_EQ(client.right, window.right - window.left) << "no room kept for a bar beside the field";
}

// A window procedure has no room for a context pointer, so the procedure it replaces is kept in a
// global.
WNDPROC gEditProc = nullptr;
// Lower-case letters lie 0x20 above their capitals, so 'x' (0x78) becomes 'X' (0x58). All messages
// go on to the replaced procedure, and without that the edit field would stop working.
LRESULT CALLBACK_UppercaseEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam >= u'a' && wParam <= u'z') wParam -= 0x20;
  return CallWindowProcW(gEditProc, hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxTest, DropDownEditTypesCompletesOnEnterAndShowsChosenItems) {
  HWND combo = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL, {u"Helvetica", u"Times", u"Courier"});
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  HWND edit = info.hwndItem;
  ASSERT_NE(edit, combo);
  EXPECT_EQ(GetDlgCtrlID(edit), 1001);
  EXPECT_EQ(GetParent(edit), combo);
  char16_t name[16] = {};
  GetClassNameW(edit, name, 16);
  // Folding the name makes the comparison independent of how the class spells it.
  EXPECT_EQ(winapi::detail::FoldName(name), u"EDIT");
  SetFocus(combo);
  // The combo box passes the focus it is given on to its edit field.
  EXPECT_EQ(GetFocus(), edit);
  hl::PressKey('T');
  hl::PressKey('I');
  hl::RunUntilIdle();
  EXPECT_EQ(Text(combo), u"ti");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // Each typed letter gives an update and then a change. Typing alone selects no item, so there is
  // no SELCHANGE.
  EXPECT_EQ(Notifications(), (Strings{"SETFOCUS", "EDITUPDATE", "EDITCHANGE", "EDITUPDATE", "EDITCHANGE"}));
  rec().Clear();
  hl::PressKey(VK_F4);  // the open list shows the first item that starts with the text
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0), 1);
  // The letters complete "times". Enter then matches it to the item without regard to case and
  // selects it.
  for (int key : {'M', 'E', 'S'}) hl::PressKey(key);
  hl::PressKey(VK_RETURN);
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(combo), u"Times");  // the item's own spelling
  EXPECT_EQ(Notifications(), (Strings{"DROPDOWN", "EDITUPDATE", "EDITCHANGE", "EDITUPDATE", "EDITCHANGE",
                                      "EDITUPDATE", "EDITCHANGE", "SELCHANGE", "SELENDOK", "CLOSEUP"}));
  rec().Clear();
  hl::PressKey(VK_DOWN);  // the arrows choose items with the list closed; the field follows
  hl::RunUntilIdle();
  EXPECT_EQ(Text(combo), u"Courier");
  EXPECT_EQ(Notifications(), (Strings{"SELCHANGE"}));
  DWORD start = 0, end = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Choosing an item also selects its whole text in the field: seven characters for "Courier".
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 7u);
  EXPECT_TRUE(SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(2, 4)));
  // Without pointers the range comes back in the result, start in the low word and end in the high
  // word.
  EXPECT_EQ(SendMessageW(combo, CB_GETEDITSEL, 0, 0), MAKELONG(2, 4));
  EXPECT_TRUE(SendMessageW(combo, CB_LIMITTEXT, 3, 0));
  rec().Clear();
  SetWindowTextW(combo, u"");  // the program's text is not the user's edit
  EXPECT_EQ(Notifications(), Strings{});
  // The limit set above is 3, so the fourth letter is dropped.
  for (int key : {'A', 'B', 'C', 'D'}) hl::PressKey(key);
  hl::RunUntilIdle();
  EXPECT_EQ(Text(combo), u"abc");
  // Typed text that names no item leaves no item selected when the list closes.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  hl::PressKey(VK_RETURN);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(combo), u"abc");
  ClickCombo(combo);  // in the edit field: the list stays closed
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // A program may put its own procedure over the edit field's; the field's keys still work.
  gEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CALLBACK_UppercaseEditProc)));
  // The field is emptied and a limit of 0 takes away the limit of 3, so neither affects the key
  // below. The key types 'x', which the program's procedure turns into 'X'.
  SetWindowTextW(combo, u"");
  SendMessageW(combo, CB_LIMITTEXT, 0, 0);
  hl::PressKey('X');
  hl::PressKey(VK_F4);
  hl::RunUntilIdle();
  EXPECT_EQ(Text(combo), u"X");
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxTest, SimpleComboShowsItsListBelowTheEdit) {
  HWND combo = Combo(CBS_SIMPLE, {u"one", u"two", u"three"}, 120);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  // The list of a simple combo box is its child and stays visible, so the window keeps the full
  // height it was made with.
  EXPECT_EQ(GetParent(info.hwndList), combo);
  RECT window{};
  GetWindowRect(combo, &window);
  EXPECT_EQ(window.bottom - window.top, 120);
  RECT r{};
  SendMessageW(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // The clock does not move between the two clicks, so the second counts as a double click. The
  // first gives SELCHANGE and the second DBLCLK.
  hl::Click(info.hwndList, 5, r.top + 2);
  hl::Click(info.hwndList, 5, r.top + 2);
  hl::RunUntilIdle();
  // Although the list was clicked, the focus goes to the edit field.
  EXPECT_EQ(GetFocus(), info.hwndItem);
  EXPECT_EQ(Text(combo), u"two");
  EXPECT_EQ(Notifications(), (Strings{"SETFOCUS", "SELCHANGE", "DBLCLK"}));
  // Passes if the request is refused or if the list does not count as dropped; the state is asked
  // only when the request succeeds.
  EXPECT_FALSE(SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0) && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

// Owner-drawn combo boxes: the field and the items are measured and drawn by the owner, and
// the items' data is given back when they go.
class OwnerDrawnCombo : public ComboBoxTest {
 protected:
  // The handlers have to be in place before a combo box is made, because measuring happens during
  // its creation.
  void SetUp() override {
    ComboBoxTest::SetUp();
    rec().handlers[{dialog, WM_MEASUREITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // The copy is taken before the height is filled in, so it records the request and not the
      // answer.
      measured.push_back(*m);
      m->itemHeight = 15;
      return TRUE;
    };
    rec().handlers[{dialog, WM_DRAWITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    };
    rec().handlers[{dialog, WM_DELETEITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
      deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(l));
      return TRUE;
    };
  }

  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<DELETEITEMSTRUCT> deleted;
};

TEST_F(OwnerDrawnCombo, FieldAndItemsAreMeasuredDrawnAndDeletedByTheOwner) {
  HWND combo = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
  // With fixed-height items the owner is asked once for the field and once for all items, even
  // while the list is empty.
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_EQ(measured[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(measured[0].CtlID, static_cast<UINT>(kComboId));
  std::vector<UINT> ids{measured[0].itemID, measured[1].itemID};
  // The order of the two requests is left open. As an unsigned value -1 is the largest, so it
  // sorts last.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<UINT>{0u, static_cast<UINT>(-1)}));
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 15);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 15);
  // This combo box keeps no strings, so the value sent with each item is stored as its data.
  for (LPARAM data : {101, 102}) SendMessageW(combo, CB_ADDSTRING, 0, data);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SetFocus(combo);
  // Earlier drawing is discarded, so the count below covers just the repaint that UpdateWindow
  // makes at once.
  drawn.clear();
  UpdateWindow(combo);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(drawn[0].itemID, 1u);
  EXPECT_EQ(drawn[0].itemData, 102u);
  EXPECT_EQ(drawn[0].hwndItem, combo);
  EXPECT_EQ(drawn[0].itemState, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  drawn.clear();
  UpdateWindow(ListOf(combo));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
  // The same item drawn in the list lacks the flag that marks the field, yet the window named is
  // still the combo box and not the list.
  EXPECT_EQ(drawn[1].itemState & ODS_COMBOBOXEDIT, 0u);
  EXPECT_EQ(drawn[1].hwndItem, combo);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageW(combo, CB_DELETESTRING, 0, 0);
  SendMessageW(combo, CB_ADDSTRING, 0, 103);
  DestroyWindow(combo);
  // Item 101 is reported when it is deleted, while 102 and 103 follow when the window is
  // destroyed, in list order.
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_EQ(deleted[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(deleted[0].CtlID, static_cast<UINT>(kComboId));
  EXPECT_EQ(deleted[0].hwndItem, combo);
  EXPECT_EQ(deleted[0].itemData, 101u);
  EXPECT_EQ(deleted[1].itemData, 102u);
  EXPECT_EQ(deleted[2].itemData, 103u);
}

// A list subclassed as the dialogs do it: the combo box hands its list over in
// WM_CTLCOLORLISTBOX, and the subclass refuses to select item 1 and swallows clicks on it.
WNDPROC gListProc = nullptr;
LRESULT CALLBACK_RefusingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LB_SETCURSEL && wParam == 1) return LB_ERR;
  // The choice is made on release, so that is the message to swallow. The hit test gives the index
  // in the low word and a nonzero high word outside the items; a release there goes on to the
  // list.
  if (message == WM_LBUTTONUP) {
    const LRESULT hit = CallWindowProcW(gListProc, hwnd, LB_ITEMFROMPOINT, 0, lParam);
    if (HIWORD(hit) == 0 && LOWORD(hit) == 1) return 0;
  }
  return CallWindowProcW(gListProc, hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxTest, ASubclassedListCanRefuseItems) {
  HWND combo = Combo(CBS_DROPDOWNLIST, {u"a", u"separator", u"c"});
  HWND subclassed = nullptr;
  rec().handlers[{dialog, WM_CTLCOLORLISTBOX}] = [&](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    auto list = reinterpret_cast<HWND>(l);
    // The message can come many times. Subclassing again would store the new procedure as its own
    // predecessor, and each call would then recurse without end.
    if (subclassed == nullptr) {
      subclassed = list;
      gListProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CALLBACK_RefusingListProc)));
    }
    return 0;
  };
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ClickCombo(combo);
  // Opening the list was enough to have its handle passed to the dialog and the subclass
  // installed.
  ASSERT_EQ(subclassed, ListOf(combo));
  ClickListItem(combo, 1);  // refused: the list stays open on the old item
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  ClickListItem(combo, 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // The program's own request also goes through the subclassed list, so it is refused and item 2
  // stays selected.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

}  // namespace
}  // namespace winapi_test
