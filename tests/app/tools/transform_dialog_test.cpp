// The Transform dialog as a user drives it: each row shows the fields of its action, a Move
// row offers depth only above a Perspective row, Transform is disabled while every row does
// nothing, Transform stores what was typed in preference 53, Cancel keeps the settings as
// the dialog found them, and a perspective distance out of range is replaced and refused.
#include "app/tools/transform_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/tools/perspective_setup.h"
#include "runtime/collections/collections.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::tools::transform_dialog_testing {
namespace {
using namespace app::tools;
namespace fw = ui::framework;

class TransformDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    ResetEmUnitScales();
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
    record_.fill(0);
    TransformSettingsDefaults(record_);
    remember_ = 1;
    PreferenceStore store;
    store.get = [](int number) -> intptr_t { return number == kPrefRememberValues ? remember_ : 0; };
    store.get_ptr = [](int number) -> void* {
      if (number == fw::kPrefWindowPositions) return positions_;
      return number == 53 ? record_.data() : nullptr;
    };
    store.get_short47 = [] { return int16_t{0}; };
    SetPreferenceStore(store);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    fw::ResetFrameworkState();
    winapi::headless::Reset();
    SetPreferenceStore({});
    ResetEmUnitScales();
    ShutdownCollections();
  }
  bool Scripted(TransformSettings* out, std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return RunTransformDialog(out);
  }
  static TransformSettings Stored() { return ReadTransformSettings(record_); }
  static inline int16_t positions_[fw::kRememberedPositions * 3] = {};
  static inline std::array<uint8_t, kTransformSettingsSize> record_{};
  static inline intptr_t remember_ = 1;
};

constexpr int16_t Row(int i) { return static_cast<int16_t>(6 + 24 * i); }
bool Shown(int16_t item) { return fw::DialogItemVisible(item); }
void Type(int16_t item, const std::string& text) { fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text); }
// Picks the popup's entry as the user does (entries count from 1).
void Choose(int16_t popup, int entry) {
  const HWND combo = fw::DialogItemWindow(popup);
  SendMessageW(combo, CB_SETCURSEL, entry - 1, 0);
  SendMessageW(fw::CurrentDialogWindow(), WM_COMMAND, MAKEWPARAM(popup, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  winapi::headless::RunUntilIdle();
}
void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

TEST_F(TransformDialog, RowsShowTheFieldsOfTheirActionAndTransformStoresThem) {
  TransformSettings chosen;
  ASSERT_TRUE(Scripted(&chosen, {[] {
    // The First row flips (the default): its two radio buttons and no field.
    EXPECT_TRUE(Shown(Row(0) + 3));
    EXPECT_TRUE(Shown(Row(0) + 4));
    EXPECT_FALSE(Shown(Row(0) + 7));
    EXPECT_FALSE(Shown(Row(1) + 3));  // Do nothing shows nothing
    Choose(Row(1) + 2, kTransformMove);
    EXPECT_TRUE(Shown(Row(1) + 7));
    EXPECT_TRUE(Shown(Row(1) + 8));
    EXPECT_FALSE(Shown(Row(1) + 9));  // no Perspective row below: no depth
    Choose(Row(3) + 2, kTransformPerspective);
    EXPECT_TRUE(Shown(Row(1) + 9));   // now the move can go in depth
    EXPECT_TRUE(Shown(Row(3) + 23));  // the perspective's own centre
    Choose(Row(2) + 2, kTransformRotate);
    EXPECT_TRUE(Shown(Row(2) + 7));
    EXPECT_FALSE(Shown(Row(2) + 8));
    Type(Row(1) + 7, "10");
    Type(Row(1) + 8, "-20");
    Type(Row(2) + 7, "45");
  }, [] { Click(1); }}));
  EXPECT_EQ(chosen.steps[0].action, kTransformFlip);
  EXPECT_EQ(chosen.steps[1].action, kTransformMove);
  EXPECT_EQ(chosen.steps[1].move_x, 10 << 16);
  EXPECT_EQ(chosen.steps[1].move_y, -20 << 16);
  EXPECT_EQ(chosen.steps[2].rotate, 45 << 16);
  EXPECT_EQ(chosen.steps[3].action, kTransformPerspective);
  EXPECT_EQ(Stored().steps[1].move_x, 10 << 16);
}

TEST_F(TransformDialog, NothingToDoDisablesTransformAndCancelKeepsTheSettings) {
  const auto before = record_;
  EXPECT_FALSE(Scripted(nullptr, {[] {
    EXPECT_TRUE(IsWindowEnabled(fw::DialogItemWindow(1)));
    Choose(Row(0) + 2, kTransformNothing);
    EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(1)));
    Choose(Row(0) + 2, kTransformScale);
    EXPECT_TRUE(IsWindowEnabled(fw::DialogItemWindow(1)));
    Type(Row(0) + 7, "300");
  }, [] { Click(2); }}));
  EXPECT_EQ(record_, before);
}

TEST_F(TransformDialog, APerspectiveDistanceOutOfRangeIsReplacedAndTheDialogStays) {
  EXPECT_FALSE(Scripted(nullptr, {[] {
    Choose(Row(0) + 2, kTransformPerspective);
    Type(Row(0) + 7, "1");  // below an eighth of an em
  }, [] { Click(1); },
     [] {
       EXPECT_TRUE(fw::DialogIsOpen());
       EXPECT_EQ(fw::GetWindowTextUTF8(fw::DialogItemWindow(Row(0) + 7)), "125");
     },
     [] { Click(2); }}));
}

}  // namespace
}  // namespace app::tools::transform_dialog_testing
