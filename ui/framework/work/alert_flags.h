// Alert flags: which buttons an alert offers (low 4 bits), its icon (0x00F0) and which button
// is the default (0x0F00), and how they map onto a task dialog and onto a message box.
#pragma once

#include <cstdint>

#include "winapi/task_dialog.h"

namespace ui::framework {

inline constexpr uint16_t kAlertButtonSetMask = 0x000F;
inline constexpr uint16_t kAlertIconMask = 0x00F0;
inline constexpr uint16_t kAlertDefaultMask = 0x0F00;

inline constexpr uint16_t kAlertOneButton = 0;
inline constexpr uint16_t kAlertOkCancel = 1;
inline constexpr uint16_t kAlertRetryCancel = 2;
inline constexpr uint16_t kAlertYesNo = 3;
inline constexpr uint16_t kAlertYesNoCancel = 4;
inline constexpr uint16_t kAlertAbortRetryIgnore = 5;  // message boxes only

inline constexpr uint16_t kAlertInformationIcon = 0x10;
inline constexpr uint16_t kAlertWarningIcon = 0x20;
inline constexpr uint16_t kAlertErrorIcon = 0x30;

inline constexpr uint16_t kAlertSecondDefault = 0x100;

// The task dialog's common buttons for the flags' button set (Close instead of OK for a lone
// button with a warning or error icon; none for sets 5 and above); `icon` receives the
// TD_*_ICON value or null, `defaultIndex` the custom button index the default bits name
// (0 or 1).
DWORD AlertButtonsForFlags(uint16_t flags, LPCWSTR* icon, int* defaultIndex);
// The MB_ style of the flags: buttons, icon and default button.
UINT MessageBoxStyleForFlags(uint16_t flags);

}  // namespace ui::framework
