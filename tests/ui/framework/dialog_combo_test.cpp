// Combo boxes of dialog items: type-ahead selection in popups, completion in editable combos,
// keys and lists that skip separators and grey entries, and the text made exact on leaving.
#include <gtest/gtest.h>

#include <string>

#include "bytes/text_conversion.h"
#include "dialog_test_env.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/combo_subclasses.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listbox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

using testing::Control;
using testing::DialogTest;
using testing::RunScripted;
using testing::WindowText;

constexpr int16_t kEditable = 71;
constexpr int16_t kPopup = 72;

HWND EditOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  return info.hwndItem;
}

HWND ListOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  return info.hwndList;
}

int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

TEST_F(DialogTest, PopupTypeAheadRestartsAfterAPauseOrAHundredCharacters) {
  BeginDialog(1, 2, 0, 0);
  DefinePopupObject(kPopup, "Bold\nBook\nItalic", 3);
  const std::string fill(100, 'z');
  struct Step {
    uint32_t pause;
    const char* typed;
    int selection;
  } const steps[] = {
      {600, "b", 0},   // a restarted search begins after Italic and wraps to Bold
      {0, "b", 0},     // "bb" matches nothing
      {600, "b", 1},   // after the pause: from Bold on to Book
      {600, "it", 2},
      {100, "x", 2},
      {600, fill.c_str(), 2},  // the buffer fills to 100
      {0, "b", 0},     // full buffer: restart without a pause
  };
  RunScripted(testing::kCombosDialog, {[&] {
    const HWND combo = Control(kPopup);
    ASSERT_EQ(Selection(combo), 2);
    for (const Step& s : steps) {
      winapi::headless::AdvanceClock(s.pause);
      testing::TypeInto(combo, s.typed);
      EXPECT_EQ(Selection(combo), s.selection) << s.typed;
    }
  }});
  TearDownDialog();
}

TEST_F(DialogTest, EditableCombosCompleteWhatIsTyped) {
  BeginDialog(1, 2, 0, 0);
  DefineComboFromObjectAlt(kEditable, "Helvetica\nTimes", 0, "");
  struct Case {
    const char* typed;  // "\b" is a backspace
    const char* shown;
    int from, to;       // the field's selection
    int listSelection;
  } cases[] = {
      {"H", "Helvetica", 1, 9, 0},
      {"h", "helvetica", 1, 9, 0},  // the typed part keeps the user's case
      {"he", "helvetica", 2, 9, 0},
      {"hex", "hex", 3, 3, -1},
      {"t", "times", 1, 5, 1},
      {"hel\b", "hel", 3, 3, -1},   // the completed rest was selected: backspace removes it
      {"hex\b", "he", 2, 2, -1},
      {"q", "q", 1, 1, -1},
  };
  RunScripted(testing::kCombosDialog, {[&] {
    const HWND combo = Control(kEditable);
    const HWND edit = EditOf(combo);
    ASSERT_NE(edit, nullptr);
    for (const Case& c : cases) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetWindowTextW(edit, u"");
      SendMessageW(edit, EM_SETSEL, 0, 0);
      testing::TypeInto(edit, c.typed);
      DWORD from = 0, to = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      EXPECT_EQ(WindowText(edit), c.shown) << c.typed;
      EXPECT_EQ(static_cast<int>(from), c.from) << c.typed;
      EXPECT_EQ(static_cast<int>(to), c.to) << c.typed;
      EXPECT_EQ(Selection(combo), c.listSelection) << c.typed;
    }
    // Leaving the field makes a text equal to an entry (case ignored) that entry's text.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(edit, u"");
    testing::TypeInto(edit, "h");
    EXPECT_EQ(WindowText(edit), "helvetica");
    SetFocus(edit);
    SetFocus(Control(73));
    EXPECT_EQ(WindowText(combo), "Helvetica");
  }});
  TearDownDialog();
}

TEST_F(DialogTest, KeysAndTheListSkipSeparatorsAndGreyEntries) {
  BeginDialog(1, 2, 0, 0);
  DefinePopupObject(kPopup, "A\n%-%\nGrey\nB", 1);
  RunScripted(testing::kCombosDialog, {[] {
    const HWND combo = Control(kPopup);
    EnablePopupEntry(kPopup, 3, false);
    ASSERT_EQ(ComboCount(combo), 4);
    EXPECT_FALSE(ComboItemChoosable(combo, 1));
    EXPECT_FALSE(ComboItemChoosable(combo, 2));
    testing::PressOn(combo, VK_DOWN);
    EXPECT_EQ(Selection(combo), 3);
    testing::PressOn(combo, VK_DOWN);  // already the last
    EXPECT_EQ(Selection(combo), 3);
    testing::PressOn(combo, VK_UP);
    EXPECT_EQ(Selection(combo), 0);
    testing::PressOn(combo, VK_UP);  // nothing choosable above
    EXPECT_EQ(Selection(combo), 0);
    const HWND list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    ComboListInstall(list, combo);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 3, 0), 3);
  }});
  EXPECT_EQ(GetPopupCount(kPopup), 0);  // the dialog is gone
  TearDownDialog();
}

TEST_F(DialogTest, PopupEntriesInsertedAndDeletedKeepTheStoredSelection) {
  BeginDialog(1, 2, 0, 0);
  DefinePopupList(kPopup, 4210, 2);  // Loose, Normal, Tight, separator, Custom
  RunScripted(testing::kCombosDialog, {[] {
    EXPECT_EQ(GetPopupCount(kPopup), 5);
    AppendPopupEntry(kPopup, "Wide|4211", -1);
    EXPECT_EQ(GetDialogItemValue(kPopup), 3);
    char text[64];
    EXPECT_EQ(GetPopupEntryText(kPopup, 6, text), 4);
    EXPECT_STREQ(text, "Wide");
    EXPECT_NE(ComboItemRecord(Control(kPopup), 5)->image, nullptr);
    InsertPopupEntry(kPopup, "First", 0, 77);
    EXPECT_EQ(GetDialogItemValue(kPopup), 4);
    EXPECT_EQ(FindPopupEntryByValue(kPopup, 77), 1);
    DeletePopupEntry(kPopup, 1);
    EXPECT_EQ(GetDialogItemValue(kPopup), 3);
    DeletePopupEntry(kPopup, 3);
    EXPECT_EQ(GetDialogItemValue(kPopup), 0);
  }});
  TearDownDialog();
}

}  // namespace
}  // namespace ui::framework
