// Keyboard navigation in dialogs: Tab and Shift+Tab over the tab stops, arrows within a group
// (radio buttons are checked as the focus reaches them), Enter for the default button, Escape
// for Cancel, and mnemonics. Controls say what keys they keep for themselves with
// WM_GETDLGCODE. Child windows with WS_EX_CONTROLPARENT (pages and panes inside a dialog) are
// looked into: their controls take part as if they were the dialog's own.
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "winapi/controls/button.h"
#include "winapi/controls/static.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace {

constexpr int kMaxNesting = 8;
constexpr LRESULT kPushButtonCodes = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
constexpr LRESULT kHasMnemonic = DLGC_STATIC | DLGC_BUTTON | kPushButtonCodes | DLGC_RADIOBUTTON;

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// Shown and enabled by its own style: a dialog still hidden while it is set up has tab stops.
bool IsUsableItem(HWND hwnd) {
  return (StyleOf(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

LRESULT DialogCode(HWND hwnd, WPARAM key = 0, const MSG* msg = nullptr) {
  return SendMessageW(hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg));
}

// The dialog's controls in z-order (which is template order), pages and panes opened up.
void Collect(HWND parent, std::vector<HWND>& out, int depth) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(child, GWL_EXSTYLE));
    if ((exStyle & WS_EX_CONTROLPARENT) && IsUsableItem(child) && depth < kMaxNesting) {
      Collect(child, out, depth + 1);
    } else {
      out.push_back(child);
    }
  }
}

std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> out;
  Collect(dialog, out, 0);
  return out;
}

// The index of the control that is or holds `hwnd` (a combo box's edit stands for its combo
// box), or -1.
int Locate(const std::vector<HWND>& controls, HWND hwnd) {
  for (HWND h = hwnd; h != nullptr && (StyleOf(h) & WS_CHILD); h = GetParent(h)) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i] == h) return static_cast<int>(i);
    }
  }
  return -1;
}

// Steps cyclically from `from` in [first, end) and answers the first index `accept` takes, or -1.
template <class Accept>
int Cycle(int from, int first, int end, bool backward, Accept accept) {
  const int n = end - first;
  if (n <= 0) return -1;
  if (from < first || from >= end) from = backward ? first : end - 1;
  for (int k = 1; k <= n; ++k) {
    const int offset = ((from - first) + (backward ? -k : k)) % n;
    const int i = first + (offset + n) % n;
    if (accept(i)) return i;
  }
  return -1;
}

// The group of the control at `at`: from a control with WS_GROUP up to the next one, as
// [first, end).
std::pair<int, int> GroupAround(const std::vector<HWND>& controls, int at) {
  int first = at;
  while (first > 0 && !(StyleOf(controls[static_cast<std::size_t>(first)]) & WS_GROUP)) --first;
  int end = at + 1;
  while (end < static_cast<int>(controls.size()) && !(StyleOf(controls[static_cast<std::size_t>(end)]) & WS_GROUP)) {
    ++end;
  }
  return {first, end};
}

// Where Tab lands for the tab stop at `i`: in a group of radio buttons, the checked one.
HWND TabTarget(const std::vector<HWND>& controls, int i) {
  const HWND stop = controls[static_cast<std::size_t>(i)];
  if (!(DialogCode(stop) & DLGC_RADIOBUTTON) || SendMessageW(stop, BM_GETCHECK, 0, 0) == BST_CHECKED) return stop;
  const auto [first, end] = GroupAround(controls, i);
  for (int k = first; k < end; ++k) {
    const HWND c = controls[static_cast<std::size_t>(k)];
    if (IsUsableItem(c) && (DialogCode(c) & DLGC_RADIOBUTTON) &&
        SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
      return c;
  }
  return stop;
}

// The character after a single '&' in a control's text, upper-cased; 0 when there is none.
char16_t MnemonicOf(HWND control) {
  const auto length = static_cast<int>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return 0;
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return static_cast<char16_t>(std::towupper(text[i + 1]));
    ++i;
  }
  return 0;
}

// A mnemonic typed in the dialog: a button is clicked (check boxes and radio buttons take the
// focus too); a label gives the focus to the control after it.
bool RunMnemonic(HWND dialog, HWND from, WPARAM character) {
  const auto wanted = static_cast<char16_t>(std::towupper(static_cast<wint_t>(character)));
  if (wanted == 0 || wanted == u' ') return false;
  const std::vector<HWND> controls = Controls(dialog);
  const int n = static_cast<int>(controls.size());
  const int found = Cycle(Locate(controls, from), 0, n, false, [&](int i) {
    const HWND c = controls[static_cast<std::size_t>(i)];
    if (!IsUsableItem(c)) return false;
    const LRESULT code = DialogCode(c);
    if (!(code & kHasMnemonic) || ((code & DLGC_STATIC) && (StyleOf(c) & SS_NOPREFIX))) return false;
    return MnemonicOf(c) == wanted;
  });
  if (found < 0) return false;
  const HWND control = controls[static_cast<std::size_t>(found)];
  const LRESULT code = DialogCode(control);
  if (code & DLGC_STATIC) {
    const int next = Cycle(found, 0, n, false, [&](int i) {
      const HWND c = controls[static_cast<std::size_t>(i)];
      return IsUsableItem(c) && !(DialogCode(c) & DLGC_STATIC);
    });
    if (next >= 0) FocusDialogControl(dialog, controls[static_cast<std::size_t>(next)]);
    return true;
  }
  if (!(code & kPushButtonCodes)) FocusDialogControl(dialog, control);
  SendMessageW(control, BM_CLICK, 0, 0);
  return true;
}

// Enter: the focused push button, else the default button, else IDOK. A disabled default
// button takes nothing.
void PressDefault(HWND dialog, HWND focus, LRESULT focusCode) {
  HWND button = nullptr;
  int id = IDOK;
  if (focus != nullptr && (focusCode & kPushButtonCodes)) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<ULONG_PTR>(def)) == DC_HASDEFID) id = LOWORD(static_cast<ULONG_PTR>(def));
    button = GetDlgItem(dialog, id);
  }
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND dialog) {
  const HWND button = GetDlgItem(dialog, IDCANCEL);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void MoveInGroup(HWND dialog, HWND focus, bool backward) {
  const HWND next = GetNextDlgGroupItem(dialog, focus, backward ? TRUE : FALSE);
  if (next == nullptr || next == focus) return;
  FocusDialogControl(dialog, next);
  if (DialogCode(next) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
}

// A key the dialog takes for itself; false when the control keeps it.
bool HandleKey(HWND dialog, MSG* msg) {
  const LRESULT code = DialogCode(msg->hwnd, msg->wParam, msg);
  if (code & DLGC_WANTMESSAGE) return false;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveInGroup(dialog, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      return true;
    case VK_RETURN: PressDefault(dialog, msg->hwnd == dialog ? nullptr : msg->hwnd, code); return true;
    case VK_ESCAPE: PressCancel(dialog); return true;
    default: return false;
  }
}

bool HandleChar(HWND dialog, MSG* msg) {
  const LRESULT code = DialogCode(msg->hwnd, msg->wParam, msg);
  if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) return false;
  if (msg->wParam == u'\t') return !(code & DLGC_WANTTAB);
  // Enter and Escape were taken as keys already.
  if (msg->wParam == u'\r' || msg->wParam == 0x1B) return true;
  return RunMnemonic(dialog, msg->hwnd, msg->wParam);
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  const std::vector<HWND> controls = Controls(dialog);
  const int at = Locate(controls, control);
  const HWND from = at >= 0 ? controls[static_cast<std::size_t>(at)] : nullptr;
  const int found = Cycle(at, 0, static_cast<int>(controls.size()), previous != FALSE, [&](int i) {
    return IsUsableItem(controls[static_cast<std::size_t>(i)]) &&
           (StyleOf(controls[static_cast<std::size_t>(i)]) & WS_TABSTOP) &&
           TabTarget(controls, i) != from;
  });
  return found >= 0 ? TabTarget(controls, found) : control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  const std::vector<HWND> controls = Controls(dialog);
  const int at = Locate(controls, control);
  if (at < 0) return GetNextDlgTabItem(dialog, nullptr, previous);
  const auto [first, end] = GroupAround(controls, at);
  const int found = Cycle(at, first, end, previous != FALSE, [&](int i) {
    return IsUsableItem(controls[static_cast<std::size_t>(i)]);
  });
  return found >= 0 ? controls[static_cast<std::size_t>(found)] : control;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (msg == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsDescendant(dialog, msg->hwnd)) return FALSE;
  bool handled = false;
  switch (msg->message) {
    case WM_KEYDOWN: handled = HandleKey(dialog, msg); break;
    case WM_CHAR: handled = HandleChar(dialog, msg); break;
    case WM_SYSCHAR: handled = RunMnemonic(dialog, msg->hwnd, msg->wParam); break;
    default: break;
  }
  if (!handled) {
    TranslateMessage(msg);
    DispatchMessageW(msg);
  }
  return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) { return IsDialogMessageW(dialog, msg); }
