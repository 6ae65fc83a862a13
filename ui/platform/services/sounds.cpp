#include "ui/platform/services/sounds.h"

#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/platform/services/platform_state.h"
#include "ui/platform/services/resource_access.h"

namespace ui::platform {
namespace {

constexpr int kGeneralPreferences = 47;
constexpr int kPlaySoundsByte = 17;

SoundOutput& Output() {
  static SoundOutput output;
  return output;
}

bool SoundPreferenceOn() {
  bool on = false;
  TryWithFrame(
      [&] {
        const auto* record = static_cast<const std::uint8_t*>(GetPrefPtr(kGeneralPreferences));
        on = record && record[kPlaySoundsByte] != 0;
      },
      [](int16_t, int32_t) {});
  return on;
}

}  // namespace

void EnableSounds() { State().soundsEnabled = true; }
bool SoundsEnabled() { return State().soundsEnabled; }

void SetSoundOutput(SoundOutput output) { Output() = std::move(output); }

void PlayResourceSound(int id) {
  if (!Output()) return;
  if (id == kStopSound) {
    Output()({});
    return;
  }
  if (!SoundPreferenceOn() || id <= 0 || id > 0xFFFF) return;
  HRSRC found = FindResourceByType("WAVE", id);
  const std::span<const std::uint8_t> wave = found ? LockResourceData(found) : std::span<const std::uint8_t>();
  if (!wave.empty()) Output()(wave);
}

}  // namespace ui::platform
