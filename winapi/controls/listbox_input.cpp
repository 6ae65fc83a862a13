// Mouse, wheel and keyboard input of a list box: single, multiple (every click toggles) and
// extended selection (Shift extends from the anchor, Ctrl toggles), keyboard movement and
// type-ahead. The list of a drop-down combo box follows the mouse and closes on a click.
#include <algorithm>

#include "winapi/controls.h"
#include "winapi/controls/combobox_internal.h"
#include "winapi/controls/listbox_internal.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

constexpr DWORD kTypeAheadPause = 1000;  // ms after which typing starts a new search
constexpr int kWheelLines = 3;

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// The list of a drop-down combo box, shown as a popup while it is open.
bool DropDownList(const ListBox& lb) { return lb.combo != nullptr && !(ListStyle(lb) & WS_CHILD); }

// Moves the caret to `target` and selects as the list's kind and the modifiers say.
void GoTo(ListBox& lb, int target, bool shift, bool control) {
  if (!lb.items.Valid(target)) return;
  const DWORD style = ListStyle(lb);
  ListItems& items = lb.items;
  if (!MultiSelect(style)) {
    SelectSingle(lb, target);
    EnsureVisible(lb, target);
    return;
  }
  if ((style & LBS_EXTENDEDSEL) && !control) {
    if (shift && items.Valid(items.anchor)) {
      items.SelectOnly(-1);
      items.SetRange(items.anchor, target, true);
    } else if (!shift) {
      items.SelectOnly(target);
      items.anchor = target;
    }
  }
  items.caret = target;
  EnsureVisible(lb, target);
  RedrawAll(lb);
}

// Space in a multiple-selection list: toggles the caret item (extended lists: only with Ctrl;
// Shift selects the range from the anchor; alone it selects just the caret item).
void SpaceKey(ListBox& lb) {
  const DWORD style = ListStyle(lb);
  ListItems& items = lb.items;
  if (!MultiSelect(style)) return;
  if (items.caret < 0) items.caret = 0;
  if (!items.Valid(items.caret)) return;
  const bool control = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  if ((style & LBS_MULTIPLESEL) || (control && !shift)) {
    items.At(items.caret).selected = !items.At(items.caret).selected;
    items.anchor = items.caret;
    RedrawItem(lb, items.caret);
    return;
  }
  GoTo(lb, items.caret, shift, false);
}

// What the owner says about a key of a list with LBS_WANTKEYBOARDINPUT: -2 done, -1 the
// default action, 0 or more the item to go to.
int AskOwner(const ListBox& lb, UINT message, WORD key) {
  HWND parent = GetParent(lb.self);
  if (parent == nullptr) return -1;
  const WORD caret = static_cast<WORD>(std::max(lb.items.caret, 0));
  return static_cast<int>(
      SendMessageW(parent, message, MAKEWPARAM(key, caret), reinterpret_cast<LPARAM>(lb.self)));
}

int KeyTarget(const ListBox& lb, int key) {
  const int n = lb.items.Count();
  const int caret = lb.items.caret;
  const int page = std::max(VisibleCount(lb) - 1, 1);
  switch (key) {
    case VK_UP:
    case VK_LEFT: return caret < 0 ? 0 : std::max(caret - 1, 0);
    case VK_DOWN:
    case VK_RIGHT: return caret < 0 ? 0 : std::min(caret + 1, n - 1);
    case VK_PRIOR: return std::max(std::max(caret, 0) - page, 0);
    case VK_NEXT: return std::min(std::max(caret, 0) + page, n - 1);
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    default: return -1;
  }
}

// Runs an input step and tells the owner when it changed the selection.
template <typename Step>
void Notifying(ListBox& lb, Step step) {
  const std::vector<int> before = lb.items.SelectedItems();
  step();
  if (lb.items.SelectedItems() != before) NotifyList(lb, LBN_SELCHANGE);
}

// Selects under the mouse while the button is held (or, in an open drop-down list, while it
// moves), scrolling when the mouse leaves the list above or below.
void Track(ListBox& lb, int y, bool extend) {
  bool outside = false;
  int index = ItemAtY(lb, y, &outside);
  if (y < 0) index = std::max(lb.items.top - 1, 0);
  if (index < 0) {
    if (!lb.tracking) return;
    index = std::min(lb.items.top + VisibleCount(lb), lb.items.Count() - 1);
  }
  if (!lb.items.Valid(index)) return;
  if (!MultiSelect(ListStyle(lb))) {
    if (index != lb.items.FirstSelected()) SelectSingle(lb, index);
    EnsureVisible(lb, index);
  } else if (extend && (ListStyle(lb) & LBS_EXTENDEDSEL)) {
    GoTo(lb, index, true, KeyHeld(VK_CONTROL));
  }
}

}  // namespace

void ListMouseDown(ListBox& lb, int x, int y, WPARAM keys, bool doubleClick) {
  RECT client{};
  GetClientRect(lb.self, &client);
  const bool inside = x >= 0 && x < client.right && y >= 0 && y < client.bottom;
  if (DropDownList(lb)) {
    if (!inside) {
      // The open list keeps the mouse: a press on its own scroll bar scrolls it; any other
      // press outside closes it.
      POINT screen{x, y};
      ClientToScreen(lb.self, &screen);
      const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
      if (SendMessageW(lb.self, WM_NCHITTEST, 0, at) == HTVSCROLL) {
        lb.scrollingWhileOpen = true;
        SendMessageW(lb.self, WM_NCLBUTTONDOWN, HTVSCROLL, at);
        return;
      }
      ComboCloseUp(lb.combo, false);
      return;
    }
    lb.tracking = true;
    Track(lb, y, false);
    return;
  }
  // A simple combo box's list leaves the focus with the combo box (and its edit field).
  if (lb.combo != nullptr) {
    if (GetFocus() != lb.combo && GetParent(GetFocus()) != lb.combo) SetFocus(lb.combo);
  } else if (GetFocus() != lb.self) {
    SetFocus(lb.self);
  }
  bool outside = false;
  const int index = ItemAtY(lb, y, &outside);
  if (index < 0) return;
  lb.selectionAtPress = lb.items.FirstSelected();
  const std::vector<int> before = lb.items.SelectedItems();
  const DWORD style = ListStyle(lb);
  const bool shift = (keys & MK_SHIFT) != 0;
  const bool control = (keys & MK_CONTROL) != 0;
  if (style & LBS_MULTIPLESEL) {
    lb.items.At(index).selected = !lb.items.At(index).selected;
    lb.items.caret = lb.items.anchor = index;
    RedrawAll(lb);
  } else if ((style & LBS_EXTENDEDSEL) && control && !shift) {
    lb.items.At(index).selected = !lb.items.At(index).selected;
    lb.items.caret = lb.items.anchor = index;
    RedrawAll(lb);
  } else {
    GoTo(lb, index, shift, control);
  }
  lb.changedWhileTracking = lb.items.SelectedItems() != before;
  lb.tracking = true;
  SetCapture(lb.self);
  if (doubleClick) NotifyList(lb, LBN_DBLCLK);
}

void ListMouseMove(ListBox& lb, int, int y, WPARAM keys) {
  if (DropDownList(lb)) {
    Track(lb, y, false);
    return;
  }
  if (!lb.tracking || !(keys & MK_LBUTTON)) return;
  const std::vector<int> before = lb.items.SelectedItems();
  Track(lb, y, true);
  if (lb.items.SelectedItems() != before) lb.changedWhileTracking = true;
}

void ListMouseUp(ListBox& lb, int x, int y) {
  if (DropDownList(lb)) {
    RECT client{};
    GetClientRect(lb.self, &client);
    bool outside = false;
    const int index = ItemAtY(lb, y, &outside);
    const bool wasTracking = lb.tracking;
    lb.tracking = false;
    if (x >= 0 && x < client.right && !outside && index >= 0 && wasTracking) ComboCloseUp(lb.combo, true);
    return;
  }
  if (!lb.tracking) return;
  lb.tracking = false;
  if (GetCapture() == lb.self) ReleaseCapture();
  const bool changed = MultiSelect(ListStyle(lb)) ? lb.changedWhileTracking
                                                  : lb.items.FirstSelected() != lb.selectionAtPress;
  if (changed) NotifyList(lb, LBN_SELCHANGE);
}

void ListKeyDown(ListBox& lb, int key) {
  if (lb.combo == nullptr && (ListStyle(lb) & LBS_WANTKEYBOARDINPUT)) {
    const int answer = AskOwner(lb, WM_VKEYTOITEM, static_cast<WORD>(key));
    if (answer == -2) return;
    if (answer >= 0) {
      Notifying(lb, [&] { GoTo(lb, answer, false, false); });
      return;
    }
  }
  if (key == VK_SPACE) {
    Notifying(lb, [&] { SpaceKey(lb); });
    return;
  }
  const int target = KeyTarget(lb, key);
  if (target < 0) return;
  Notifying(lb, [&] { GoTo(lb, target, KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL)); });
}

void ListChar(ListBox& lb, char16_t c) {
  const DWORD style = ListStyle(lb);
  if (lb.combo == nullptr && (style & LBS_WANTKEYBOARDINPUT) && !HasStrings(style)) {
    const int answer = AskOwner(lb, WM_CHARTOITEM, c);
    if (answer >= 0) Notifying(lb, [&] { GoTo(lb, answer, false, false); });
    return;
  }
  if (!HasStrings(style) || c < 0x20 || (c == u' ' && MultiSelect(style))) return;
  const DWORD now = GetTickCount();
  const bool restart = lb.typed.empty() || now - lb.typedAt > kTypeAheadPause;
  lb.typed = restart ? std::u16string(1, c) : lb.typed + c;
  lb.typedAt = now;
  // The same letter typed again steps to the next item that starts with it; other text is
  // matched as a whole, from the current item on.
  const bool sameLetter = std::all_of(lb.typed.begin(), lb.typed.end(), [&](char16_t t) { return t == lb.typed[0]; });
  const int caret = lb.items.caret;
  int found = -1;
  if (restart || sameLetter) {
    found = lb.items.FindText(caret, lb.typed.substr(0, 1), false);
  } else {
    found = lb.items.FindText(caret - 1, lb.typed, false);
  }
  if (found >= 0) Notifying(lb, [&] { GoTo(lb, found, false, false); });
}

void ListWheel(ListBox& lb, int delta) {
  lb.wheelRest += delta;
  const int notches = lb.wheelRest / WHEEL_DELTA;
  lb.wheelRest -= notches * WHEEL_DELTA;
  if (notches != 0) SetTop(lb, lb.items.top - notches * kWheelLines);
}

void ListScroll(ListBox& lb, WORD code) {
  const int top = lb.items.top;
  const int page = VisibleCount(lb);
  switch (code) {
    case SB_LINEUP: SetTop(lb, top - 1); break;
    case SB_LINEDOWN: SetTop(lb, top + 1); break;
    case SB_PAGEUP: SetTop(lb, top - page); break;
    case SB_PAGEDOWN: SetTop(lb, top + page); break;
    case SB_TOP: SetTop(lb, 0); break;
    case SB_BOTTOM: SetTop(lb, lb.items.Count()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      if (GetScrollInfo(lb.self, SB_VERT, &info)) SetTop(lb, info.nTrackPos);
      break;
    }
    default: break;
  }
}

}  // namespace winapi::detail
