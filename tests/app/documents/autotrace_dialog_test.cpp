// The Auto Trace dialog driven by scripted input: the Easy and Advanced layouts, the presets and
// the custom levels.
#include "app/documents/autotrace_dialog.h"

#include <gtest/gtest.h>

#include "glyph_command_fixture.h"

#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::documents::testing {
namespace autotrace_dialog_test {

using AutotraceDialogTest = GlyphCommandTest;

namespace fw = ui::framework;

void Press(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

void Set(int16_t item, int32_t value) {
  fw::SetDialogItemValue(item, value);
  fw::DialogItemHit(item);
}

// A popup entry chosen as the user does: the selection, then the combo's change notice.
void Choose(int16_t popup, int16_t entry) {
  const HWND combo = fw::DialogItemWindow(popup);
  SendMessageW(combo, CB_SETCURSEL, entry - 1, 0);
  SendMessageW(fw::CurrentDialogWindow(), WM_COMMAND, MAKEWPARAM(popup, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  winapi::headless::RunUntilIdle();
}

int Top(int16_t item) {
  RECT r{};
  fw::GetDialogItemRect(item, &r);
  return r.top;
}

TEST_F(AutotraceDialogTest, EasyAndAdvancedShowTheirItemsAndMoveTheButtons) {
  AutotraceCustom().Reset();
  AutotraceOptions o;
  int easyTop = 0, advancedTop = 0;
  quill_test::ModalScript script({[&] {
                                    EXPECT_TRUE(fw::DialogItemVisible(6));
                                    EXPECT_TRUE(fw::DialogItemVisible(35));
                                    EXPECT_FALSE(fw::DialogItemVisible(12));
                                    EXPECT_FALSE(fw::DialogItemVisible(31));
                                    easyTop = Top(1);
                                    Press(5);
                                    EXPECT_FALSE(fw::DialogItemVisible(6));
                                    EXPECT_FALSE(fw::DialogItemVisible(35));
                                    EXPECT_TRUE(fw::DialogItemVisible(12));
                                    EXPECT_TRUE(fw::DialogItemVisible(36));
                                    advancedTop = Top(1);
                                    Press(4);
                                    EXPECT_EQ(Top(1), easyTop);
                                  },
                                  [] { Press(2); }});
  EXPECT_FALSE(AutotraceDialog(&o, false));
  EXPECT_LT(easyTop, advancedTop);
}

TEST_F(AutotraceDialogTest, LevelsMakeCustomAndPresetsFillWithoutChangingIt) {
  AutotraceCustom().Reset();
  AutotraceOptions o;
  o.mode = kAutotraceAdvanced;
  quill_test::ModalScript script({[] {
                                    EXPECT_EQ(fw::GetPopupSelection(12), kPresetNormal);
                                    EXPECT_EQ(fw::GetDialogItemValue(16), 6);  // Normal's errors level
                                    Set(28, 10);                               // look for cusps
                                    EXPECT_EQ(fw::GetDialogItemValue(29), 10);
                                    EXPECT_EQ(fw::GetPopupSelection(12), kPresetCustom);
                                    Choose(12, kPresetTight);
                                    EXPECT_EQ(fw::GetDialogItemValue(16), 1);
                                    EXPECT_EQ(fw::GetDialogItemValue(28), 3);
                                  },
                                  [] { Press(1); }});
  ASSERT_TRUE(AutotraceDialog(&o, true));
  EXPECT_EQ(o.mode, kAutotraceAdvanced);
  EXPECT_EQ(o.preset, kPresetTight);
  // The custom record kept the levels moved by hand.
  EXPECT_EQ(o.levels[kLevelCusps], 10);
  EXPECT_EQ(AutotraceCustom().options.levels[kLevelErrors], 6);
  AutotraceCustom().Reset();
}

TEST_F(AutotraceDialogTest, EasySliderAndFieldFollowEachOther) {
  AutotraceCustom().Reset();
  AutotraceOptions o;
  quill_test::ModalScript script({[] {
                                    Set(6, 9);
                                    EXPECT_EQ(fw::GetDialogItemValue(7), 9);

                                  },
                                  [] { Press(1); }});
  ASSERT_TRUE(AutotraceDialog(&o, false));
  EXPECT_EQ(o.mode, kAutotraceEasy);
  EXPECT_EQ(o.curveFit, 9);
}

}  // namespace autotrace_dialog_test
}  // namespace app::documents::testing
