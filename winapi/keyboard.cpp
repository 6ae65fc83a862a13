// Characters from key presses (TranslateMessage) and accelerator tables.
#include <algorithm>
#include <vector>

#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/menu.h"

using namespace winapi::detail;

namespace {

struct KeyChars {
  int vk;
  char16_t plain;
  char16_t shifted;
};
constexpr KeyChars kLayout[] = {
#define KEY(vk, plain, shifted) {vk, plain, shifted},
#include "winapi/keyboard_layout.def"
#undef KEY
};

bool Down(const ThreadQueue& q, int vk) { return (q.keyState[vk] & 0x80) != 0; }

struct Modifiers {
  bool shift = false, ctrl = false, alt = false, caps = false;
};

// The character a key gives with those modifiers held, or 0.
char16_t CharacterOfKey(int vk, Modifiers held) {
  if (held.ctrl && held.alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    if (held.ctrl) return static_cast<char16_t>(vk - 'A' + 1);
    const bool upper = held.shift != held.caps;
    return static_cast<char16_t>(upper ? vk : vk - 'A' + 'a');
  }
  if (held.ctrl) {
    switch (vk) {
      case VK_OEM_4: return 0x1B;
      case VK_OEM_5: return 0x1C;
      case VK_OEM_6: return 0x1D;
      case VK_BACK: return 0x7F;
      case VK_RETURN: return 0x0A;
      default: return 0;
    }
  }
  for (const auto& k : kLayout) {
    if (k.vk == vk) return held.shift ? k.shifted : k.plain;
  }
  return 0;
}

// The character a key gives with the thread's key state, or 0.
char16_t CharacterFor(const ThreadQueue& q, int vk) {
  return CharacterOfKey(vk, {Down(q, VK_SHIFT), Down(q, VK_CONTROL), Down(q, VK_MENU), (q.keyState[VK_CAPITAL] & 0x01) != 0});
}

bool IsKeypadKey(int vk) { return vk >= 0x60 && vk <= 0x6F; }

// The keys in the order a character is looked for, in two groups: the main block (its keys
// other than the letters first, so that Ctrl+Enter types a line feed before Ctrl+J does), then
// the numeric keypad, whose characters the main block also types.
std::vector<std::vector<int>> KeysInSearchOrder() {
  std::vector<int> main, keypad;
  for (const auto& k : kLayout) (IsKeypadKey(k.vk) ? keypad : main).push_back(k.vk);
  for (int vk = 'A'; vk <= 'Z'; ++vk) main.push_back(vk);
  return {main, keypad};
}

struct AcceleratorTable : Object {
  std::vector<ACCEL> entries;
};

// Where a command sits in a window's menu: the popups that lead to it (each with its place
// in the one above) and the item's position in the last menu of the path.
struct MenuPath {
  std::vector<std::pair<HMENU, int>> popups;
  HMENU menu = nullptr;
  int position = -1;
};

// Looks for the command in `menu` and its popups, depth first; the depth is bounded because a
// menu may hold itself as a popup.
bool FindCommand(HMENU menu, UINT command, MenuPath& path, int depth = 0) {
  if (menu == nullptr || depth > 16) return false;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU popup = GetSubMenu(menu, i)) {
      path.popups.emplace_back(popup, i);
      if (FindCommand(popup, command, path, depth + 1)) return true;
      path.popups.pop_back();
    } else if (GetMenuItemID(menu, i) == command) {
      path.menu = menu;
      path.position = i;
      return true;
    }
  }
  return false;
}

// Whether an accelerator's command may go to the window. A command that is an item of the
// window's menu is checked as a user choosing it would find it: the window first hears
// WM_INITMENU and WM_INITMENUPOPUP for the menus on the way (so that it can bring their items
// up to date), and then a grayed or disabled item, or a minimised window, sends nothing. A
// disabled window takes no commands at all.
bool CommandAvailable(HWND hwnd, UINT command) {
  if (!IsWindowEnabled(hwnd)) return false;
  const HMENU bar = GetMenu(hwnd);
  MenuPath path;
  if (!FindCommand(bar, command, path)) return true;
  if (IsIconic(hwnd)) return false;
  Send(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  for (const auto& [popup, place] : path.popups) {
    if (!IsWindow(hwnd) || !IsMenu(popup)) return false;
    Send(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(place, FALSE));
  }
  if (!IsWindow(hwnd) || !IsMenu(path.menu)) return false;
  // The state as the window left it after bringing the menus up to date.
  const UINT state = GetMenuState(path.menu, static_cast<UINT>(path.position), MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

SHORT VkKeyScanW(WCHAR character) {
  if (character == 0) return -1;
  static const std::vector<std::vector<int>> groups = KeysInSearchOrder();
  // Shift states in the order they are tried, with their bits in the answer's high byte.
  static constexpr std::pair<Modifiers, int> kStates[] = {
      {{}, 0}, {{.shift = true}, 0x100}, {{.ctrl = true}, 0x200}, {{.shift = true, .ctrl = true}, 0x300}};
  for (const std::vector<int>& keys : groups) {
    for (const auto& [held, bits] : kStates) {
      for (const int vk : keys) {
        if (CharacterOfKey(vk, held) == character) return static_cast<SHORT>(bits | vk);
      }
    }
  }
  return -1;
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
  if (mapType != MAPVK_VK_TO_CHAR || code > 0xFF) return 0;
  const int vk = static_cast<int>(code);
  if (vk >= 'A' && vk <= 'Z') return code;
  return CharacterOfKey(vk, {});
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) ? TRUE : FALSE;
  }
  auto& q = CurrentQueue();
  const char16_t c = CharacterFor(q, static_cast<int>(msg->wParam & 0xFF));
  if (c == 0) return TRUE;
  const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  // The character comes next, before anything queued after the key.
  q.posted.push_front(MSG{msg->hwnd, message, c, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

namespace winapi::detail {

HACCEL MakeAcceleratorTable(const ACCEL* entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto table = std::make_shared<AcceleratorTable>();
  table->entries.assign(entries, entries + count);
  return MakeHandle<HACCEL>(AddObject(Kind::Accelerator, table));
}

}  // namespace winapi::detail

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!FindObject<AcceleratorTable>(table, Kind::Accelerator)) return FALSE;
  RemoveObject(table);
  return TRUE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg) {
  auto t = FindObject<AcceleratorTable>(table, Kind::Accelerator);
  if (!t || msg == nullptr || !IsWindow(hwnd)) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  auto& q = CurrentQueue();
  const bool shift = Down(q, VK_SHIFT);
  const bool ctrl = Down(q, VK_CONTROL);
  const bool alt = Down(q, VK_MENU);
  for (const ACCEL& a : t->entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!keyDown || a.key != (msg->wParam & 0xFFFF)) continue;
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
          ((a.fVirt & FALT) != 0) != alt) {
        continue;
      }
    } else {
      if (!character || a.key != (msg->wParam & 0xFFFF)) continue;
      if (((a.fVirt & FALT) != 0) != alt) continue;
    }
    // An accelerator reports as a command from no control, with 1 in the high word. A key
    // that matches is taken even when its command may not be sent.
    if (CommandAvailable(hwnd, a.cmd)) Send(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
