// The dialog manager on scripted headless dialogs: validation order and reveal, the result
// byte, failures that cancel, lookups across the record stack, and texts.
#include <gtest/gtest.h>

#include <string>

#include "dialog_test_env.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "winapi/controls/button.h"
#include "winapi/dialog.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

using testing::ClickControl;
using testing::Control;
using testing::DialogTest;
using testing::PasteText;
using testing::RunScripted;
using testing::ShownAlerts;
using testing::WindowText;


// Each call of the items procedure adds one "event:item" string here, in call order. The list is
// shared by the whole test program, so the fixture empties it before each test.
std::vector<std::string> g_events;
void Record(int16_t event, int16_t item) { g_events.push_back(std::to_string(event) + ":" + std::to_string(item)); }

class DialogManagerTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_events.clear();
  }
};

// Four clicks on control 1 drive this test. The first three each stop at one bad field, which the
// manager reports, reveals and focuses, and the fourth finds nothing wrong and ends the dialog.
// Each step starts from the state the one before left behind, so their order matters.
TEST_F(DialogManagerTest, AcceptingRevealsEachBadFieldInTurnAndReadsNoFurther) {
  BeginDialog(1, 2, 0, 0);
  DefineRadioGroup(61, 62, 61);
  DefineIntegerField(51, 5, 0, 100);
  DefineTabControl(32, 1, "DialogTestTabs", testing::kTabPages, 2);
  DefineIntegerField(40, 3, 0, 10);
  // Fixed values carry 16 fraction bits: the field starts at 0x10000, which is 1.0, and its upper
  // limit 5 << 16 is 5.0.
  DefineFixedField2(41, 0x10000, 0, 5 << 16);
  SetItemsProcedure(Record, {61, -1});
  // The list has two parts, each closed by -1: group and button pairs, then the items they make
  // reachable. Here field 51 is revealed by choosing button 62 in group 61.
  SetRevealPairs({61, 62, -1, 51, -1});
  // With a tab control the second number of the pair is the page: page 1 of item 32 holds field
  // 40, and page 2 holds field 41.
  SetRevealPairs({32, 1, -1, 40, -1});
  SetRevealPairs({32, 2, -1, 41, -1});
  const int16_t result = RunScripted(testing::kThreeNumbersDialog, {
      [] {
        // All three fields are made bad before the first click: 500 is above 100, "12x" is no
        // number and 9 is above 5.0. This is what lets the test see where reading stops.
        PasteText(Control(51), "500");
        PasteText(Control(40), "12x");
        PasteText(Control(41), "9");
        ClickControl(Control(1));
      },
      [] {
        // The first bad field was clamped and shown, its radio button switched, the rest unread.
        ASSERT_EQ(ShownAlerts().size(), 1u);
        EXPECT_NE(ShownAlerts()[0].find("Value has been substituted"), std::string::npos) << ShownAlerts()[0];
        EXPECT_EQ(WindowText(Control(51)), "100");
        EXPECT_EQ(IsDlgButtonChecked(CurrentDialogWindow(), 62), BST_CHECKED);
        EXPECT_EQ(GetFocus(), Control(51));
        // Control 40 already shows "12x", yet its value is still the initial 3, which proves that
        // validation ended at field 51.
        EXPECT_EQ(GetDialogItemValue(40), 3);
        ClickControl(Control(1));
      },
      [] {
        ASSERT_EQ(ShownAlerts().size(), 2u);
        EXPECT_NE(ShownAlerts()[1].find("The value is bad."), std::string::npos) << ShownAlerts()[1];
        EXPECT_EQ(GetSelectedTab(32), 1);
        // The controls of a tab page are children of the page window, so the parent of control 40
        // is the page that must now be shown.
        EXPECT_EQ(CurrentDialogRecord()->shownPage, GetParent(Control(40)));
        EXPECT_TRUE(IsWindowVisible(GetParent(Control(40))));
        EXPECT_EQ(GetClassLongPtrW(GetParent(Control(40)), GCLP_HBRBACKGROUND), ULONG_PTR(COLOR_BTNFACE + 1))
            << "a tab page's class paints the button face";
        EXPECT_EQ(GetFocus(), Control(40));
        PasteText(Control(40), "7");
        ClickControl(Control(1));
      },
      [] {
        ASSERT_EQ(ShownAlerts().size(), 3u);
        EXPECT_EQ(GetSelectedTab(32), 2);
        EXPECT_EQ(WindowText(Control(41)), "5");
        ClickControl(Control(1));
      },
  });
  // The result is the number of the item that ended the dialog, and the values stay readable until
  // the dialog is torn down.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ShownAlerts().size(), 3u);
  EXPECT_EQ(GetDialogItemValue(51), 100);
  EXPECT_EQ(GetDialogItemValue(40), 7);
  EXPECT_EQ(GetDialogItemValue(41), 5 << 16);
  EXPECT_EQ(GetDialogItemValue(61), 62);
  // Event 0 at opening, 16 when the reveal switched the group.
  EXPECT_EQ(g_events, (std::vector<std::string>{"0:61", "16:61"}));
  TearDownDialog();
  EXPECT_FALSE(DialogIsOpen());
}

TEST_F(DialogManagerTest, TheResultIsTheLowByteSignExtended) {
  BeginDialog(1, 2, 0, 0);
  DefineTextItem(73, "x");
  SetItemsProcedure([](int16_t event, int16_t) {
    if (event == kEventOpened) EndDialogWithItem(200);
  }, {73, -1});
  // 200 is 0xC8, and as a signed byte that is 200 - 256 = -56. The record itself keeps the full
  // 200. The script is empty because the procedure ends the dialog as it opens.
  EXPECT_EQ(RunScripted(testing::kCombosDialog, {}), -56);
  EXPECT_EQ(CurrentDialogRecord()->endItem, 200);
  TearDownDialog();
}

TEST_F(DialogManagerTest, AFailureInAnItemProcedureCancelsTheDialog) {
  BeginDialog(1, 2, 0, 0);
  DefineTextItem(73, "x");
  SetItemsProcedure([](int16_t event, int16_t) {
    if (event == kEventHit) Failure(-4, 0);
  }, {73, -1});
  // Typing "y" raises the hit event, whose procedure fails. The failure has to end the loop with
  // the cancel item 2 before the second step gets its turn.
  const int16_t result = RunScripted(testing::kCombosDialog, {[] {
    testing::TypeInto(Control(73), "y");
  }, [] { ADD_FAILURE() << "the dialog should have ended"; }});
  EXPECT_EQ(result, 2);
  TearDownDialog();
}

TEST_F(DialogManagerTest, LookupsSkipItemsOneAndTwoAndReachOuterDialogs) {
  BeginDialog(1, 2, 0, 0);
  // Item 1 is defined on purpose: the lookup below must still answer unknown for it.
  DefineIntegerField(1, 5, 0, 9);
  DefineCheckBox(5, true);
  DefineCheckBox(5, false);  // the first definition stays
  DefineRadioGroup(20, 22, 21);
  // A second record goes on top of the first. Item 6 is found in it, while items 5, 21 and 22 are
  // only found by going on to the outer record.
  BeginDialog(1, 2, 0, 0);
  DefineTextItem(6, "inner");
  struct Case {
    int16_t item;
    int32_t kind;
    int16_t number;
  } cases[] = {{1, kItemUnknown, 1}, {2, kItemUnknown, 2}, {5, kItemCheckBox, 5},
               {6, kItemText, 6},    {21, kItemRadioGroup, 20}, {22, kItemRadioGroup, 20}, {23, kItemUnknown, 23}};
  for (const Case& c : cases) {
    // The record is filled in on a miss as well, with the unknown kind and the number asked for. A
    // radio button answers with its group, so 21 and 22 both give 20, while 23 lies past the
    // group's last button.
    DialogItem record;
    EXPECT_EQ(FindDialogItem(c.item, &record), c.kind != kItemUnknown) << c.item;
    EXPECT_EQ(record.kind, c.kind) << c.item;
    EXPECT_EQ(record.number, c.number) << c.item;
  }
  EXPECT_EQ(GetDialogItemValue(5), 1);
  EXPECT_EQ(DialogStackDepth(), 2);
  TearDownDialog();
  EXPECT_FALSE(DialogItemExists(6));
  TearDownDialog();
  EXPECT_FALSE(DialogIsOpen());
}

TEST_F(DialogManagerTest, ASeventhDialogIsRefusedAndNothingChanges) {
  for (int i = 0; i < kDialogStackDepth; ++i) BeginDialog(1, 2, 0, 0);
  int16_t code = 0;
  // The failure is caught here, so the test can read its code and then check that the depth did
  // not change.
  TryWithFrame([] { BeginDialog(1, 2, 0, 0); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
  EXPECT_EQ(DialogStackDepth(), kDialogStackDepth);
  while (DialogIsOpen()) TearDownDialog();
}

TEST_F(DialogManagerTest, LineFeedsBecomeLineBreaksOnMultiLineFieldsOnly) {
  BeginDialog(1, 2, 0, 0);
  DefineTextItem(31, nullptr);
  DefineStaticItem(15);
  RunScripted(testing::kEveryItemDialog, {[] {
    SetDialogItemText(31, "one\ntwo");
    SetDialogItemText(15, "one\ntwo");
    EXPECT_EQ(WindowText(Control(31)), "one\r\ntwo");
    EXPECT_EQ(WindowText(Control(15)), "one\ntwo");
  }});
  TearDownDialog();
}

int g_timerCalls = 0;

TEST_F(DialogManagerTest, TheDialogTimerFiresOnceAndPositionsAreRememberedPerResource) {
  g_timerCalls = 0;
  BeginDialog(1, 2, 0, 0);
  DefineTextItem(73, "x");
  RunScripted(testing::kCombosDialog, {[] {
    SetDialogHookProc([](DialogRecord*) { ++g_timerCalls; });
    // The delay is a Fixed number of seconds. The run of 2500 ms below would hold two full
    // periods, so a count of 1 shows that the timer does not repeat.
    StartDialogTimer(1 << 16);  // one second
    winapi::headless::RunFor(2500, 100);
    EXPECT_EQ(g_timerCalls, 1);
    SetWindowPos(CurrentDialogWindow(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }});
  TearDownDialog();
  // The first run left its window at (300, 200). Only now is the reuse of positions switched on,
  // and the second run of the same resource must open there.
  testing::SetRestoreDialogPositions(true);
  BeginDialog(1, 2, 0, 0);
  RunScripted(testing::kCombosDialog, {[] {
    RECT r;
    GetWindowRect(CurrentDialogWindow(), &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    const ObjRef text = Retain(NewMString(kClassMString, ""));
    SetWindowTextUTF8(Control(73), "typed");
    GetDialogItemTextObject(73, text);
    EXPECT_EQ(std::string(MStrGetPtr(text)), "typed");
    Release(text);
  }});
  TearDownDialog();
}

}  // namespace
}  // namespace ui::framework
