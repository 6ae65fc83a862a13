// The Perspective Setup dialog as a user drives it: it opens with the stored distance (shown in
// the units of the user's em) and reference point, or with the defaults when dialog values are
// not remembered; OK stores the choice in the preferences and the tool, Cancel stores nothing.
#include "app/tools/perspective_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/collections/collections.h"
#include "tests/support/modal_script.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::tools {
namespace {
namespace fw = ui::framework;

class PerspectiveSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    std::memset(record_, 0, sizeof record_);
    remember_ = 1;
    PreferenceStore store;
    store.get = [](int number) -> intptr_t { return number == kPrefRememberValues ? remember_ : 0; };
    store.get_ptr = [](int number) -> void* {
      if (number == fw::kPrefWindowPositions) return positions_;
      return number == kPrefPerspective ? record_ : nullptr;
    };
    store.get_short47 = [] { return int16_t{0}; };
    SetPreferenceStore(store);
    ResetEmUnitScales();
    SetFontUnitsScale(2048 << 16);
    SetInternalUnitsScale(1000 << 16);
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
  // Runs the dialog with the steps as input, each when the dialog waits.
  bool Scripted(PerspectiveParams* tool, std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return PerspectiveSetupEdit(tool);
  }
  static inline int16_t positions_[fw::kRememberedPositions * 3] = {};
  static inline uint8_t record_[8] = {};
  static inline intptr_t remember_ = 1;
};

std::string Text(int16_t item) { return fw::GetWindowTextUTF8(fw::DialogItemWindow(item)); }
void Type(int16_t item, const std::string& text) { fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text); }
void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

// The stored 2048 font units are one em: 1000 user units. A new distance and point typed and
// chosen come back in font units, in the preference record and in the tool.
TEST_F(PerspectiveSetup, OkStoresTheDistanceInFontUnitsAndThePoint) {
  WritePerspectivePreference({2048 << 16, kPerspectiveSelectionCentre});
  PerspectiveParams tool;
  ASSERT_TRUE(Scripted(&tool, {[] {
                                 EXPECT_EQ(Text(4), "1000");
                                 EXPECT_EQ(fw::GetDialogItemValue(3), kPerspectiveSelectionCentre);
                                 Type(4, "500");
                                 fw::SetDialogItemValue(3, kPerspectiveGlyphOrigin);
                               },
                               [] { Click(1); }}));
  EXPECT_EQ(tool.distance, 1024 << 16);
  EXPECT_EQ(tool.kind, kPerspectiveGlyphOrigin);
  const PerspectiveParams stored = ReadPerspectivePreference();
  EXPECT_EQ(stored.distance, 1024 << 16);
  EXPECT_EQ(stored.kind, kPerspectiveGlyphOrigin);
}

// Without "Remember values" the dialog opens with 125 font units and "Last mouse click" each
// time; Cancel leaves the tool as it was. A distance outside one eighth to four ems is refused.
TEST_F(PerspectiveSetup, DefaultsWithoutRememberedValuesAndCancelKeepsTheTool) {
  remember_ = 0;
  WritePerspectivePreference({300 << 16, kPerspectiveBasepoint});
  PerspectiveParams tool{77 << 16, kPerspectiveBasepoint};
  EXPECT_FALSE(Scripted(&tool, {[] {
                                  EXPECT_EQ(Text(4), "61.04");  // 125 * 1000 / 2048
                                  EXPECT_EQ(fw::GetDialogItemValue(3), kPerspectiveLastClick);
                                  Type(4, "5000");
                                },
                                [] { Click(1); },  // refused: beyond four ems
                                [] { EXPECT_TRUE(fw::DialogIsOpen()); },
                                [] { Click(2); }}));
  EXPECT_EQ(tool.distance, 77 << 16);
  EXPECT_EQ(tool.kind, kPerspectiveBasepoint);
  EXPECT_EQ(ReadPerspectivePreference().distance, 125 << 16);
}

}  // namespace
}  // namespace app::tools
