/*
 * Plays numbered sound resources when the sound preference is on, and gives the runtime a beep for
 * warnings. The flag set by EnableSounds is separate: PlayResourceSound does not consult it.
 */
#include "ui/platform/services/sounds.h"

#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/platform/services/platform_state.h"
#include "winapi/dialog.h"
#include "winapi/resources.h"
#include "winapi/sound.h"

namespace ui::platform {
namespace {

constexpr int kGeneralPreferences = 47;
constexpr int kPlaySoundsByte = 17;

bool SoundPreferenceOn() {
  bool on = false;
  TryWithFrame(
      [&] {
        const auto* record = static_cast<const std::uint8_t*>(GetPrefPtr(kGeneralPreferences));
        on = record && record[kPlaySoundsByte] != 0;
      },
      [](int16_t, int32_t) {});
  // A failure while reading the preference is swallowed by the empty handler, so the sound stays
  // off.
  return on;
}

}  // namespace

void EnableSounds() { State().soundsEnabled = true; }
bool SoundsEnabled() { return State().soundsEnabled; }

void PlayResourceSound(int id) {
  // Tested before the preference, so a playing sound can still be stopped after sounds are turned
  // off.
  if (id == kStopSound) {
    PlaySoundA(nullptr, nullptr, 0);
    return;
  }
  if (!SoundPreferenceOn() || id <= 0 || id > 0xFFFF) return;
  PlaySoundA(MAKEINTRESOURCEA(WORD(id)), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

void InstallWarningSound() {
  SetWarningSoundPlayer([] { MessageBeep(MB_ICONEXCLAMATION); });
}

}  // namespace ui::platform
