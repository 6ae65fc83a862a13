// The Choose Font dialog: no dialog for one name or none, single and multiple check modes,
// "Select All", names shared by two fonts, a click below the rows, and the answer as the
// position among the names as they were added.
#include "ui/framework/dialogs/choose_font.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialog_test_env.h"
#include "winapi/controls.h"
#include "winapi/controls/listview.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

using testing::DialogTest;

class ChooseFontTest : public DialogTest {
 protected:
  // Runs the dialog with the steps, each on the open dialog.
  int32_t Run(ChooseFontState& state, std::vector<std::function<void(HWND)>> steps) {
    size_t next = 0;
    winapi::headless::SetIdleHandler([&]() {
      HWND dialog = GetActiveWindow();
      if (next >= steps.size() || dialog == nullptr) return false;
      steps[next++](dialog);
      return true;
    });
    const int32_t result = RunChooseFontDialog(state);
    winapi::headless::SetIdleHandler({});
    return result;
  }
  static HWND List(HWND dialog) { return GetDlgItem(dialog, kChooseFontList); }
  // The sorted row of a name.
  static int RowOf(HWND dialog, const char16_t* name) {
    HWND list = List(dialog);
    for (int i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
      char16_t text[64] = {};
      LVITEMW item{};
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
      if (std::u16string(text) == name) return i;
    }
    return -1;
  }
  static void ClickRow(HWND dialog, int row, bool onBox) {
    RECT r{};
    SendMessageW(List(dialog), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    winapi::headless::Click(List(dialog), onBox ? 4 : 60, (r.top + r.bottom) / 2);
  }
  static bool Checked(HWND dialog, int row) {
    return (SendMessageW(List(dialog), LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
           INDEXTOSTATEIMAGEMASK(2);
  }
  static bool SelectAll(HWND dialog) { return IsDlgButtonChecked(dialog, kChooseFontSelectAll) == BST_CHECKED; }
  static void Press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  static ChooseFontState ThreeFonts(bool multiple) {
    ChooseFontState state;
    NewChooseFontState(state, "fonts.ttc");
    for (const char* name : {"Zeta", "Alpha", "Mid"}) AddChooseFontEntry(&state, name, 0);
    AddChooseFontEntry(nullptr, "ignored", 0);
    AddChooseFontEntry(&state, nullptr, 0);
    state.multiple = multiple;
    return state;
  }
};

TEST_F(ChooseFontTest, NoDialogForOneNameOrNone) {
  ChooseFontState state;
  NewChooseFontState(state, "one.ttf");
  EXPECT_EQ(Run(state, {[](HWND) { ADD_FAILURE() << "no dialog"; }}), -1);
  AddChooseFontEntry(&state, "Only", 7);
  EXPECT_EQ(Run(state, {[](HWND) { ADD_FAILURE() << "no dialog"; }}), 0);
  EXPECT_EQ(state.values, std::vector<uint32_t>{7});
}

TEST_F(ChooseFontTest, SingleModeChecksOneRowAndAnswersItsPositionAsAdded) {
  ChooseFontState state = ThreeFonts(false);
  ASSERT_EQ(state.names.size(), 3u);
  const int32_t result = Run(state, {
      [](HWND d) {
        EXPECT_EQ(RowOf(d, u"Alpha"), 0) << "the list is sorted";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kChooseFontSelectAll)));
        ClickRow(d, RowOf(d, u"Zeta"), true);
        ClickRow(d, RowOf(d, u"Mid"), true);
      },
      [](HWND d) {
        EXPECT_FALSE(Checked(d, RowOf(d, u"Zeta"))) << "checking one row unchecks the others";
        EXPECT_TRUE(Checked(d, RowOf(d, u"Mid")));
        Press(d, IDOK);
      },
  });
  EXPECT_EQ(result, 2) << "Mid was added third";
  EXPECT_EQ(state.flags, (std::vector<uint16_t>{0, 0, 1}));
}

TEST_F(ChooseFontTest, MultipleModeAndSelectAll) {
  ChooseFontState state = ThreeFonts(true);
  AddChooseFontEntry(&state, "Mid", 9);  // a second font of the same name
  const int32_t result = Run(state, {
      [](HWND d) {
        for (int row = 0; row < 4; ++row) EXPECT_TRUE(Checked(d, row)) << row;
        EXPECT_TRUE(SelectAll(d));
        ClickRow(d, RowOf(d, u"Alpha"), true);
      },
      [](HWND d) {
        EXPECT_FALSE(Checked(d, 0));
        EXPECT_FALSE(SelectAll(d)) << "clearing one row clears Select All";
        ClickRow(d, 0, false);  // a click beside the box turns it over too
      },
      [](HWND d) {
        EXPECT_TRUE(Checked(d, 0));
        EXPECT_TRUE(SelectAll(d)) << "every row checked again";
        CheckDlgButton(d, kChooseFontSelectAll, BST_UNCHECKED);
        Press(d, kChooseFontSelectAll);
        for (int row = 0; row < 4; ++row) EXPECT_FALSE(Checked(d, row)) << row;
        ClickRow(d, RowOf(d, u"Mid"), true);
      },
      [](HWND d) {
        // Below the last row: the row clicked last stays selected.
        winapi::headless::Click(List(d), 60, 300);
        EXPECT_EQ(SendMessageW(List(d), LVM_GETSELECTIONMARK, 0, 0), RowOf(d, u"Mid"));
        Press(d, IDOK);
      },
  });
  EXPECT_EQ(state.flags, (std::vector<uint16_t>{0, 0, 1, 1})) << "both fonts named Mid";
  EXPECT_TRUE(result == 2 || result == 3) << result;
}

TEST_F(ChooseFontTest, CancelAnswersMinusOne) {
  ChooseFontState state = ThreeFonts(true);
  state.title = "Fonts of fonts.ttc";
  EXPECT_EQ(Run(state, {[](HWND d) {
                  char16_t title[64] = {};
                  GetWindowTextW(d, title, 64);
                  EXPECT_EQ(std::u16string(title), u"Fonts of fonts.ttc");
                  Press(d, IDCANCEL);
                }}),
            -1);
  FreeChooseFontState(state);
  EXPECT_TRUE(state.names.empty());
}

}  // namespace
}  // namespace ui::framework
