// The autosave timer: every few minutes (the general preferences' autosave interval) the
// document of every open font window is autosaved; with autosave off the timer is armed
// for the longest period there is.
#pragma once

#include <cstdint>
#include <functional>

#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr uint32_t kAutosaveOffPeriod = 0x7FFFFFFF;

// The period the preferences ask for, in milliseconds.
uint32_t AutosavePeriod();
// Arms (or re-arms) the one autosave timer with the current preferences.
void ArmAutosaveTimer();
// The timer's procedure: autosaves when autosave is on, then arms the timer again.
void AutosaveTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

// Installed by the application shell: autosaves every open font window's document.
void SetAutosaveAllFontWindows(std::function<void()> autosave);

}  // namespace ui::framework
