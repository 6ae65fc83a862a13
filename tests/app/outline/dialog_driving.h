// A user's hands on the current headless dialog: reading an item's text, typing into a field
// (with or without the notice a keystroke gives the dialog) and clicking an item.
#pragma once

#include <string>
#include <vector>

#include "bytes/text_conversion.h"
#include "ui/framework/work/alerts.h"

#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/headless.h"

namespace dialog_driving {

inline std::string ItemText(int16_t item) {
  return ui::framework::GetWindowTextUTF8(ui::framework::DialogItemWindow(item));
}
inline void Type(int16_t item, const std::string& text) {
  ui::framework::SetWindowTextUTF8(ui::framework::DialogItemWindow(item), text);
}
// Typing that the dialog hears as it happens, as its live fields do.
inline void TypeHeard(int16_t item, const std::string& text) {
  Type(item, text);
  ui::framework::DialogItemHit(item);
}
inline void Click(int16_t item) {
  winapi::headless::Click(ui::framework::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

// The alerts shown while an AlertRecorder lives, each answered with OK at once.
inline std::vector<std::string>& RecordedAlerts() {
  static std::vector<std::string> shown;
  return shown;
}
class AlertRecorder {
 public:
  AlertRecorder() {
    RecordedAlerts().clear();
    ui::framework::SetTaskDialogEntry(&Record);
  }
  ~AlertRecorder() { ui::framework::SetTaskDialogEntry(nullptr); }
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;

 private:
  static HRESULT Record(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
    RecordedAlerts().push_back(c->pszMainInstruction != nullptr ? bytes::WideToUtf8(c->pszMainInstruction) : "");
    if (button != nullptr) *button = IDOK;
    return S_OK;
  }
};

}  // namespace dialog_driving
