/*
 * Moves the free drawing settings between their struct and the raw bytes of the preference record.
 * A process-wide flag lets the defaults be written only once, and the same first call clears the
 * running values. Reading does not depend on that flag.
 */
#include "app/tools/free_draw_settings.h"

#include <cstring>

#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"

namespace app::tools {
namespace {

// The four 4-byte values fill bytes 0 to 15; the six 2-byte switches follow and end at 28, the
// record size.
constexpr size_t kSettingsSwitchesOffset = 16;

bool& Initialised() {
  static bool done = false;
  return done;
}

}  // namespace

std::array<int32_t, 3>& FreeDrawRunningValues() {
  static std::array<int32_t, 3> values{};
  return values;
}

void FreeDrawToolPrefsInit(std::span<uint8_t> record) {
  // A record that is too short returns before the flag is set, so a later call with a full one
  // still resets.
  if (Initialised() || record.size() < kFreeDrawSettingsSize) return;
  Initialised() = true;
  FreeDrawRunningValues().fill(0);
  const FreeDrawSettings defaults;
  std::memcpy(record.data(), defaults.values.data(), sizeof defaults.values);
  std::memcpy(record.data() + kSettingsSwitchesOffset, defaults.switches.data(),
              sizeof defaults.switches);
}

FreeDrawSettings ReadFreeDrawSettings(std::span<const uint8_t> record) {
  FreeDrawSettings settings;
  if (record.size() < kFreeDrawSettingsSize) return settings;
  std::memcpy(settings.values.data(), record.data(), sizeof settings.values);
  std::memcpy(settings.switches.data(), record.data() + kSettingsSwitchesOffset,
              sizeof settings.switches);
  return settings;
}

void FreeDrawToolClassInit(ClassId) {
  // Without a preference record (a program part run alone) there is nothing to reset.
  uint8_t* record = nullptr;
  // The empty handler swallows a failure of the lookup, leaving the pointer null.
  TryWithFrame([&] { record = static_cast<uint8_t*>(GetPrefPtr(kFreeDrawPreference)); }, [](int16_t, int32_t) {});
  if (record != nullptr) FreeDrawToolPrefsInit(std::span<uint8_t>(record, kFreeDrawSettingsSize));
}

void ResetFreeDrawSettingsState() { Initialised() = false; }

}  // namespace app::tools
