// The COMBOBOX window procedure: the CB_* messages (most are the list's LB_* messages), the
// drop-down list's opening and closing with their notifications, keys and the mouse, focus,
// and GetComboBoxInfo.
#include <algorithm>
#include <string>

#include "winapi/controls.h"
#include "winapi/controls/combobox_internal.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/listbox_internal.h"
#include "winapi/gdi.h"
#include "winapi/owner_draw.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

constexpr int kFieldPadding = 8;  // border and space above and below the field's item

// The items and the current selection live in the list window, so nearly every query and change
// goes through here as a message and is answered before the call returns.
LRESULT ToList(const ComboBox& cb, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(cb.list, message, wParam, lParam);
}

// Gives -1 (LB_ERR) when nothing is selected, which is why callers test for `>= 0`.
int CurrentSelection(const ComboBox& cb) { return static_cast<int>(ToList(cb, LB_GETCURSEL, 0, 0)); }

}  // namespace

std::u16string ComboItemText(const ComboBox& cb, int index) {
  const LRESULT length = ToList(cb, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // An owner-drawn list without strings answers LB_GETTEXT with item data and not characters, so
  // such items, like invalid indexes, yield an empty string.
  if (length == LB_ERR || !HasStrings(ListStyle(*ListBoxOf(cb.list)))) return {};
  // LB_GETTEXT also writes the terminating zero, so the buffer has one place more than the length
  // and is trimmed afterwards.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  ToList(cb, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

namespace {

// Shows the current selection in the field: the edit's text, or a repaint of a drop-down list.
void ShowSelection(ComboBox& cb) {
  const int current = CurrentSelection(cb);
  // With nothing selected the edit keeps its text; callers that clear the selection must empty it
  // themselves, as SetCurSel and ResetContent do.
  if (cb.edit != nullptr && current >= 0) SetEditText(cb, ComboItemText(cb, current));
  const RECT field = FieldRect(cb);
  InvalidateRect(cb.self, &field, TRUE);
}

// The selection changed by the user: the field follows and the parent hears of it.
void SelectionChanged(ComboBox& cb) {
  const int current = CurrentSelection(cb);
  ShowSelection(cb);
  // The parent hears of each new index once: after 3 has been reported, a second call with 3 still
  // selected, such as the one from ComboCloseUp, sends nothing.
  if (current == cb.reported) return;
  // Stored before the notification, so a handler that leads back here does not cause the same
  // index to be reported again.
  cb.reported = current;
  NotifyParent(cb.self, CBN_SELCHANGE);
}

// The list's rectangle on the screen while it is open.
RECT DroppedRect(const ComboBox& cb) {
  RECT window{};
  GetWindowRect(cb.self, &window);
  ListBox& lb = *ListBoxOf(cb.list);
  int itemsHeight = 0;
  for (int i = 0; i < lb.items.Count(); ++i) itemsHeight += ItemHeight(lb, i);
  const int border = 2;
  const int smallest = lb.itemHeight + border;
  // The remembered height covers field and list together, so the field is taken off. Keeping room
  // for at least one item also keeps the clamp's lower bound from passing its upper one.
  const int room = std::max(cb.droppedHeight - FieldHeight(cb), smallest);
  int height = std::clamp(itemsHeight + border, smallest, room);
  if (!(GetWindowLongW(cb.self, GWL_STYLE) & CBS_NOINTEGRALHEIGHT) && !(ListStyle(lb) & LBS_OWNERDRAWVARIABLE)) {
    // Rounds down to whole items. With items of 16, a dropped height of 120 and a field of 24,
    // room is 96; ten items are clamped to 96, and (96 - 2) / 16 = 5 items give a height of 82.
    // Items of varying height have no single step to round to.
    height = border + std::max((height - border) / lb.itemHeight, 1) * lb.itemHeight;
  }
  const int width = std::max<int>(cb.droppedWidth, window.right - window.left);
  RECT r{window.left, window.bottom, window.left + width, window.bottom + height};
  // Opens upwards when there is no room below.
  if (r.bottom > GetSystemMetrics(SM_CYSCREEN) && window.top - height >= 0) {
    r.top = window.top - height;
    r.bottom = window.top;
  }
  return r;
}

void DropDown(ComboBox& cb, bool byMouse) {
  if (cb.dropped || ComboKind(cb.self) == CBS_SIMPLE || !IsWindowEnabled(cb.self)) return;
  // Sent before the selection is read and the list measured, so items the parent adds in its
  // handler count towards the list's size.
  NotifyParent(cb.self, CBN_DROPDOWN);
  if (!IsWindow(cb.self) || cb.dropped) return;
  // ComboCloseUp goes back to this index when the list is cancelled.
  cb.selectionAtDrop = CurrentSelection(cb);
  ShowTypedInList(cb);
  const RECT r = DroppedRect(cb);
  // Placed while hidden, then shown: a real display maps the window at its new size.
  SetWindowPos(cb.list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  SetWindowPos(cb.list, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ListBox& lb = *ListBoxOf(cb.list);
  // With nothing selected (-1) the first item is brought into view.
  EnsureVisible(lb, std::max(cb.selectionAtDrop, 0));
  cb.dropped = true;
  // A press that opened the list may be dragged onto an item and released there.
  lb.tracking = byMouse;
  // With the capture the list also receives mouse events outside its own window; ComboCloseUp
  // releases it.
  SetCapture(cb.list);
  InvalidateRect(cb.self, nullptr, TRUE);
}

// Hiding by program counts as accepting, not cancelling, so the parent gets CBN_SELENDOK. The
// result is TRUE even if the list could not open.
LRESULT ShowDropDown(ComboBox& cb, bool show) {
  if (show) {
    DropDown(cb, false);
  } else {
    ComboCloseUp(cb.self, true);
  }
  return TRUE;
}

// After the program changed the list: the field shows the selection, which counts as known
// to the parent.
LRESULT Resync(ComboBox& cb, LRESULT result) {
  // Taken over before anything else can compare it, so a change made by the program does not later
  // go out as CBN_SELCHANGE.
  cb.reported = CurrentSelection(cb);
  ShowSelection(cb);
  return result;
}

LRESULT SetCurSel(ComboBox& cb, WPARAM index) {
  const LRESULT result = ToList(cb, LB_SETCURSEL, index, 0);
  // Clearing the selection clears the edit field too.
  if (static_cast<INT_PTR>(index) == -1 && cb.edit != nullptr) SetEditText(cb, std::u16string());
  return Resync(cb, result);
}

// Without a match the selection and the field stay as they were. With one, the result is the index
// the list returns for the new selection, and the field follows through SetCurSel.
LRESULT SelectString(ComboBox& cb, WPARAM after, LPARAM text) {
  const LRESULT found = ToList(cb, LB_FINDSTRING, after, text);
  return found == LB_ERR ? CB_ERR : SetCurSel(cb, static_cast<WPARAM>(found));
}

LRESULT ResetContent(ComboBox& cb) {
  ToList(cb, LB_RESETCONTENT, 0, 0);
  if (cb.edit != nullptr) SetEditText(cb, std::u16string());
  return Resync(cb, CB_OKAY);
}

LRESULT SetItemHeight(ComboBox& cb, WPARAM index, LPARAM height) {
  // Index -1 stands for the field; any other index is a list item and is left to the list.
  if (static_cast<INT_PTR>(index) != -1) return ToList(cb, LB_SETITEMHEIGHT, index, height);
  // Only the low word counts, so a height of -1 arrives as 65535 and is refused by the range
  // check.
  const int h = LOWORD(static_cast<ULONG_PTR>(height));
  if (h <= 0 || h > 255) return CB_ERR;
  // Must be stored before the window is resized: OnWindowPosChanging then finds the requested
  // height equal to FieldHeight and leaves the remembered dropped height alone.
  cb.fieldItemHeight = h;
  RECT window{};
  GetWindowRect(cb.self, &window);
  if (ComboKind(cb.self) != CBS_SIMPLE) {
    SetWindowPos(cb.self, nullptr, 0, 0, window.right - window.left, FieldHeight(cb),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(cb.self, nullptr, TRUE);
  return CB_OKAY;
}

LRESULT GetInfo(const ComboBox& cb, LPARAM lParam) {
  auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
  // The caller must fill in `cbSize` first; on a mismatch nothing is written.
  if (info == nullptr || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
  info->rcItem = FieldRect(cb);
  info->rcButton = ButtonRect(cb);
  info->stateButton = ComboKind(cb.self) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE
                                                       : (cb.dropped ? STATE_SYSTEM_PRESSED : 0);
  info->hwndCombo = cb.self;
  // A drop-down list has no edit window, so the combo box itself is given as the item window.
  info->hwndItem = cb.edit != nullptr ? cb.edit : cb.self;
  info->hwndList = cb.list;
  return TRUE;
}

LRESULT DroppedControlRect(const ComboBox& cb, LPARAM lParam) {
  if (lParam == 0) return CB_ERR;
  RECT window{};
  GetWindowRect(cb.self, &window);
  const int width = std::max<int>(cb.droppedWidth, window.right - window.left);
  // For the dropping kinds this is field and list together, measured down from the window's top.
  // It uses the remembered height, not the size DroppedRect rounds to whole items or its upward
  // placement.
  const int height = ComboKind(cb.self) == CBS_SIMPLE ? window.bottom - window.top
                                                       : std::max(cb.droppedHeight, FieldHeight(cb));
  *reinterpret_cast<RECT*>(lParam) = RECT{window.left, window.top, window.left + width, window.top + height};
  return CB_OKAY;
}

// Makes the list (and the edit field of the kinds that type), sizes the combo box to its field
// and remembers the height it was made with for the open list.
bool CreateParts(ComboBox& cb, const CREATESTRUCTW& cs) {
  const DWORD style = static_cast<DWORD>(cs.style);
  const DWORD kind = style & 3;
  // LBS_NOTIFY makes the list send the LBN_* codes that FromChild acts on. With
  // LBS_NOINTEGRALHEIGHT the list keeps the size it is given; rounding to whole items is done in
  // DroppedRect.
  DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_COMBOBOX | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  listStyle |= kind == CBS_SIMPLE ? (WS_CHILD | WS_VISIBLE) : WS_POPUP;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
  // A popup's menu argument is a menu: only the simple combo box's list (a child) has an id.
  const HMENU id = kind == CBS_SIMPLE ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboListId)) : nullptr;
  // The open list floats above everything like a popup menu and never takes the activation.
  const DWORD listExStyle = kind == CBS_SIMPLE ? 0 : WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  cb.list = CreateWindowExW(listExStyle, u"ComboLBox", nullptr, listStyle, 0, cs.cy, cs.cx, 0, cb.self, id,
                            cs.hInstance, cb.self);
  // WM_CREATE then answers -1, which makes the window's creation fail; the state is freed in
  // WM_NCDESTROY.
  if (cb.list == nullptr) return false;
  // The font goes to the list before its item height is read, so the field starts from the height
  // that belongs to that font.
  SendMessageW(cb.list, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(cb.self)), FALSE);
  ListBox& lb = *ListBoxOf(cb.list);
  cb.fieldItemHeight = lb.itemHeight;
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    HWND parent = GetParent(cb.self);
    // Item -1 asks the parent for the height of the field. The list's item height is filled in
    // beforehand and stands if the parent changes nothing.
    MEASUREITEMSTRUCT m{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(cb.self)), static_cast<UINT>(-1),
                        static_cast<UINT>(cs.cx), static_cast<UINT>(lb.itemHeight), 0};
    if (parent != nullptr) SendMessageW(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    // The answer is held to the range SetItemHeight accepts: 0 becomes 1 and 300 becomes 255.
    cb.fieldItemHeight = std::clamp<int>(static_cast<int>(m.itemHeight), 1, 255);
  }
  if (kind != CBS_DROPDOWNLIST) CreateComboEdit(cb, cs);
  cb.droppedHeight = cs.cy;
  if (kind != CBS_SIMPLE) {
    // The requested height is exactly FieldHeight, so OnWindowPosChanging does not overwrite the
    // dropped height stored just above.
    SetWindowPos(cb.self, nullptr, 0, 0, cs.cx, FieldHeight(cb), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LayoutParts(cb);
  return true;
}

void OnWindowPosChanging(ComboBox& cb, WINDOWPOS& wp) {
  // A drop-down combo box is always as high as its field; a height given to it is the height
  // of the field and the open list together.
  if (ComboKind(cb.self) == CBS_SIMPLE || (wp.flags & SWP_NOSIZE) || cb.list == nullptr) return;
  // With a field item of 16 the field is 24 high: a request for 150 stores 150 as the dropped
  // height and resizes to 24, while a request for 24 keeps the stored height.
  if (wp.cy != FieldHeight(cb)) {
    cb.droppedHeight = wp.cy;
    wp.cy = FieldHeight(cb);
  }
}

void KeyDown(ComboBox& cb, int key, bool alt) {
  const bool simple = ComboKind(cb.self) == CBS_SIMPLE;
  // Alt with Up or Down toggles the list in either interface; F4 does so only without the extended
  // one. This comes before the Alt test below, which drops other Alt keys.
  if ((key == VK_F4 && !alt && !cb.extendedUI) || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (cb.dropped) {
      ComboCloseUp(cb.self, true);
    } else {
      DropDown(cb, false);
    }
    return;
  }
  if (alt) return;
  // Return and Escape act only while the list is open, the first accepting and the second
  // cancelling.
  if (cb.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
    ComboCloseUp(cb.self, key == VK_RETURN);
    return;
  }
  // In the extended interface Down opens a closed list; this must precede the switch, which would
  // move the selection instead.
  if (key == VK_DOWN && cb.extendedUI && !cb.dropped && !simple) {
    DropDown(cb, false);
    return;
  }
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    // The list moves its own selection; its LBN_SELCHANGE comes back through FromChild, which
    // updates the field and tells the parent.
    case VK_RIGHT: ToList(cb, WM_KEYDOWN, static_cast<WPARAM>(key), 0); break;
    default: break;
  }
}

void MouseDown(ComboBox& cb, int x, int y) {
  HWND focusTarget = cb.edit != nullptr ? cb.edit : cb.self;
  if (GetFocus() != focusTarget) SetFocus(focusTarget);
  if (ComboKind(cb.self) == CBS_SIMPLE) return;
  const POINT p{x, y};
  const RECT button = ButtonRect(cb);
  const RECT field = FieldRect(cb);
  // A drop-down list opens from the field as well as from the button; with an edit field only the
  // button opens it.
  const bool opens = ComboKind(cb.self) == CBS_DROPDOWNLIST ? PtInRect(&field, p) || PtInRect(&button, p)
                                                            : PtInRect(&button, p);
  if (opens) DropDown(cb, true);
}

void Wheel(ComboBox& cb, int delta) {
  // An open list is scrolled by the wheel; on a closed one the wheel moves the selection instead,
  // as the arrow keys do.
  if (cb.dropped) {
    ListWheel(*ListBoxOf(cb.list), delta);
    return;
  }
  ListBox& lb = *ListBoxOf(cb.list);
  // Part turns are saved up until they make a whole notch of 120: two turns of 80 make 160, which
  // is one step with 40 kept. Division truncates towards zero, so turning the other way adds up
  // alike.
  lb.wheelRest += delta;
  const int notches = lb.wheelRest / WHEEL_DELTA;
  lb.wheelRest -= notches * WHEEL_DELTA;
  for (int i = 0; i < std::abs(notches); ++i) ToList(cb, WM_KEYDOWN, notches > 0 ? VK_UP : VK_DOWN, 0);
}

// Notifications of the list (and of the edit field) arrive as WM_COMMAND.
void FromChild(ComboBox& cb, WORD code, HWND child) {
  if (child == cb.list) {
    if (code == LBN_SELCHANGE) SelectionChanged(cb);
    if (code == LBN_DBLCLK && ComboKind(cb.self) == CBS_SIMPLE) NotifyParent(cb.self, CBN_DBLCLK);
    return;
  }
  if (child == cb.edit) EditNotification(cb, code);
}

// The ComboBox object is made in WM_NCCREATE, kept in the window's extra bytes and deleted in
// WM_NCDESTROY; handlers in between reach it through ComboBoxOf.
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cb = new ComboBox;
    cb->self = hwnd;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cb));
    // Scroll-bar styles written on a combo box are meant for its list, which always has its
    // bar; on the combo box itself they would draw a stray bar beside the field.
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (style & (WS_VSCROLL | WS_HSCROLL)) SetWindowLongW(hwnd, GWL_STYLE, style & ~LONG(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  ComboBox* state = ComboBoxOf(hwnd);
  // Until CreateParts has stored the list, messages get default handling, since the handlers below
  // count on a list. WM_NCDESTROY is let through so that the state is freed even when creation
  // failed.
  if (state == nullptr || (state->list == nullptr && message != WM_CREATE && message != WM_NCDESTROY)) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  ComboBox& cb = *state;
  switch (message) {
    case WM_CREATE: return CreateParts(cb, *reinterpret_cast<const CREATESTRUCTW*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
      // Cleared first, so a focus loss during destruction finds nothing to close and sends no
      // closing notifications.
      cb.dropped = false;
      if (IsWindow(cb.list)) DestroyWindow(cb.list);
      return 0;
    case WM_NCDESTROY:
      // The slot is cleared before the delete, so any later message finds no state and takes the
      // default path.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete state;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(cb, *reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    case WM_SIZE: LayoutParts(cb); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintCombo(cb, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ENABLE:
      if (cb.edit != nullptr) EnableWindow(cb.edit, static_cast<BOOL>(wParam));
      // Disabling an open combo box cancels the list and restores the selection it had when
      // opened.
      if (!wParam) ComboCloseUp(hwnd, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(LOWORD(lParam)));
      SendMessageW(cb.list, WM_SETFONT, wParam, lParam);
      if (cb.edit != nullptr) SendMessageW(cb.edit, WM_SETFONT, wParam, lParam);
      // Owner-drawn fields keep the height they were given. Otherwise the field follows the list's
      // item height, which is why the list is sent the font first.
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        SetItemHeight(cb, static_cast<WPARAM>(-1), ListBoxOf(cb.list)->itemHeight);
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (cb.dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Claims Return and Escape from the dialog while the list is open; otherwise they would
        // work its default or cancel button and not close the list.
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS:
      if (cb.edit != nullptr) {
        // Passing the focus on brings a WM_KILLFOCUS back to the combo box; ComboFocusLost ignores
        // it because the edit is the window gaining the focus.
        SetFocus(cb.edit);
      } else {
        ComboFocusGained(cb);
      }
      return 0;
    case WM_KILLFOCUS: ComboFocusLost(cb, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: MouseDown(cb, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEWHEEL: Wheel(cb, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_KEYDOWN: KeyDown(cb, static_cast<int>(wParam), false); return 0;
    case WM_SYSKEYDOWN:
      // Other system keys go on to the default procedure, so Alt still reaches menus.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        KeyDown(cb, static_cast<int>(wParam), true);
        return 0;
      }
      break;
    case WM_CHAR:
      // Control characters such as Return (0x0D) and Escape (0x1B) are dropped; printable ones go
      // to the list when there is no edit to type in.
      if (cb.edit == nullptr && wParam >= 0x20) ToList(cb, WM_CHAR, wParam, lParam);
      return 0;
    case WM_COMMAND: FromChild(cb, HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      // The list and the edit field (read-only or disabled: "static") take the colours the
      // combo box's parent gives.
      HWND parent = GetParent(hwnd);
      const LRESULT brush = parent != nullptr ? SendMessageW(parent, message, wParam, lParam) : 0;
      return brush != 0 ? brush : DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_SETTEXT:
      if (cb.edit != nullptr) {
        // Text the program sets is no edit by the user: no CBN_EDITUPDATE or CBN_EDITCHANGE.
        cb.settingText = true;
        const LRESULT result = SendMessageW(cb.edit, message, wParam, lParam);
        // SendMessageW returns only after the edit has handled the text, so its change
        // notifications arrive while the flag is still set.
        cb.settingText = false;
        return result;
      }
      {
        // Without an edit the text can only name an existing item: an exact match is selected, and
        // no match leaves the selection as it was.
        const LRESULT found = ToList(cb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found == LB_ERR) return CB_ERR;
        SetCurSel(cb, static_cast<WPARAM>(found));
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (cb.edit != nullptr) return SendMessageW(cb.edit, message, wParam, lParam);
      const int current = CurrentSelection(cb);
      const std::u16string text = current >= 0 ? ComboItemText(cb, current) : std::u16string();
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      auto* out = reinterpret_cast<char16_t*>(lParam);
      // A count of zero must stop here, since `wParam - 1` is unsigned and would wrap to a huge
      // size.
      if (out == nullptr || wParam == 0) return 0;
      // `wParam` counts the terminating zero: a text of 6 characters with a count of 4 copies 3,
      // adds the zero and returns 3.
      const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      std::copy_n(text.begin(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }

    case CB_ADDSTRING: return ToList(cb, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(cb, LB_INSERTSTRING, wParam, lParam);
    // The deletion is an argument and so runs before Resync reads the selection that is left.
    case CB_DELETESTRING: return Resync(cb, ToList(cb, LB_DELETESTRING, wParam, 0));
    case CB_RESETCONTENT: return ResetContent(cb);
    case CB_INITSTORAGE: return ToList(cb, LB_INITSTORAGE, wParam, lParam);
    case CB_GETCOUNT: return ToList(cb, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return ToList(cb, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: return SetCurSel(cb, wParam);
    case CB_GETLBTEXT: return ToList(cb, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(cb, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return ToList(cb, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(cb, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: return SelectString(cb, wParam, lParam);
    case CB_GETITEMDATA: return ToList(cb, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return ToList(cb, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return ToList(cb, LB_GETTOPINDEX, wParam, lParam);
    case CB_SETTOPINDEX: return ToList(cb, LB_SETTOPINDEX, wParam, lParam);
    case CB_GETITEMHEIGHT:
      return static_cast<INT_PTR>(wParam) == -1 ? cb.fieldItemHeight : ToList(cb, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETITEMHEIGHT: return SetItemHeight(cb, wParam, lParam);
    case CB_SHOWDROPDOWN: return ShowDropDown(cb, wParam != 0);
    case CB_GETDROPPEDSTATE: return cb.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return DroppedControlRect(cb, lParam);
    case CB_SETEXTENDEDUI: cb.extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return cb.extendedUI ? TRUE : FALSE;
    case CB_GETDROPPEDWIDTH: {
      RECT window{};
      GetWindowRect(hwnd, &window);
      // The list is not narrower than the combo box, so a smaller stored width has no effect.
      return std::max<LRESULT>(cb.droppedWidth, window.right - window.left);
    }
    case CB_SETDROPPEDWIDTH:
      if (static_cast<INT_PTR>(wParam) < 0) return CB_ERR;
      cb.droppedWidth = static_cast<int>(wParam);
      // Answers with the width in effect: setting 50 on a combo box 120 wide returns 120.
      return SendMessageW(hwnd, CB_GETDROPPEDWIDTH, 0, 0);
    case CB_LIMITTEXT: return EditLimitText(cb, wParam);
    case CB_GETEDITSEL: return EditGetSel(cb, wParam, lParam);
    case CB_SETEDITSEL: return EditSetSel(cb, lParam);
    case CB_GETCOMBOBOXINFO: return GetInfo(cb, lParam);
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// Null before WM_NCCREATE and after WM_NCDESTROY. The slot is cast without a check, so the handle
// must be a combo box's.
ComboBox* ComboBoxOf(HWND hwnd) { return reinterpret_cast<ComboBox*>(GetWindowLongPtrW(hwnd, 0)); }

// The low two bits hold a number, not flags; a style with neither bit set counts as CBS_SIMPLE.
DWORD ComboKind(HWND combo) {
  const DWORD kind = static_cast<DWORD>(GetWindowLongW(combo, GWL_STYLE)) & 3;
  return kind == 0 ? CBS_SIMPLE : kind;
}

// Worked out from the item height and not from the window, so it is already right before the
// window is resized: 16 gives 24.
int FieldHeight(const ComboBox& cb) { return cb.fieldItemHeight + kFieldPadding; }

void ComboFocusGained(ComboBox& cb) {
  // Combo box and edit count as one for focus; the flag keeps the parent to one CBN_SETFOCUS until
  // the focus really leaves.
  if (cb.focused) return;
  cb.focused = true;
  InvalidateRect(cb.self, nullptr, TRUE);
  NotifyParent(cb.self, CBN_SETFOCUS);
}

void ComboFocusLost(ComboBox& cb, HWND next) {
  // Focus moving between the combo box and its edit is no loss. The null test matters without an
  // edit: focus going to no window would otherwise equal the null edit and be ignored.
  if (!cb.focused || next == cb.self || (next != nullptr && next == cb.edit)) return;
  // Closing first means the parent gets the cancel and close-up notifications before
  // CBN_KILLFOCUS.
  ComboCloseUp(cb.self, false);
  cb.focused = false;
  InvalidateRect(cb.self, nullptr, TRUE);
  NotifyParent(cb.self, CBN_KILLFOCUS);
}


void ComboCloseUp(HWND combo, bool accept) {
  ComboBox* state = ComboBoxOf(combo);
  if (state == nullptr || !state->dropped) return;
  ComboBox& cb = *state;
  // Cleared before any notification goes out, so a nested call from a handler or a focus change
  // returns at once.
  cb.dropped = false;
  if (accept && cb.edit != nullptr) MatchEditText(cb);
  if (!accept && CurrentSelection(cb) != cb.selectionAtDrop) {
    // Goes back to the selection held at opening; -1 clears it again.
    ToList(cb, LB_SETCURSEL, static_cast<WPARAM>(cb.selectionAtDrop), 0);
  }
  // Runs after a cancel too: if item 3 was reported while browsing and 1 is restored, the parent
  // is told of the change back.
  SelectionChanged(cb);
  NotifyParent(combo, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // The parent's handler may have destroyed the combo box, which frees `cb`, so the handle passed
  // in is tested before the state is touched again.
  if (!IsWindow(combo)) return;
  ShowWindow(cb.list, SW_HIDE);
  // The capture may have passed to another window by now, and that one must not lose it.
  if (GetCapture() == cb.list) ReleaseCapture();
  InvalidateRect(combo, nullptr, TRUE);
  NotifyParent(combo, CBN_CLOSEUP);
}

void RegisterComboBoxClass() { RegisterControlClass(u"ComboBox", ComboBoxProc); }

}  // namespace winapi::detail

// The caller sets `cbSize` beforehand; the window procedure fills in the rest, and FALSE means the
// structure was refused.
BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
  return static_cast<BOOL>(SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}
