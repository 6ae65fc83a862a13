#include "ui/framework/app/autosave.h"

#include <cstring>

#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/framework_state.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr int kGeneralPreferences = 47;
constexpr int kAutosaveSwitchOffset = 29;      // byte, non-zero: on
constexpr int kAutosaveMinutesOffset = 828;    // unsigned 32-bit

bool AutosaveOn() {
  const auto* record = static_cast<const uint8_t*>(GetPrefPtr(kGeneralPreferences));
  return record && record[kAutosaveSwitchOffset] != 0;
}

}  // namespace

uint32_t AutosavePeriod() {
  const auto* record = static_cast<const uint8_t*>(GetPrefPtr(kGeneralPreferences));
  if (!record || record[kAutosaveSwitchOffset] == 0) return kAutosaveOffPeriod;
  uint32_t minutes;
  std::memcpy(&minutes, record + kAutosaveMinutesOffset, 4);
  // A period beyond the timer's range would wrap: the longest period stands for it.
  const uint64_t period = uint64_t(minutes) * 60000;
  return period > kAutosaveOffPeriod ? kAutosaveOffPeriod : uint32_t(period);
}

void ArmAutosaveTimer() {
  UINT_PTR& timer = FrameworkGlobals().autosaveTimer;
  timer = SetTimer(nullptr, timer, AutosavePeriod(), AutosaveTimerProc);
}

void AutosaveTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (AutosaveOn()) {
    auto& autosave = FrameworkGlobals().services.autosaveAllFontWindows;
    if (!autosave) PendingService("AutosaveAllFontWindows", "the application shell (app/)");
    else autosave();
  }
  ArmAutosaveTimer();
}

void SetAutosaveAllFontWindows(std::function<void()> autosave) {
  FrameworkGlobals().services.autosaveAllFontWindows = std::move(autosave);
}

}  // namespace ui::framework
