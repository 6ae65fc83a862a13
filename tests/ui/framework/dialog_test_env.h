// The fixture of the dialog manager's tests: a framework test whose alerts are recorded
// instead of shown, with dialogs run modally and driven by a script of steps that run one at a
// time whenever the dialog's loop runs out of messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework_test_env.h"
#include "ui/framework/dialogs/dialog_manager.h"

namespace ui::framework::testing {

// The tests' dialog resources (resources/dialogs.qres).
inline constexpr int16_t kEveryItemDialog = 4200;   // a control of every item kind
inline constexpr int16_t kThreeNumbersDialog = 4220;
inline constexpr int16_t kCombosDialog = 4230;
inline constexpr int16_t kTabPages[] = {4202, 4203};

class DialogTest : public FrameworkTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Preference 11: dialogs reopen where they were left.
void SetRestoreDialogPositions(bool on);

using Steps = std::vector<std::function<void()>>;
// Runs the dialog resource with the steps; once they are used up the dialog is cancelled.
int16_t RunScripted(int32_t resource, Steps steps, ValidateProc validate = nullptr);

// The texts of the alerts shown so far (main instruction and content, joined by " / ").
std::vector<std::string>& ShownAlerts();

std::string WindowText(HWND window);
// The control of an item of the running dialog.
HWND Control(int16_t item);
// A click in the middle of a control, as the user makes it.
void ClickControl(HWND control);
// Characters typed into a control (WM_CHAR each), and a key pressed on it.
void TypeInto(HWND control, const std::string& text);
void PressOn(HWND control, int virtualKey);
// Sets a control's text as a paste would, without the dialog hearing of it.
void PasteText(HWND control, const std::string& text);

}  // namespace ui::framework::testing
