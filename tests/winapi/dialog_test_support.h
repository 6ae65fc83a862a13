// Pieces of the dialog tests: small stand-in controls that answer what the dialog manager asks
// of a control (WM_GETDLGCODE, check states, button styles, typed characters), and scripted
// input that a modal loop takes one step at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winapi/windows.h"

namespace winapi_test {

// Registers "TestButton" (push, default, check, radio and group-box kinds by style), "TestEdit"
// (keeps typed characters, wants characters and arrows, reports EM_SETSEL calls) and
// "TestLabel" (a static label).
void RegisterTestControls();

// The last EM_SETSEL a test edit received, as "from,to" ("" when none).
std::string LastSelection(HWND edit);

// The text of a window.
std::string TextOf(HWND hwnd);

// Steps run one at a time whenever a modal loop's queue runs dry; once they are used up the
// loop ends the dialog as a user would. Installs itself as the headless idle handler.
class InputScript {
 public:
  explicit InputScript(std::vector<std::function<void()>> steps);
  ~InputScript();
  std::size_t done() const { return next_; }

 private:
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

// Input steps: a key pressed with optional modifiers, and typed text (letters, digits, space).
std::function<void()> Press(int virtualKey, std::vector<int> modifiers = {});
std::function<void()> Type(const std::string& text);

}  // namespace winapi_test
