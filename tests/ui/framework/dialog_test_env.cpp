/*
 * Keeps dialog tests free of real alerts and stored preferences, and drives modal dialogs from a
 * script. Set-up installs a task dialog entry that records each alert and answers OK, and a
 * preference store that reads this file's globals. RunScripted then runs the modal loop while an
 * idle handler feeds it one step at a time. Tear-down removes the handler and resets the dialog
 * manager before the base fixture goes.
 */
#include "dialog_test_env.h"

#include <algorithm>
#include <iterator>

#include "bytes/text_conversion.h"
#include "runtime/core/preferences.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/work/alerts.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {

namespace {

std::string Narrow(const char16_t* text) { return text == nullptr ? std::string() : bytes::WideToUtf8(text); }

HRESULT RecordingTaskDialog(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
  ShownAlerts().push_back(Narrow(c->pszMainInstruction) + " / " + Narrow(c->pszContent));
  if (button != nullptr) *button = IDOK;
  return S_OK;
}

// The remembered dialog positions (preference record 2) and the switch that reuses them.
int16_t g_positions[kRememberedPositions * 3];
intptr_t g_restorePositions = 0;

}  // namespace

void SetRestoreDialogPositions(bool on) { g_restorePositions = on ? 1 : 0; }

std::vector<std::string>& ShownAlerts() {
  static std::vector<std::string> shown;
  return shown;
}

void DialogTest::SetUp() {
  FrameworkTest::SetUp();
  RegisterLinkControlClass();
  ShownAlerts().clear();
  SetTaskDialogEntry(&RecordingTaskDialog);
  std::fill(std::begin(g_positions), std::end(g_positions), 0);
  g_restorePositions = 0;
  PreferenceStore store;
  // The getters read the globals at each call, so a test can flip the switch after set-up and the
  // next lookup sees it.
  store.get = [](int number) -> intptr_t { return number == kPrefRestorePositions ? g_restorePositions : 0; };
  store.get_ptr = [](int number) -> void* { return number == kPrefWindowPositions ? g_positions : nullptr; };
  store.get_short47 = [] { return int16_t{0}; };
  SetPreferenceStore(store);
}

void DialogTest::TearDown() {
  winapi::headless::SetIdleHandler({});
  ResetDialogManager();
  FrameworkTest::TearDown();
}

int16_t RunScripted(int32_t resource, Steps steps, ValidateProc validate) {
  std::size_t next = 0;
  // The handler refers to the local step list and counter, so it must be removed before this
  // function returns. The counter moves on before the step runs, so a step that pumps messages
  // itself cannot start again.
  winapi::headless::SetIdleHandler([&]() {
    if (next >= steps.size()) return false;
    steps[next++]();
    return true;
  });
  const int16_t result = RunModalDialog(resource, validate);
  winapi::headless::SetIdleHandler({});
  return result;
}

std::string WindowText(HWND window) { return GetWindowTextUTF8(window); }

HWND Control(int16_t item) { return DialogItemWindow(item); }

void ClickControl(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  winapi::headless::Click(control, r.right / 2, r.bottom / 2);
  winapi::headless::RunUntilIdle();
}

void TypeInto(HWND control, const std::string& text) {
  for (char16_t c : bytes::Utf8ToWide(text)) SendMessageW(control, WM_CHAR, c, 1);
}

void PressOn(HWND control, int virtualKey) { SendMessageW(control, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1); }

void PasteText(HWND control, const std::string& text) {
  // Commands are suppressed only while the text is set, so a bad value stays unnoticed until the
  // dialog validates it.
  SetDialogSuppressCommands(true);
  SetWindowTextUTF8(control, text);
  SetDialogSuppressCommands(false);
}

}  // namespace ui::framework::testing
