// Every dialog item kind on one scripted dialog: what the controls show when it opens, and what
// the records hold after the user changed the controls and accepted. Then spin steps, number
// fields filtered as they are typed, check lists, panes and the disclosure button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialog_every_kind.h"
#include "dialog_test_env.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/list_table.h"
#include "ui/framework/dialogs/transform_rows.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/date_time_picker.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/header.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/tab.h"
#include "winapi/controls/trackbar.h"
#include "winapi/controls/updown.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

using testing::ClickControl;
using testing::Control;
using testing::DialogTest;
using testing::RunScripted;
using testing::TypeInto;
using testing::WindowText;


// Looks the control up at each call, so it works just while the dialog is open.
LRESULT Send(int16_t item, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(Control(item), message, wParam, lParam);
}

// A change the user makes, as the control tells its dialog.
void Notify(int16_t item, WORD code) {
  // Messages such as CB_SETCURSEL change a control without notifying its parent, so the test sends
  // the notification itself. The item number goes in the low word and the code in the high word.
  SendMessageW(CurrentDialogWindow(), WM_COMMAND, MAKEWPARAM(item, code), reinterpret_cast<LPARAM>(Control(item)));
}

// Runs in two steps and a sequel. The first step compares the controls with the definitions, the
// second changes them and accepts, and the records are read once the dialog has ended.
TEST_F(DialogTest, EveryKindIsWrittenAtOpeningAndReadBackWhenAccepted) {
  BeginDialog(1, 2, 0, 0);
  testing::DefineEveryKind();
  // The checks are functions because the controls they ask about do not exist until the dialog has
  // opened.
  struct Shown {
    int16_t item;
    std::function<void()> check;
  };
  const Shown shown[] = {
      {12, [] { EXPECT_EQ(WindowText(Control(12)), "42 pt"); }},
      {11, [] { EXPECT_EQ(Send(11, UDM_GETPOS32), 42); }},
      {13, [] { EXPECT_EQ(Send(13, BM_GETCHECK), BST_CHECKED); }},
      {14, [] {
         EXPECT_EQ(ComboCount(Control(14)), 2);  // the empty line ends the entries
         EXPECT_EQ(WindowText(Control(14)), "Times");
       }},
      {16, [] { EXPECT_EQ(WindowText(Control(16)), "1.23"); }},
      {17, [] { EXPECT_EQ(Send(17, HDM_GETITEMCOUNT), 2); }},
      {18, [] { EXPECT_EQ(WindowText(Control(18)), "0041"); }},
      {19, [] { EXPECT_NE(DialogItemObject(19), 0); }},
      {20, [] {
         EXPECT_EQ(Send(20, LB_GETCOUNT), 3);
         EXPECT_EQ(Send(20, LB_GETCURSEL), 1);
       }},
      {21, [] {
         // A failed ASSERT leaves just this lambda, so the checks of the other items still run.
         ASSERT_NE(PaneWindow(21), nullptr);
         EXPECT_EQ(GetParent(Control(42)), PaneWindow(21));
         EXPECT_EQ(WindowText(Control(42)), "in pane");
       }},
      {24, [] {
         EXPECT_EQ(ComboCount(Control(24)), 5);
         // Control indexes count from 0 and popup values from 1: index 3 is the fourth entry, and
         // index 1 below is the defined value 2.
         EXPECT_EQ(ComboItemIsSeparator(Control(24), 3), 1);
         EXPECT_EQ(Send(24, CB_GETCURSEL), 1);
       }},
      {25, [] { EXPECT_EQ(IsDlgButtonChecked(CurrentDialogWindow(), 26), BST_CHECKED); }},
      {29, [] {
         EXPECT_EQ(Send(29, TBM_GETPOS), 30);
         EXPECT_EQ(Send(29, TBM_GETRANGEMAX), 100);
       }},
      {31, [] {
         EXPECT_EQ(WindowText(Control(31)), "hello");
         EXPECT_EQ(Send(31, EM_GETLIMITTEXT), 40);
       }},
      {32, [] {
         EXPECT_EQ(Send(32, TCM_GETITEMCOUNT), 2);
         EXPECT_EQ(GetSelectedTab(32), 2);
         // Item 41 lies on the second page and item 40 on the first, so their parents tell which
         // page is showing.
         EXPECT_EQ(CurrentDialogRecord()->shownPage, GetParent(Control(41)));
         EXPECT_FALSE(IsWindowVisible(GetParent(Control(40))));
       }},
      {34, [] { EXPECT_EQ(CurrentDialogRecord()->kind22Value, 9); }},
      {35, [] { EXPECT_EQ(Send(35, LVM_GETITEMCOUNT), 2); }},
      {36, [] {
         SYSTEMTIME t{};
         Send(36, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
         EXPECT_EQ(t.wYear, 2012);
         EXPECT_EQ(t.wDay, 7);
       }},
      {37, [] { EXPECT_EQ(static_cast<COLORREF>(Send(37, LCM_GETCOLOR)), 0x7F0000u); }},
      {38, [] { EXPECT_EQ(ListTableSelection(38), -1); }},
  };
  const int16_t result = RunScripted(testing::kEveryItemDialog, {
      [&] {
        for (const Shown& s : shown) {
          SCOPED_TRACE(s.item);
          s.check();
        }
      },
      [] {
        Send(13, BM_SETCHECK, BST_UNCHECKED);
        // Courier is not in the list, so this checks that an editable combo stores free text as
        // well.
        SetWindowTextUTF8(Control(14), "Courier");
        testing::PasteText(Control(16), "2.5");
        testing::PasteText(Control(18), "1F");
        // The suffix is part of the field's text and has to be left out when the number is read,
        // which gives -7.
        testing::PasteText(Control(12), "-7 pt");
        Send(20, LB_SETCURSEL, 2);
        // Index 4 is the fifth entry, so the popup is expected to read 5.
        Send(24, CB_SETCURSEL, 4);
        ClickControl(Control(27));
        Send(28, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
        Send(28, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"second"));
        Send(28, CB_SETCURSEL, 1);
        // Item 28 is told of its new selection. Item 30 below is not, and its value is still
        // expected to be read when the dialog is accepted.
        Notify(28, CBN_SELCHANGE);
        Send(29, TBM_SETPOS, TRUE, 60);
        Send(30, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
        Send(30, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
        Send(30, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"c"));
        Send(30, CB_SETCURSEL, 2);
        testing::PasteText(Control(31), "bye");
        Send(32, TCM_SETCURSEL, 0);
        CheckListSetCheck(35, -1, true);  // multiple choice: every entry
        // This moment is exactly 2^32 seconds after the start of 1904, so the halves must come
        // back as 1 and 0. A date that lost its high half would be noticed.
        SYSTEMTIME later{2040, 2, 0, 6, 6, 28, 16, 0};
        Send(36, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&later));
        SelectListTableRow(38, 2);
        testing::PasteText(Control(42), "pane text");
        // Accepting has to be the last action, since it reads the controls back and ends the
        // dialog with result 1.
        ClickControl(Control(1));
      },
  });
  ASSERT_EQ(result, 1);
  // 0x28000 is 2.5 in 16.16 form. The radio group gives its button's number, 27, while the popups
  // and the tab control give positions counted from 1.
  struct Read {
    int16_t item;
    int32_t value;
  } const values[] = {{10, 3}, {12, -7}, {13, 0}, {16, 0x28000}, {18, 0x1F}, {24, 5}, {25, 27},
                      {28, 2}, {29, 60}, {30, 3}, {32, 1}};
  for (const Read& r : values) EXPECT_EQ(GetDialogItemValue(r.item), r.value) << r.item;
  EXPECT_EQ(GetDialogItemRecordText(14), "Courier");
  EXPECT_EQ(GetDialogItemRecordText(31), "bye");
  EXPECT_EQ(GetDialogItemRecordText(42), "pane text");
  DialogItem list;
  ASSERT_TRUE(FindDialogItem(20, &list));
  // List boxes store the index counted from 0, unlike popups, so selecting index 2 is kept as 2.
  EXPECT_EQ(list.first, 2);
  const char* names[] = {"Bold", "Italic"};
  // Starts at -1, which is neither checked nor unchecked, so an entry that is not filled in shows
  // up.
  int32_t states[2] = {-1, -1};
  EXPECT_EQ(GetCheckListStates(35, names, 2, states), 2);
  EXPECT_EQ(states[0], 1);
  EXPECT_EQ(states[1], 1);
  uint32_t high = 0, low = 0;
  ASSERT_TRUE(GetDateItemValue(36, &high, &low));
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(low, 0u);
  DialogItem table;
  ASSERT_TRUE(FindDialogItem(38, &table));
  EXPECT_EQ(table.selectedRow, 2);
  TearDownDialog();
}

// A check box ticked by the user, with the mouse or with the space bar, is a hit of its item:
// the item procedure hears it and reads the new state from the control, the stored value
// keeps the state written last until the control is read, and accepting the dialog stores
// what the box shows.
TEST_F(DialogTest, ACheckBoxTickedByMouseOrSpaceIsHeardAndStoredWhenAccepted) {
  struct Case {
    const char* how;
    std::function<void(HWND)> tick;
  };
  const Case cases[] = {
      {"mouse", [](HWND box) { ClickControl(box); }},
      {"space", [](HWND box) {
         // The key goes to the window with the focus, so the box needs it first. Running until
         // idle lets the key's messages arrive before the step ends.
         SetFocus(box);
         winapi::headless::PressKey(VK_SPACE);
         winapi::headless::RunUntilIdle();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Static, so that the item procedure below can use them without a capture. They outlive each
    // pass and are therefore cleared at its start.
    static std::vector<int32_t> stored, read;
    stored.clear();
    read.clear();
    BeginDialog(1, 2, 0, 0);
    testing::DefineEveryKind();
    SetItemsProcedure(
        [](int16_t event, int16_t item) {
          if (event != kEventHit) return;
          // The order matters: the stored value is taken before the control is read, because it is
          // expected to hold the old state just until then.
          stored.push_back(GetDialogItemValue(item));
          read.push_back(GetDialogItemNumber(item));
        },
        {13, -1});
    const int16_t ended = RunScripted(testing::kEveryItemDialog, {
        [&] { c.tick(Control(13)); },
        [&] { ClickControl(Control(1)); },
    });
    EXPECT_EQ(ended, 1);
    // The box was defined ticked, so the stored value is still 1 while the control already reads
    // 0. Comparing whole vectors also proves that one tick makes exactly one hit.
    EXPECT_EQ(stored, std::vector<int32_t>{1}) << "the box was defined ticked";
    EXPECT_EQ(read, std::vector<int32_t>{0});
    EXPECT_EQ(GetDialogItemValue(13), 0);
    TearDownDialog();
  }
}

// A step adds or takes 1 and is held within the bounds: 1.50 becomes 2.5, 2.5 stops at 3 instead
// of 3.5, and 0.25 stops at 0 going down. A text that is no number stays as it is.
TEST_F(DialogTest, SpinStepsRewriteTheBuddyWithinItsBounds) {
  BeginDialog(1, 2, 0, 0);
  DefineFixedField2(16, 0x18000, 0, 3 << 16);
  DefineIntegerField(12, 42, 0, 43);
  DefineSpinButtons(11, 12);
  struct Case {
    int16_t field;
    const char* before;
    bool up;
    const char* after;
  } cases[] = {{16, "1.50", true, "2.5"}, {16, "2.00", true, "3"}, {16, "2.5", true, "3"}, {16, "0.25", false, "0"},
               {12, "42", true, "43"},   {12, "43", true, "43"},  {12, "x", true, "x"}};
  RunScripted(testing::kEveryItemDialog, {[&] {
    for (const Case& c : cases) {
      // The same spin control serves both fields, so it is attached anew to the field of each
      // case.
      Send(11, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(c.field)));
      testing::PasteText(Control(c.field), c.before);
      RECT r;
      GetClientRect(Control(11), &r);
      // The upper half of the control steps up and the lower half down, so the click lands two
      // pixels from the matching edge.
      winapi::headless::Click(Control(11), r.right / 2, c.up ? 2 : r.bottom - 2);
      winapi::headless::RunUntilIdle();
      EXPECT_EQ(WindowText(Control(c.field)), c.after) << c.before;
    }
  }});
  TearDownDialog();
}

TEST_F(DialogTest, NumberFieldsFilterWhatIsTypedAndLimitTheirLength) {
  BeginDialog(1, 2, 0, 0);
  DefineIntegerField(12, 0, -100, 5000);
  SetDialogItemSuffix(12, u" pt");
  DefineHexField(18, 0, 0, 0xFFFF);
  RunScripted(testing::kEveryItemDialog, {[] {
    EXPECT_EQ(Send(12, EM_GETLIMITTEXT), 7);  // "-100" or "5000", and " pt"
    // The upper bound 0xFFFF has four hex digits.
    EXPECT_EQ(Send(18, EM_GETLIMITTEXT), 4);
    testing::PasteText(Control(12), "");
    // Puts the caret at the start, so that the typed characters come before the suffix. The letter
    // a is dropped and "-12 pt" remains.
    Send(12, EM_SETSEL, 0, 0);
    TypeInto(Control(12), "-1a2");
    EXPECT_EQ(WindowText(Control(12)), "-12 pt");
    testing::PasteText(Control(18), "");
    // Neither x nor g is a hex digit, so the 1 alone gets through.
    TypeInto(Control(18), "x1g");
    EXPECT_EQ(WindowText(Control(18)), "1");
  }});
  TearDownDialog();
}

TEST_F(DialogTest, SingleChoiceCheckListsKeepOneEntryChecked) {
  BeginDialog(1, 2, 0, 0);
  DefineCheckList(35, false);
  const char* names[] = {"Bold", "Italic", "Narrow"};
  // Two entries are given as checked although the list allows one. The script therefore unchecks
  // all of them before it tests anything else.
  const int32_t states[] = {1, 1, 0};
  SetCheckListItems(35, names, states, 3);
  RunScripted(testing::kEveryItemDialog, {[] {
    const HWND list = Control(35);
    // A list view keeps its check box as a state image, where 1 is unchecked and 2 is checked.
    auto checked = [list](int i) {
      return (SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    };
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    CheckListSetCheck(35, -1, true);  // single choice: -1 unchecks all, checks none
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(checked(i)) << i;
    CheckListSetCheck(35, 0, true);
    // Checking entry 2 has to uncheck entry 0, which was checked just before.
    CheckListSetCheck(35, 2, true);
    EXPECT_FALSE(checked(0));
    EXPECT_TRUE(checked(2));
    // A click on an entry's text checks it and unchecks the others.
    RECT row{};
    // The message reads the wanted part of the item from the rectangle's left member. The zeroed
    // rectangle asks for the whole bounds of entry 1.
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    // Five pixels from the right end is well away from the check box at the left, so the click
    // hits the entry itself.
    winapi::headless::Click(list, row.right - 5, (row.top + row.bottom) / 2);
    winapi::headless::RunUntilIdle();
    EXPECT_TRUE(checked(1));
    EXPECT_FALSE(checked(2));
  }});
  TearDownDialog();
}

// The transform dialog's four rows start 24 items apart from item 6.
TEST(TransformRows, EachRowStartsAtItsBaseItem) {
  constexpr int32_t kBases[] = {6, 30, 54, 78};
  // For example, row 2 starts at 6 + 2 * 24 = 54.
  for (int16_t row = 0; row < 4; ++row) EXPECT_EQ(TransformRowItemBase(row), kBases[row]) << "row " << row;
}

}  // namespace
}  // namespace ui::framework
