// The headless window framework for a dialog test (preferences answering 0, dialog positions
// kept), and a user's hands on the current dialog: reading an item's text, typing into a field
// (with or without the notice a keystroke gives the dialog) and clicking an item.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bytes/text_conversion.h"
#include "runtime/core/preferences.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/work/alerts.h"

#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/headless.h"

namespace dialog_driving {

class HeadlessDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::framework::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    ui::framework::ResetFrameworkState();
    ui::framework::InitFrameworkState();
    PreferenceStore store;
    store.get = [](int) -> intptr_t { return 0; };
    store.get_ptr = [](int number) -> void* {
      return number == ui::framework::kPrefWindowPositions ? positions_ : nullptr;
    };
    store.get_short47 = [] { return int16_t{0}; };
    SetPreferenceStore(store);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    ui::framework::ResetDialogManager();
    ui::framework::ResetFrameworkState();
    winapi::headless::Reset();
    SetPreferenceStore({});
  }

 private:
  static inline int16_t positions_[ui::framework::kRememberedPositions * 3] = {};
};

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

// The alerts shown while an AlertRecorder lives, each answered at once with the button it was
// given (OK unless told).
inline std::vector<std::string>& RecordedAlerts() {
  static std::vector<std::string> shown;
  return shown;
}
class AlertRecorder {
 public:
  explicit AlertRecorder(int answer = IDOK) {
    RecordedAlerts().clear();
    Answer() = answer;
    ui::framework::SetTaskDialogEntry(&Record);
  }
  ~AlertRecorder() { ui::framework::SetTaskDialogEntry(nullptr); }
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;

 private:
  static int& Answer() {
    static int answer = IDOK;
    return answer;
  }
  static HRESULT Record(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
    RecordedAlerts().push_back(c->pszMainInstruction != nullptr ? bytes::WideToUtf8(c->pszMainInstruction) : "");
    if (button != nullptr) *button = Answer();
    return S_OK;
  }
};

}  // namespace dialog_driving
