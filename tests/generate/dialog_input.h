// Input to the generation dialogs as a user gives it, for headless tests: a popup's entry or
// a check box chosen on its control and then hit, a click, a field typed, and what a control
// shows.
#pragma once

#include <string>

#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace generate::testing {

inline void Choose(int16_t item, int32_t value) {
  namespace fw = ui::framework;
  const HWND control = fw::DialogItemWindow(item);
  if (fw::DialogItemKind(item) == fw::kItemPopup) {
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value - 1), 0);
  } else {
    fw::SetDialogItemValue(item, value);
  }
  fw::DialogItemHit(item);
}
inline void Click(int16_t item) {
  winapi::headless::Click(ui::framework::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}
inline void TypeField(int16_t item, const std::string& text) {
  ui::framework::SetDialogItemText(item, text);
  ui::framework::DialogItemHit(item);
}
inline bool Enabled(int16_t item) { return IsWindowEnabled(ui::framework::DialogItemWindow(item)) != 0; }
inline bool Visible(int16_t item) { return IsWindowVisible(ui::framework::DialogItemWindow(item)) != 0; }
inline std::string Text(int16_t item) {
  char buffer[1024] = {};
  ui::framework::GetDialogItemTextValidated(item, buffer, sizeof buffer);
  return buffer;
}

}  // namespace generate::testing
