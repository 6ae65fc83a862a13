// The program's default preferences as the owners of the dialogs' records give them.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/metrics/kerning_assistance_dialog.h"
#include "app/preferences/preferences.h"
#include "app/shell/preference_services.h"
#include "runtime/core/preferences.h"
#include "ui/framework/windows/placement_record.h"
#include "winapi/headless.h"

namespace app::shell {
namespace {

namespace pf = app::preferences;

// A first run (no preferences file) opens Kerning Assistance with "Create new kerning pairs"
// ticked, as the dialog does when it uses no remembered choice.
TEST(ProgramPreferenceDefaults, KerningAssistanceCreatesNewPairs) {
  winapi::headless::UseHeadless();
  const pf::Record saved = pf::TheRecord();
  pf::TheRecord().fill(0xEE);
  InstallPreferenceServices();
  pf::SetDefaultPreferences();
  EXPECT_NE(GetPref(kPrefRememberValues), 0) << "the remembered choice is the one shown";
  const auto* block = static_cast<const uint8_t*>(GetPrefPtr(app::metrics::kPrefCreateKerningPairs));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1], 0);
  pf::ResetPreferences();
  pf::TheRecord() = saved;
  SetPreferenceStore({});
  ui::framework::SetPlacementRecordService({});
  winapi::headless::Reset();
}

}  // namespace
}  // namespace app::shell
