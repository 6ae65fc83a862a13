/*
 * Gives dialog tests minimal controls and a scripted user to drive them. The controls keep their
 * check state or last selection in the extra bytes of their own windows, and report clicks and
 * typed characters to the parent as WM_COMMAND. A script installs one idle handler, and each call
 * of that handler runs one step; the steps built by Press and Type feed keys to the headless
 * layer, which turns them into input for the controls. The classes must be registered before a
 * window names them. The handler finds its script through a single file-level pointer, so one
 * script is active at a time.
 */
#include "dialog_test_support.h"

#include <cctype>

#include "winapi/headless.h"

namespace winapi_test {

namespace {

constexpr int kCheckSlot = 0;      // check state
// The plus 1 keeps 0 free to mean "nothing received": a selection of 0,0 would otherwise pack to 0
// as well.
constexpr int kSelectionSlot = 4;  // last EM_SETSEL, as from << 16 | to & 0xFFFF, plus 1

// Button kinds are numbers in the low style bits, not flags, so they are masked out before being
// compared.
DWORD TypeOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

void Notify(HWND control, WORD code) {
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

void Click(HWND button) {
  const DWORD type = TypeOf(button);
  if (type == BS_AUTOCHECKBOX) {
    SetWindowLongPtrW(button, kCheckSlot, GetWindowLongPtrW(button, kCheckSlot) ? 0 : 1);
  } else if (type == BS_AUTORADIOBUTTON) {
    // Checked, and the other radio buttons of its group cleared.
    const HWND dialog = GetParent(button);
    HWND other = GetNextDlgGroupItem(dialog, button, FALSE);
    // The group walk is circular and ends on coming back to the clicked button.
    while (other != nullptr && other != button) {
      if (TypeOf(other) == BS_AUTORADIOBUTTON) SetWindowLongPtrW(other, kCheckSlot, 0);
      other = GetNextDlgGroupItem(dialog, other, FALSE);
    }
    SetWindowLongPtrW(button, kCheckSlot, 1);
  }
  // Sent after the state change, so a parent that asks for BM_GETCHECK in its handler reads the
  // new state.
  Notify(button, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      switch (TypeOf(hwnd)) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case BM_GETCHECK: return GetWindowLongPtrW(hwnd, kCheckSlot);
    case BM_SETCHECK: SetWindowLongPtrW(hwnd, kCheckSlot, static_cast<LONG_PTR>(wParam)); return 0;
    case BM_SETSTYLE: {
      const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      // Swaps the kind alone; visibility, tab stop and the other style bits stay.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      return 0;
    }
    case BM_CLICK: Click(hwnd); return 0;
    case WM_CHAR:
      if (wParam == u' ') Click(hwnd);
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case EM_SETSEL:
      SetWindowLongPtrW(hwnd, kSelectionSlot,
                        1 + static_cast<LONG_PTR>(((wParam & 0xFFFF) << 16) | (static_cast<ULONG_PTR>(lParam) & 0xFFFF)));
      return 0;
    case WM_CHAR: {
      std::u16string text(static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
      text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
      // Typing over a whole selection replaces it.
      if (GetWindowLongPtrW(hwnd, kSelectionSlot) == 1 + 0xFFFF) text.clear();
      // Selecting all with 0,-1 packs to 0xFFFF and is the one selection typing replaces; after
      // another one the character is appended. The slot is then cleared, so LastSelection gives ""
      // after typing.
      SetWindowLongPtrW(hwnd, kSelectionSlot, 0);
      text += static_cast<char16_t>(wParam);
      SetWindowTextW(hwnd, text.c_str());
      Notify(hwnd, 0x0300);  // EN_CHANGE
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Register(const char16_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 8;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

InputScript* current = nullptr;

}  // namespace

void RegisterTestControls() {
  Register(u"TestButton", ButtonProc);
  Register(u"TestEdit", EditProc);
  Register(u"TestLabel", LabelProc);
}

std::string LastSelection(HWND edit) {
  const LONG_PTR v = GetWindowLongPtrW(edit, kSelectionSlot);
  if (v == 0) return "";
  const auto packed = static_cast<ULONG_PTR>(v - 1);
  // The SHORT casts bring back negative ends: 0xFFFF reads as -1, so selecting all gives "0,-1".
  return std::to_string(static_cast<SHORT>(packed >> 16)) + "," + std::to_string(static_cast<SHORT>(packed & 0xFFFF));
}

std::string TextOf(HWND hwnd) {
  char text[256] = {};
  SendMessageA(hwnd, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  return text;
}

InputScript::InputScript(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
  current = this;
  winapi::headless::SetIdleHandler([] {
    if (current == nullptr || current->next_ >= current->steps_.size()) return false;
    // The index moves on before the step runs. A step that opens a nested modal loop re-enters
    // this handler, which must take the next step and not the same one again.
    current->steps_[current->next_++]();
    return true;
  });
}

InputScript::~InputScript() {
  current = nullptr;
  winapi::headless::SetIdleHandler(nullptr);
}

std::function<void()> Press(int virtualKey, std::vector<int> modifiers) {
  return [virtualKey, modifiers] {
    for (int m : modifiers) winapi::headless::KeyDown(m);
    winapi::headless::PressKey(virtualKey);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) winapi::headless::KeyUp(*it);
  };
}

std::function<void()> Type(const std::string& text) {
  return [text] {
    for (char c : text) {
      const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
      // Letters and digits have their uppercase ASCII codes as virtual keys, so 'a' and 'A' press
      // the same key and differ by Shift.
      const int key = c == ' ' ? VK_SPACE : std::toupper(static_cast<unsigned char>(c));
      if (upper) winapi::headless::KeyDown(VK_SHIFT);
      winapi::headless::PressKey(key);
      if (upper) winapi::headless::KeyUp(VK_SHIFT);
    }
  };
}

}  // namespace winapi_test
