// Using menus: the menu bar by keyboard (Alt, F10, Alt+letter, arrows, mnemonics, Enter,
// Escape) and by mouse, and popup menus with TrackPopupMenu. The loop takes the thread's input
// while a menu is open; a chosen item is posted to the owner as WM_COMMAND, WM_MENUCOMMAND
// (menus with MNS_NOTIFYBYPOS) or WM_SYSCOMMAND (the system menu) once the menu has closed.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

#include "winapi/backend/backend.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"

using namespace winapi::detail;

namespace {

constexpr int kBarPadding = 6;  // pixels left and right of a bar item's text

struct Level {
  HMENU menu;
  int selected;
};

// The mnemonic of an item's text: the character after a single '&'.
char16_t Mnemonic(const std::u16string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return static_cast<char16_t>(std::towupper(text[i + 1]));
  }
  return 0;
}

std::u16string ItemText(HMENU menu, int position) {
  char16_t text[256];
  const int n = GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return std::u16string(text, static_cast<std::size_t>(std::max(n, 0)));
}

bool Selectable(HMENU menu, int position) {
  const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && !(state & MF_SEPARATOR);
}

bool Enabled(HMENU menu, int position) {
  return !(GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
}

int Step(HMENU menu, int from, int direction) {
  const int n = GetMenuItemCount(menu);
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + direction * k) % n + n) % n;
    if (Selectable(menu, i)) return i;
  }
  return -1;
}

class Tracker {
 public:
  Tracker(HWND owner, HMENU root, bool bar, UINT flags) : owner_(owner), root_(root), bar_(bar), flags_(flags) {}

  // Runs until an item is chosen or the menu is dismissed; the chosen command or 0.
  UINT Run(int openIndex, bool selectFirst) {
    Notify(WM_INITMENU, reinterpret_cast<WPARAM>(root_), 0);
    stack_.push_back(Level{root_, -1});
    if (bar_) {
      stack_[0].selected = openIndex >= 0 ? openIndex : Step(root_, -1, 1);
      if (openIndex >= 0) Open(selectFirst);
    } else {
      Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(root_), MAKELPARAM(0, 0));
      if (selectFirst) stack_[0].selected = Step(root_, -1, 1);
    }
    SetCapture(owner_);
    while (!done_) {
      MSG msg;
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Without a display nothing more will come: the menu closes.
        if (std::strcmp(winapi::backend::Current().Name(), "headless") == 0) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        continue;
      }
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!Handle(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (GetCapture() == owner_) ReleaseCapture();
    return chosen_;
  }

  HMENU chosenMenu() const { return chosenMenu_; }
  int chosenPosition() const { return chosenPosition_; }

 private:
  void Notify(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(flags_ & TPM_NONOTIFY)) SendMessageW(owner_, message, wParam, lParam);
  }

  // Opens the submenu of the top level's selected item.
  void Open(bool selectFirst) {
    Level& top = stack_.back();
    const HMENU sub = top.selected >= 0 ? GetSubMenu(top.menu, top.selected) : nullptr;
    if (sub == nullptr || !Enabled(top.menu, top.selected)) return;
    const bool system = sub == GetSystemMenu(owner_, FALSE);
    Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(static_cast<WORD>(top.selected), system ? 1 : 0));
    stack_.push_back(Level{sub, selectFirst ? Step(sub, -1, 1) : -1});
  }

  void Choose(HMENU menu, int position) {
    if (!Enabled(menu, position)) return;
    if (GetSubMenu(menu, position) != nullptr) {
      Open(true);
      return;
    }
    chosen_ = GetMenuItemID(menu, position);
    chosenMenu_ = menu;
    chosenPosition_ = position;
    done_ = true;
  }

  void Dismiss() {
    if (stack_.size() > 1) {
      stack_.pop_back();
      return;
    }
    done_ = true;
  }

  // Moves along the bar (from a popup right under it) and opens the neighbour's popup.
  void BarStep(int direction) {
    const bool wasOpen = stack_.size() > 1;
    stack_.resize(1);
    stack_[0].selected = Step(root_, stack_[0].selected, direction);
    if (wasOpen) Open(true);
  }

  void Mnemonic(char16_t c) {
    Level& top = stack_.back();
    const char16_t want = static_cast<char16_t>(std::towupper(c));
    std::vector<int> matches;
    for (int i = 0; i < GetMenuItemCount(top.menu); ++i) {
      if (Selectable(top.menu, i) && ::Mnemonic(ItemText(top.menu, i)) == want) matches.push_back(i);
    }
    if (matches.empty()) return;
    if (matches.size() == 1) {
      top.selected = matches[0];
      Choose(top.menu, top.selected);
      return;
    }
    // Several items share the letter: the next of them is selected.
    auto next = std::upper_bound(matches.begin(), matches.end(), top.selected);
    top.selected = next == matches.end() ? matches.front() : *next;
  }

  bool Handle(const MSG& msg) {
    const bool onBar = bar_ && stack_.size() == 1;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        Level& top = stack_.back();
        switch (msg.wParam) {
          case VK_UP:
            if (!onBar) top.selected = Step(top.menu, top.selected < 0 ? 0 : top.selected, -1);
            return true;
          case VK_DOWN:
            if (onBar) Open(true);
            else top.selected = Step(top.menu, top.selected, 1);
            return true;
          case VK_RIGHT:
            if (onBar) BarStep(1);
            else if (top.selected >= 0 && GetSubMenu(top.menu, top.selected) != nullptr) Open(true);
            else if (bar_) BarStep(1);
            return true;
          case VK_LEFT:
            if (onBar || (bar_ && stack_.size() == 2)) BarStep(-1);
            else if (stack_.size() > 1) stack_.pop_back();
            return true;
          case VK_RETURN:
            if (top.selected >= 0) Choose(top.menu, top.selected);
            return true;
          case VK_ESCAPE:
            Dismiss();
            return true;
          case VK_MENU:
          case VK_F10:
            done_ = true;
            return true;
          default:
            return false;  // characters come as WM_CHAR after translation
        }
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
        return true;
      case WM_CHAR:
      case WM_SYSCHAR:
        Mnemonic(static_cast<char16_t>(msg.wParam));
        return true;
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        return Click(msg.pt);
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        return true;
      default:
        return false;
    }
  }

  // A click on an item of an open menu or of the bar chooses it; anywhere else closes.
  bool Click(POINT screen) {
    for (std::size_t level = stack_.size(); level-- > 0;) {
      if (level == 0 && !bar_) break;
      const HMENU menu = stack_[level].menu;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT r;
        if (!GetMenuItemRect(owner_, menu, static_cast<UINT>(i), &r) || !PtInRect(&r, screen)) continue;
        stack_.resize(level + 1);
        stack_[level].selected = i;
        if (Selectable(menu, i)) {
          if (GetSubMenu(menu, i) != nullptr) Open(false);
          else Choose(menu, i);
        }
        return true;
      }
    }
    if (!bar_ && stack_.size() == 1) {
      RECT r;
      for (int i = 0; i < GetMenuItemCount(root_); ++i) {
        if (GetMenuItemRect(owner_, root_, static_cast<UINT>(i), &r) && PtInRect(&r, screen)) {
          stack_[0].selected = i;
          if (Selectable(root_, i)) Choose(root_, i);
          return true;
        }
      }
    }
    done_ = true;
    return true;
  }

  HWND owner_;
  HMENU root_;
  bool bar_;
  UINT flags_;
  std::vector<Level> stack_;
  bool done_ = false;
  UINT chosen_ = 0;
  HMENU chosenMenu_ = nullptr;
  int chosenPosition_ = -1;

 public:
  const std::vector<Level>& levels() const { return stack_; }
};

// The tracker now running, for GetMenuItemRect of open popups.
Tracker* gTracking = nullptr;
POINT gPopupOrigin{};

// Posts what a chosen item does.
void Deliver(HWND owner, HMENU root, const Tracker& t, UINT id) {
  if (t.chosenMenu() == nullptr) return;
  if (t.chosenMenu() == GetSystemMenu(owner, FALSE)) {
    PostMessageW(owner, WM_SYSCOMMAND, id, 0);
    return;
  }
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  GetMenuInfo(t.chosenMenu(), &info);
  if (info.dwStyle & MNS_NOTIFYBYPOS) {
    PostMessageW(owner, WM_MENUCOMMAND, static_cast<WPARAM>(t.chosenPosition()), reinterpret_cast<LPARAM>(t.chosenMenu()));
  } else {
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  }
  (void)root;
}

int TextWidth(const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  DeleteDC(dc);
  return r.right;
}

}  // namespace

namespace winapi::detail {

UINT TrackMenuBar(HWND hwnd, int openIndex, bool selectFirst) {
  const HMENU bar = GetMenu(hwnd);
  if (bar == nullptr || GetMenuItemCount(bar) <= 0) return 0;
  Tracker t(hwnd, bar, true, 0);
  Tracker* outer = gTracking;
  gTracking = &t;
  const UINT id = t.Run(openIndex, selectFirst);
  gTracking = outer;
  Deliver(hwnd, bar, t, id);
  return id;
}

int MenuBarItemForKey(HWND hwnd, char16_t key) {
  const HMENU bar = GetMenu(hwnd);
  const char16_t want = static_cast<char16_t>(std::towupper(key));
  for (int i = 0; bar != nullptr && i < GetMenuItemCount(bar); ++i) {
    if (Mnemonic(ItemText(bar, i)) == want) return i;
  }
  return -1;
}

}  // namespace winapi::detail

// Bar items sit in a row along the top of the frame's menu row; an open popup's items one
// below the other from the bottom of its bar item (or the popup's origin), each a menu row
// high, separators half of one.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
  if (rect == nullptr || static_cast<int>(item) >= GetMenuItemCount(menu)) return FALSE;
  const int row = GetSystemMetrics(SM_CYMENU);
  auto w = FindWindowObject(hwnd);
  if (menu == GetMenu(hwnd) && w) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const POINT client = ClientOriginOnScreen(*w);
    int x = client.x;
    for (UINT i = 0; i <= item; ++i) {
      const int width = TextWidth(ItemText(menu, static_cast<int>(i))) + 2 * kBarPadding;
      if (i == item) {
        *rect = RECT{x, client.y - row, x + width, client.y};
        return TRUE;
      }
      x += width;
    }
    return FALSE;
  }
  // A popup: only while it is open in the running menu.
  if (gTracking == nullptr) return FALSE;
  const auto& levels = gTracking->levels();
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (levels[k].menu != menu) continue;
    POINT origin = gPopupOrigin;
    if (k > 0) {
      RECT parent;
      if (!GetMenuItemRect(hwnd, levels[k - 1].menu, static_cast<UINT>(levels[k - 1].selected), &parent)) return FALSE;
      const bool underBar = levels[k - 1].menu == GetMenu(hwnd);
      origin = underBar ? POINT{parent.left, parent.bottom} : POINT{parent.right, parent.top};
    }
    int width = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) width = std::max(width, TextWidth(ItemText(menu, i)));
    width += 4 * kBarPadding + 16;
    int y = origin.y;
    for (UINT i = 0; i <= item; ++i) {
      const int h = (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) ? row / 2 : row;
      if (i == item) {
        *rect = RECT{origin.x, y, origin.x + width, y + h};
        return TRUE;
      }
      y += h;
    }
  }
  return FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  Tracker t(owner, menu, false, flags);
  Tracker* outer = gTracking;
  const POINT oldOrigin = gPopupOrigin;
  gTracking = &t;
  gPopupOrigin = POINT{x, y};
  const UINT id = t.Run(-1, false);
  gTracking = outer;
  gPopupOrigin = oldOrigin;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  Deliver(owner, menu, t, id);
  return t.chosenMenu() != nullptr ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
