// Using menus: the menu bar by keyboard (Alt, F10, Alt+letter, arrows, mnemonics, Enter,
// Escape) and by mouse, and popup menus with TrackPopupMenu. The loop takes the thread's input
// while a menu is open; a chosen item is posted to the owner as WM_COMMAND, WM_MENUCOMMAND
// (menus with MNS_NOTIFYBYPOS) or WM_SYSCOMMAND (the system menu) once the menu has closed.
// While it runs, the bar's selected item is highlighted, every open popup shows in a popup
// window, the mouse selects what it moves over, and the owner hears WM_MENUSELECT.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <vector>

#include "winapi/backend/backend.h"
#include "winapi/detail/menu_layout.h"
#include "winapi/detail/menu_popup.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/menu.h"

using namespace winapi::detail;

namespace {

struct Level {
  HMENU menu = nullptr;
  int selected = -1;
  std::unique_ptr<MenuPopup> popup;  // null for the menu bar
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

// Read from the item's type: for a popup, GetMenuState's high byte is its item count, which
// would read as MF_SEPARATOR from eight items on.
bool Selectable(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) && !(info.fType & MFT_SEPARATOR);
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

  // Runs until an item is chosen or the menu is dismissed; the chosen command or 0. The owner
  // hears WM_ENTERMENULOOP first and, once every popup has closed (WM_UNINITMENUPOPUP each)
  // and the selection is gone, WM_EXITMENULOOP; wParam TRUE for TrackPopupMenu.
  UINT Run(int openIndex, bool selectFirst, POINT at = POINT{}) {
    const WPARAM popupLoop = bar_ ? FALSE : TRUE;
    Notify(WM_ENTERMENULOOP, popupLoop, 0);
    Notify(WM_INITMENU, reinterpret_cast<WPARAM>(root_), 0);
    try {
      stack_.push_back(Level{root_, -1, nullptr});
      if (bar_) {
        stack_[0].selected = openIndex >= 0 ? openIndex : Step(root_, -1, 1);
        if (openIndex >= 0) Open(selectFirst);
        // Alt and the mnemonic of a command on the bar itself chooses it at once.
        if (openIndex >= 0 && selectFirst && GetSubMenu(root_, openIndex) == nullptr) Choose(root_, openIndex);
      } else {
        Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(root_), MAKELPARAM(0, 0));
        stack_[0].popup = std::make_unique<MenuPopup>(owner_, PlaceRootPopup(at));
        if (selectFirst) stack_[0].selected = Step(root_, -1, 1);
      }
      SetCapture(owner_);
      Loop();
    } catch (...) {
      // A failure unwinding through the loop closes the menu as dismissing it would: the
      // capture is let go, the popups and the bar's highlight go. The owner, whose failure
      // this is, hears nothing more.
      Finish(false);
      throw;
    }
    Finish(true);
    Notify(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    Notify(WM_EXITMENULOOP, popupLoop, 0);
    return chosen_;
  }

  HMENU chosenMenu() const { return chosenMenu_; }
  int chosenPosition() const { return chosenPosition_; }

 private:
  void Loop() {
    Show();
    while (!done_) {
      MSG msg;
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Without a display only the test's idle handler can bring more; otherwise the menu
        // closes.
        if (std::strcmp(winapi::backend::Current().Name(), "headless") == 0) {
          if (winapi::headless::RunIdleHandler()) continue;
          break;
        }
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
      Show();
    }
  }

  void Finish(bool notify) {
    if (GetCapture() == owner_) ReleaseCapture();
    if (notify) CloseTo(0);
    else stack_.clear();
    HiliteBarItem(-1);
  }

  // Closes the open popups above the first `depth` levels, the deepest first; the owner hears
  // WM_UNINITMENUPOPUP for each once its window is gone.
  void CloseTo(std::size_t depth) {
    while (stack_.size() > depth) {
      const HMENU menu = stack_.back().menu;
      const bool popup = stack_.back().popup != nullptr;
      stack_.pop_back();
      if (!popup) continue;
      const bool system = menu == GetSystemMenu(owner_, FALSE);
      Notify(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, system ? MF_SYSMENU : 0));
    }
  }

  void Notify(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(flags_ & TPM_NONOTIFY)) SendMessageW(owner_, message, wParam, lParam);
  }

  // The popup of TrackPopupMenu, aligned to its point as the flags ask.
  MenuLayout PlaceRootPopup(POINT at) {
    const RECT size = PopupWindowRect(LayoutPopup(owner_, root_, at));
    const LONG width = size.right - size.left, height = size.bottom - size.top;
    if (flags_ & TPM_RIGHTALIGN) at.x -= width;
    else if (flags_ & TPM_CENTERALIGN) at.x -= width / 2;
    if (flags_ & TPM_BOTTOMALIGN) at.y -= height;
    else if (flags_ & TPM_VCENTERALIGN) at.y -= height / 2;
    return LayoutPopup(owner_, root_, at);
  }

  // Where the submenu of an item opens: under a bar item, right of a popup item.
  POINT SubmenuOrigin(const Level& parent) const {
    if (!parent.popup) {
      const MenuLayout bar = LayoutMenuBar(owner_);
      const RECT r = bar.items[static_cast<std::size_t>(parent.selected)].rect;
      return POINT{r.left, r.bottom};
    }
    const RECT r = parent.popup->layout().items[static_cast<std::size_t>(parent.selected)].rect;
    return POINT{r.right, r.top - PopupFrameWidth()};
  }

  // Opens the submenu of the top level's selected item.
  void Open(bool selectFirst) {
    Level& top = stack_.back();
    const HMENU sub = top.selected >= 0 ? GetSubMenu(top.menu, top.selected) : nullptr;
    if (sub == nullptr || !Enabled(top.menu, top.selected)) return;
    const bool system = sub == GetSystemMenu(owner_, FALSE);
    Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(static_cast<WORD>(top.selected), system ? 1 : 0));
    const POINT origin = SubmenuOrigin(stack_.back());
    auto popup = std::make_unique<MenuPopup>(owner_, LayoutPopup(owner_, sub, origin));
    stack_.push_back(Level{sub, selectFirst ? Step(sub, -1, 1) : -1, std::move(popup)});
  }

  // Brings the screen up to date with the levels: the bar's highlight, each popup's
  // selection; the owner hears of a new selection.
  void Show() {
    if (bar_ && !stack_.empty()) HiliteBarItem(stack_[0].selected);
    for (Level& level : stack_) {
      if (level.popup) level.popup->Select(level.selected);
    }
    // The deepest selected item is the one the owner hears of.
    auto deepest = std::find_if(stack_.rbegin(), stack_.rend(), [](const Level& l) { return l.selected >= 0; });
    if (deepest == stack_.rend()) return;
    const Level& top = *deepest;
    if (top.menu == reported_.menu && top.selected == reported_.selected) return;
    reported_.menu = top.menu;
    reported_.selected = top.selected;
    UINT flags = GetMenuState(top.menu, static_cast<UINT>(top.selected), MF_BYPOSITION) & 0xFFFF;
    const HMENU sub = GetSubMenu(top.menu, top.selected);
    if (sub != nullptr) flags = (flags & 0xFF) | MF_POPUP;
    const UINT item = sub != nullptr ? static_cast<UINT>(top.selected) : GetMenuItemID(top.menu, top.selected);
    Notify(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
           reinterpret_cast<LPARAM>(top.menu));
  }

  // The selected bar item is drawn highlighted (MFS_HILITE), the others not.
  void HiliteBarItem(int index) {
    if (!bar_ || !IsMenu(root_)) return;
    bool changed = false;
    for (int i = 0; i < GetMenuItemCount(root_); ++i) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STATE;
      if (!GetMenuItemInfoW(root_, static_cast<UINT>(i), TRUE, &info)) continue;
      const UINT want = i == index ? (info.fState | MFS_HILITE) : (info.fState & ~MFS_HILITE);
      if (want == info.fState) continue;
      info.fState = want;
      SetMenuItemInfoW(root_, static_cast<UINT>(i), TRUE, &info);
      changed = true;
    }
    if (changed && IsWindow(owner_)) DrawMenuBar(owner_);
  }

  // The mouse over an item of an open menu selects it (and opens its submenu); over the bar,
  // it moves to another bar item only while a popup is open.
  void Hover(POINT screen) {
    for (std::size_t level = stack_.size(); level-- > 0;) {
      const int i = ItemAt(level, screen);
      if (i < 0) continue;
      if (!stack_[level].popup && stack_.size() == 1) return;
      if (stack_[level].selected == i && stack_.size() > level + 1) return;
      CloseTo(level + 1);
      stack_[level].selected = i;
      if (Selectable(stack_[level].menu, i)) Open(false);
      return;
    }
  }

  // Releasing the button over the selected command item chooses it: a command on the bar
  // itself, or an item reached by dragging from the bar.
  void Release(POINT screen) {
    for (std::size_t level = stack_.size(); level-- > 0;) {
      const int i = ItemAt(level, screen);
      if (i < 0) continue;
      const HMENU menu = stack_[level].menu;
      if (i == stack_[level].selected && Selectable(menu, i) && GetSubMenu(menu, i) == nullptr) Choose(menu, i);
      return;
    }
  }

  // The item of a level under a screen point, or -1.
  int ItemAt(std::size_t level, POINT screen) const {
    const Level& l = stack_[level];
    const MenuLayout bar = l.popup ? MenuLayout{} : LayoutMenuBar(owner_);
    const MenuLayout& layout = l.popup ? l.popup->layout() : bar;
    if (layout.menu != l.menu) return -1;
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
      if (PtInRect(&layout.items[i].rect, screen)) return static_cast<int>(i);
    }
    return -1;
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
      CloseTo(stack_.size() - 1);
      return;
    }
    done_ = true;
  }

  // Moves along the bar (from a popup right under it) and opens the neighbour's popup.
  void BarStep(int direction) {
    const bool wasOpen = stack_.size() > 1;
    CloseTo(1);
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
            else if (stack_.size() > 1) CloseTo(stack_.size() - 1);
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
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        Hover(msg.pt);
        return true;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        Release(msg.pt);
        return true;
      default:
        return false;
    }
  }

  // A click on an item of an open menu or of the bar chooses it; anywhere else closes.
  bool Click(POINT screen) {
    for (std::size_t level = stack_.size(); level-- > 0;) {
      const int i = ItemAt(level, screen);
      if (i < 0) continue;
      const HMENU menu = stack_[level].menu;
      CloseTo(level + 1);
      stack_[level].selected = i;
      if (Selectable(menu, i)) {
        if (GetSubMenu(menu, i) != nullptr) Open(false);
        else Choose(menu, i);
      }
      return true;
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
  struct {
    HMENU menu = nullptr;
    int selected = -1;
  } reported_;  // the selection the owner last heard of

 public:
  const std::vector<Level>& levels() const { return stack_; }
};

// The tracker now running, for GetMenuItemRect of open popups.
Tracker* gTracking = nullptr;

// Makes a tracker the running one for its run, the outer one again afterwards, failure or not.
class RunningTracker {
 public:
  explicit RunningTracker(Tracker& t) : outer_(gTracking) { gTracking = &t; }
  ~RunningTracker() { gTracking = outer_; }
  RunningTracker(const RunningTracker&) = delete;
  RunningTracker& operator=(const RunningTracker&) = delete;

 private:
  Tracker* outer_;
};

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

}  // namespace

namespace winapi::detail {

UINT TrackMenuBar(HWND hwnd, int openIndex, bool selectFirst) {
  const HMENU bar = GetMenu(hwnd);
  if (bar == nullptr || GetMenuItemCount(bar) <= 0) return 0;
  Tracker t(hwnd, bar, true, 0);
  UINT id = 0;
  {
    RunningTracker running(t);
    id = t.Run(openIndex, selectFirst);
  }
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

// Bar items sit in a row in the frame's menu row; an open popup's items one below the other
// in its window. Both come from the layouts the drawing uses.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
  if (rect == nullptr || static_cast<int>(item) >= GetMenuItemCount(menu)) return FALSE;
  if (menu == GetMenu(hwnd) && FindWindowObject(hwnd)) {
    const MenuLayout bar = LayoutMenuBar(hwnd);
    *rect = bar.items[item].rect;
    return TRUE;
  }
  // A popup: only while it is open in the running menu.
  if (gTracking == nullptr) return FALSE;
  for (const Level& level : gTracking->levels()) {
    if (level.menu != menu || !level.popup) continue;
    const auto& items = level.popup->layout().items;
    if (item >= items.size()) return FALSE;
    *rect = items[item].rect;
    return TRUE;
  }
  return FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  Tracker t(owner, menu, false, flags);
  UINT id = 0;
  {
    RunningTracker running(t);
    id = t.Run(-1, false, POINT{x, y});
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  Deliver(owner, menu, t, id);
  return t.chosenMenu() != nullptr ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
