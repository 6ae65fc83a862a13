// Random key and click scripts over the dialog of every item kind: each input byte picks an
// action (a key, a typed character, a click on a control, a pause, focus, OK or Cancel) and
// the bytes after it its details. The dialog must survive every script and end when the
// script does, with nothing left behind.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "dialog_every_kind.h"
#include "runtime/collections/collections.h"
#include "runtime/core/preferences.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/work/alerts.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace {

using namespace ui::framework;

constexpr int16_t kEveryItemDialog = 4200;
constexpr std::size_t kMaxActions = 400;

const int16_t kControls[] = {1,  2,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                             26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 42};
const int kKeys[] = {VK_TAB, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_BACK,
                     VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_F4, 'A', 'H', '1', '5'};
const char kTyped[] = "0123456789.-,xXaAbBhHtT %|\b\r";

int16_t g_positions[kRememberedPositions * 3];

HRESULT SilentTaskDialog(const TASKDIALOGCONFIG*, int* button, int*, BOOL*) {
  if (button != nullptr) *button = IDOK;
  return S_OK;
}

class Script {
 public:
  Script(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Step() {
    if (at_ >= size_ || actions_++ >= kMaxActions) return false;
    const uint8_t action = Next();
    switch (action % 8) {
      case 0: winapi::headless::PressKey(kKeys[Next() % std::size(kKeys)]); break;
      case 1:
        if (const HWND focus = GetFocus()) SendMessageW(focus, WM_CHAR, static_cast<WPARAM>(kTyped[Next() % (sizeof kTyped - 1)]), 1);
        break;
      case 2: ClickOn(Control(), false); break;
      case 3: winapi::headless::AdvanceClock(Next() * 10u); break;
      case 4:
        if (const HWND control = Control()) SetFocus(control);
        break;
      case 5: ClickOn(DialogItemWindow(action & 0x10 ? 1 : 2), false); break;
      case 6: ClickOn(Control(), true); break;
      default:
        if (const HWND focus = GetFocus()) SendMessageW(focus, WM_KEYDOWN, kKeys[Next() % std::size(kKeys)], 1);
        break;
    }
    winapi::headless::RunUntilIdle();
    return true;
  }

 private:
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  HWND Control() { return DialogItemWindow(kControls[Next() % std::size(kControls)]); }
  void ClickOn(HWND control, bool right) {
    if (control == nullptr || !IsWindowVisible(control)) return;
    RECT r;
    GetClientRect(control, &r);
    const int x = r.right > 0 ? Next() % r.right : 0;
    const int y = r.bottom > 0 ? Next() % r.bottom : 0;
    winapi::headless::Click(control, x, y, right ? winapi::headless::Button::Right : winapi::headless::Button::Left);
  }

  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::size_t actions_ = 0;
};

void SetUpProcess() {
  RegisterCollectionClasses();
  RegisterFrameworkClasses();
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// The window layer tells the leak checker about fontconfig's own once-per-process loss only
// where the compiler announces the sanitizer that way (gcc); clang builds get it here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = (SetUpProcess(), true);
  (void)ready;
  winapi::headless::UseHeadless();
  ResetFrameworkState();
  InitFrameworkState();
  RegisterLinkControlClass();
  SetTaskDialogEntry(&SilentTaskDialog);
  PreferenceStore store;
  store.get = [](int) -> intptr_t { return 0; };
  store.get_ptr = [](int number) -> void* { return number == kPrefWindowPositions ? g_positions : nullptr; };
  store.get_short47 = [] { return int16_t{0}; };
  SetPreferenceStore(store);

  Script script(data, size);
  winapi::headless::SetIdleHandler([&script] { return script.Step(); });
  BeginDialog(1, 2, 0, 0);
  ui::framework::testing::DefineEveryKind();
  const int16_t result = RunModalDialog(kEveryItemDialog, nullptr);
  // The dialog ended: accepted, cancelled, or ended by a failure.
  if (result != 1 && result != 2) __builtin_trap();
  if (CurrentDialogRecord() == nullptr || CurrentDialogRecord()->ready != 0) __builtin_trap();
  TearDownDialog();
  if (DialogIsOpen()) __builtin_trap();

  winapi::headless::SetIdleHandler({});
  ResetFrameworkState();
  SetPreferenceStore({});
  winapi::headless::Reset();
  return 0;
}
