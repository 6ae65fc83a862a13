// Characters from key presses (TranslateMessage) and accelerator tables.
#include <algorithm>
#include <vector>

#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"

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

// The character a key gives with the thread's key state, or 0.
char16_t CharacterFor(const ThreadQueue& q, int vk) {
  const bool shift = Down(q, VK_SHIFT);
  const bool ctrl = Down(q, VK_CONTROL);
  const bool alt = Down(q, VK_MENU);
  if (ctrl && alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
    const bool upper = shift != ((q.keyState[VK_CAPITAL] & 0x01) != 0);
    return static_cast<char16_t>(upper ? vk : vk - 'A' + 'a');
  }
  if (ctrl) {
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
    if (k.vk == vk) return shift ? k.shifted : k.plain;
  }
  return 0;
}

struct AcceleratorTable : Object {
  std::vector<ACCEL> entries;
};

}  // namespace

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
    // An accelerator reports as a command from no control, with 1 in the high word.
    Send(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
