// The free drawing tool's settings start from their defaults once in every run, whatever the
// preferences file held, and its running values are cleared with them.
#include "app/tools/free_draw_settings.h"

#include <gtest/gtest.h>

#include <array>

namespace app::tools {
namespace {

TEST(FreeDrawSettings, TheFirstInitialisationOfARunResetsTheRecord) {
  ResetFreeDrawSettingsState();
  std::array<uint8_t, kFreeDrawSettingsSize> record;
  record.fill(0xAB);
  FreeDrawRunningValues() = {1, 2, 3};
  FreeDrawToolPrefsInit(record);
  const FreeDrawSettings read = ReadFreeDrawSettings(record);
  EXPECT_EQ(read.values, (std::array<Fixed, 4>{45 * kFixedOne, 100 * kFixedOne, 25 * kFixedOne, 75 * kFixedOne}));
  EXPECT_EQ(read.switches, (std::array<int16_t, 6>{1, 0, 1, 0, 2, 2}));
  EXPECT_EQ(FreeDrawRunningValues(), (std::array<int32_t, 3>{0, 0, 0}));
  record[16] = 9;
  FreeDrawToolPrefsInit(record);
  EXPECT_EQ(record[16], 9) << "later calls keep the user's settings";
  ResetFreeDrawSettingsState();
}

}  // namespace
}  // namespace app::tools
