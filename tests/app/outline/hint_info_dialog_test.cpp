// Hint Information on the edit tests' glyph with three vertical stems (100-300, 400-600,
// 650-700) and no horizontal ones: the dialog starts on the selected hint, a typed edge is
// committed when another field takes the focus and marks the set edited by hand, removing the
// last hint shows the new last one, an empty type shows 0/0 until a hint is added, and Cancel
// answers that nothing changed.
#include "app/outline/hint_info_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"
#include "winapi/controls/combobox.h"
#include "winapi/user.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;
namespace dd = dialog_driving;
namespace ef = edit_fixture;

// Puts a hint set with three vertical stems on the glyph before each test and lets a script drive
// the dialog over it. Checks read the set back from the glyph, during the dialog as well as after
// it.
class HintInfo : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    ResetEmUnitScales();
    // Equal scales, so an edge of ef::U(400) is shown as "400.0".
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
    glyph_.Build();
    const ObjRef set = ObjectNew(kClassCharHint);
    // Type 0 holds the vertical hints; the last test reads the horizontal ones as type 1.
    const ObjRef stems = GetHintOfType(set, 0, 0);
    const double edges[3][2] = {{100, 300}, {400, 600}, {650, 700}};
    for (const auto& e : edges) {
      Hint h;
      h.v[0] = ef::U(e[0]);
      h.v[1] = ef::U(e[1]);
      AppendHint(stems, h);
    }
    PutObject(glyph_.character, kTagHints, 0, set);
  }
  void TearDown() override {
    glyph_.Free();
    HeadlessDialogTest::TearDown();
    ResetEmUnitScales();
  }
  // Fetched from the glyph at each call, so a check sees the set the glyph holds at that moment.
  ObjRef Set() { return TagObject(glyph_.character, kTagHints); }
  // Returns a copy of the vertical hint at a zero-based index: Stem(1) is the one the dialog
  // counts as 2/3.
  Hint Stem(int32_t i) {
    Hint h;
    GetNdxHint(GetHintOfType(Set(), 0, 0), i, &h);
    return h;
  }
  // The script must outlive the dialog call, since its steps run while the dialog is open. Returns
  // true after OK and false after Cancel.
  bool Scripted(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return RunHintInfoDialog(glyph_.character, kNullObject);
  }
  ef::Glyph glyph_;
};

TEST_F(HintInfo, ATypedEdgeIsCommittedWhenTheFocusMovesAndMarksTheSetEditedByHand) {
  // The selected hint decides where the dialog starts: index 1 gives "2/3" and the edge 400.
  SetHintNdxFlags(GetHintOfType(Set(), 0, 0), 1, kHintSelected);
  ASSERT_TRUE(Scripted({[this] {
                          EXPECT_EQ(dd::ItemText(kHintCounter), "2/3");
                          EXPECT_EQ(dd::ItemText(kHintFirstEdge), "400.0");
                          dd::Type(kHintFirstEdge, "420");
                          // Type changes the text without telling the dialog, so this hit on the
                          // other field is what commits 420. The checks after it run before OK,
                          // which shows that the commit does not wait for the dialog to close.
                          fw::DialogItemHit(kHintSecondEdge);
                          EXPECT_EQ(Stem(1).v[0], ef::U(420));
                          EXPECT_EQ(GetCharHintFlags(Set()), kHintSetFixed);
                          EXPECT_TRUE(IsWindowEnabled(fw::DialogItemWindow(kHintAutomatically)));
                        },
                        [] { dd::Click(1); }}));
  EXPECT_EQ(Stem(1).v[0], ef::U(420));
  EXPECT_EQ(Stem(1).flags & kHintSelected, 0) << "the shown hint is left unselected";
}

TEST_F(HintInfo, RemovingTheLastHintShowsTheNewLastAndCancelAnswersNoChange) {
  // Starts on the last hint, where there is no next one to go to and the button is disabled.
  SetHintNdxFlags(GetHintOfType(Set(), 0, 0), 2, kHintSelected);
  EXPECT_FALSE(Scripted({[] {
                           EXPECT_EQ(dd::ItemText(kHintCounter), "3/3");
                           EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(kHintNext)));
                           dd::Click(kHintRemove);
                           EXPECT_EQ(dd::ItemText(kHintCounter), "2/2");
                           EXPECT_EQ(dd::ItemText(kHintFirstEdge), "400.0");
                           // Moves the hint itself, not the view: the counter goes from 2/2 to 1/2
                           // while the edge stays 400.
                           dd::Click(kHintForward);
                           EXPECT_EQ(dd::ItemText(kHintCounter), "1/2");
                           EXPECT_EQ(dd::ItemText(kHintFirstEdge), "400.0");
                         },
                         [] { dd::Click(2); }}));
}

TEST_F(HintInfo, AnEmptyTypeShowsNothingUntilAHintIsAdded) {
  ASSERT_TRUE(Scripted({[] {
                          SendMessageW(fw::DialogItemWindow(kHintType), CB_SETCURSEL, 1, 0);
                          // CB_SETCURSEL sends the parent no notice, so the CBN_SELCHANGE a user's
                          // choice would cause is sent by hand. Without it the dialog would not
                          // learn of the new type.
                          SendMessageW(fw::CurrentDialogWindow(), WM_COMMAND, MAKEWPARAM(kHintType, CBN_SELCHANGE),
                                       reinterpret_cast<LPARAM>(fw::DialogItemWindow(kHintType)));
                          EXPECT_EQ(dd::ItemText(kHintCounter), "0/0");
                          EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(kHintFirstEdge)));
                          EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(kHintRemove)));
                          dd::Click(kHintAdd);
                          EXPECT_EQ(dd::ItemText(kHintCounter), "1/1");
                          EXPECT_EQ(dd::ItemText(kHintFirstEdge), "0.0");
                          // No other field is hit after this, so OK itself has to commit the typed
                          // 50, as the check on v[1] confirms.
                          dd::Type(kHintSecondEdge, "50");
                        },
                        [] { dd::Click(1); }}));
  Hint h;
  // Asserted, because h is worth reading only when the added hint was found.
  ASSERT_TRUE(GetNdxHint(GetHintOfType(Set(), 1, 0), 0, &h));
  EXPECT_EQ(h.v[1], ef::U(50));
}

}  // namespace
}  // namespace app::outline
