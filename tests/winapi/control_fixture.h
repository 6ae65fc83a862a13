// A fixture for the standard controls' tests: a dialog-like parent that records what its
// controls tell it, and is destroyed after each test so that the controls free their state.
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "winapi_test_support.h"

namespace winapi_test {

class ControlTest : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    dialog = Make("dialog", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  }
  // The reset between tests sends no messages; destroying the parent does.
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    WinapiTest::TearDown();
  }

  // The notification codes the dialog received from control `id` (WM_COMMAND), as the names
  // of `names` indexed by code; other codes as numbers.
  template <std::size_t N>
  std::vector<std::string> Notifications(int id, const char* const (&names)[N]) const {
    std::vector<std::string> out;
    for (const Seen& s : Recorder::Get().All()) {
      if (s.window != "dialog" || s.message != WM_COMMAND || LOWORD(s.wParam) != id) continue;
      const WORD code = HIWORD(s.wParam);
      out.push_back(code < N ? names[code] : std::to_string(code));
    }
    return out;
  }

  HWND dialog = nullptr;
};

}  // namespace winapi_test
