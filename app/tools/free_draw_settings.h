// The free drawing tool's settings (preference record 37): four 16.16 values (45.0, 100.0,
// 25.0 and 75.0 by default) and six 16-bit values (1, 0, 1, 0, 2 and 2). They start from the
// defaults in every run: the class initialiser of the tool resets them the first time, with
// the tool's own running values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {

inline constexpr int kFreeDrawPreference = 37;
inline constexpr size_t kFreeDrawSettingsSize = 28;
inline constexpr int16_t kFreeDrawToolIdentifier = 1212;

struct FreeDrawSettings {
  std::array<Fixed, 4> values{45 * kFixedOne, 100 * kFixedOne, 25 * kFixedOne, 75 * kFixedOne};
  std::array<int16_t, 6> switches{1, 0, 1, 0, 2, 2};
};

// Resets the record to the defaults, and the tool's running values, the first time in a run.
void FreeDrawToolPrefsInit(std::span<uint8_t> record);
FreeDrawSettings ReadFreeDrawSettings(std::span<const uint8_t> record);
// The tool's running values, cleared by the first FreeDrawToolPrefsInit of a run.
std::array<int32_t, 3>& FreeDrawRunningValues();
// Class FreehandTool's initialiser: the settings of preference 37 reset once.
void FreeDrawToolClassInit(ClassId cls);
// Lets the next FreeDrawToolPrefsInit reset again (tests).
void ResetFreeDrawSettingsState();

}  // namespace app::tools
