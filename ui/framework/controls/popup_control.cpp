/*
 * Runs a titled drop-down list as a framework control backed by a native "MPopup" window with a
 * combo box inside. `PopupGetWindow` builds both on first need and stores the handles; most
 * methods go through it, so the value, size and visibility reach the real window. In the other
 * direction, `PopupProc` paints the title, serves the owner-drawn entries and turns a confirmed
 * choice into the control's action. The "MPopup" window class must be registered, with room for
 * the control reference and two pointers, before the first window is made.
 */
#include "ui/framework/controls/popup_control.h"

#include <cstring>
#include <string>

#include "bytes/text_conversion.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/canvas/text_helpers.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/combo_subclasses.h"
#include "ui/framework/views/view.h"
#include "ui/platform/services/resource_access.h"
#include "winapi/controls/combobox.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// The control reference fills the first 4 bytes of the window's extra storage, so the pointers
// start at 4 and, with 8-byte pointers, at 12.
constexpr int kComboSlot = 4;
constexpr int kForwardSlot = 4 + int(sizeof(LONG_PTR));
constexpr int kComboLeft = 70;      // from the title's left edge
constexpr int kComboWidth = 150;
// For a drop-down combo box the height given at creation includes the opened list, not just the
// closed field.
constexpr int kComboListHeight = 350;
constexpr int kMaxTitleUnits = 520;

HWND ComboOf(HWND popup) { return popup ? reinterpret_cast<HWND>(GetWindowLongPtrW(popup, kComboSlot)) : nullptr; }
// Answers null until `PopupGetWindow` has stored the reference, so messages sent while the window
// is being created find no control.
ObjRef ControlOf(HWND popup) { return ObjRef(GetWindowLongW(popup, 0)); }

// Hands a message on to the popup window's parent.
LRESULT ForwardToParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(hwnd);
  return parent ? SendMessageW(parent, message, wParam, lParam) : 0;
}
using ForwardProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Clearing the whole field and copying at most one byte less than its size leaves a terminating
// zero for a title of any length. A null title is stored as empty.
void StoreTitle(ObjRef self, const char* title) {
  char* field = reinterpret_cast<char*>(HandleData(self) + kPopupTitleOffset);
  std::memset(field, 0, kPopupTitleSize);
  if (title) std::memcpy(field, title, strnlen(title, kPopupTitleSize - 1));
}
const char* Title(ObjRef self) { return reinterpret_cast<const char*>(HandleData(self) + kPopupTitleOffset); }
int16_t Entry(ObjRef self) { return int16_t(LoadU16Field(self, kPopupEntryOffset)); }

// Shared by both constructors. The base constructor sees the frame alone; the rest goes into the
// popup's own fields, the title offset as two 32-bit numbers, x then y.
ObjRef MakeControl(ClassId cls, const Rect& frame, FixedPoint titleOffset, int16_t entry, const char* title) {
  const MessageArg args[1] = {MessageArg(&frame)};
  const ObjRef self = ObjRef(ControlBaseMethod(kMsgNewMView, cls, MessageArgs(args, 1)));
  StoreInstanceI32(self, kPopupTitleOffsetOffset, titleOffset.x);
  StoreInstanceI32(self, kPopupTitleOffsetOffset + 4, titleOffset.y);
  StoreU16Field(self, kPopupEntryOffset, uint16_t(entry));
  StoreTitle(self, title);
  return self;
}

// Brings the window in line with the view's visibility. It runs each time the window is fetched,
// which is what `SetPopupVisible` relies on.
void PopupShow(ObjRef self, HWND window) {
  WithViewFocus(self, [&] {
    graphics::GForceSync();
    ShowWindow(window, ViewIsVisible(self) ? SW_SHOW : SW_HIDE);
  });
}

// The combo box of a popup window at `at`, filled from the "STR" list; null when it cannot be
// made.
HWND PopupMakeCombo(HWND parent, int list, POINT at) {
  // Owner drawing makes the combo box send its measure, draw and delete messages to the popup
  // window, where `PopupProc` answers them.
  constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST;
  HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", kStyle, at.x, at.y, kComboWidth, kComboListHeight, parent,
                               nullptr, nullptr, nullptr);
  if (!combo) return nullptr;
  for (int n = 1;; ++n) {
    std::string text;
    // Strings are numbered from 1 and the list has no stored length, so the first missing or empty
    // string ends it. An empty string in the middle would hide those after it.
    if (!platform::GetIndexedString(text, list, n) || text.empty()) break;
    const int index = ComboAddItem(combo, text.c_str());
    // A negative index means the entry was not added, so there is nothing to mark.
    if (index >= 0) ComboItemSetSelectable(combo, index, 1);
  }
  ComboSetSelection(combo, 0);
  SelectOnInputInstall(combo);
  return combo;
}

HWND Window(ObjRef self) { return PopupGetWindow(self); }

// The title rectangle in the popup window's own client coordinates: the bounds place the
// window in its parent, so the title and the list are placed from the window's corner.
RECT TitleRectInWindow(ObjRef self) {
  // With bounds from 100 to 400 and a title offset of 10, the window starts at 100 and the title
  // at 110, which gives 10 to 300 inside the window.
  const RECT w = PopupTitleRect(self, false);
  RECT t = PopupTitleRect(self, true);
  return RECT{t.left - w.left, t.top - w.top, t.right - w.left, t.bottom - w.top};
}

void PopupPaint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c{};
  GetClientRect(hwnd, &c);
  const ObjRef self = ControlOf(hwnd);
  // A window not yet tied to a control uses its whole client area for the title.
  RECT t = self ? TitleRectInWindow(self) : c;
  t.top += 3;
  t.bottom -= 3;
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  HPEN shadow = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
  SelectObject(dc, shadow);
  // The line runs one pixel past both sides because `LineTo` leaves out its end point; this way
  // the bottom edge is covered over its full width.
  MoveToEx(dc, c.left - 1, c.bottom - 1, nullptr);
  LineTo(dc, c.right + 1, c.bottom - 1);
  // A pen must not be deleted while it is selected, so a stock pen takes its place first.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(shadow);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  char16_t text[512 + 1] = {};
  const int n = GetWindowTextW(hwnd, text, 512 + 1);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, n, &extent);
  // The rectangle is cut to the measured text width, so the title is not limited by the control's
  // right edge.
  t.left += 3;
  t.right = t.left + extent.cx;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text, n, &t, DT_VCENTER);
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// The control's own cursor comes first, then the application's default. When neither exists the
// cursor is left alone.
void SetCursorOfControl(HWND hwnd) {
  const ObjRef self = ControlOf(hwnd);
  ObjRef cursor = self && RespondsTo(self, kMsg_MViewGetCursor) ? ObjRef(Send(self, kMsg_MViewGetCursor)) : kNullObject;
  if (!cursor && TheApp()) cursor = ObjRef(Send(TheApp(), kMsgMAppDefaultCursor));
  if (cursor) Send(cursor, kMsgMCursorSet);
}

// Argument 4 is not read, but callers must still pass something there to keep the flags and the
// entry in their places.
intptr_t NewPopupMethod(uint32_t cls, MessageArgs a) {
  return NewPopup(ClassId(cls), *a.Ptr<const Rect>(0), *a.Ptr<const FixedPoint>(1), a.Ptr<const char>(2),
                  uint32_t(a.Int(3)), uint16_t(a.Int(5)), int16_t(a.Int(6)));
}
intptr_t NewFromResMethod(uint32_t cls, MessageArgs a) {
  return NewPopupFromRes(ClassId(cls), *a.Ptr<const Rect>(0), *a.Ptr<const FixedPoint>(1), a.Int(2),
                         int16_t(a.Int(3)), a.Ptr<const char>(4));
}

// Entries count from 1 and the combo box from 0, so 3 selects index 2. Both 0 and 1 select the
// first entry.
intptr_t SetValue(uint32_t self, MessageArgs a) {
  const int32_t v = a.Int(0);
  if (HWND combo = ComboOf(Window(self))) ComboSetSelection(combo, v == 0 ? 0 : v - 1);
  return 0;
}

// The answer is a 16.16 fixed-point entry number: index 2 becomes 3, returned as 0x30000. No
// selection is -1 and gives 0. Without a window the stored initial entry is answered in the same
// form.
intptr_t GetValue(uint32_t self, MessageArgs) {
  HWND window = Window(self);
  if (!window) return intptr_t(int32_t(uint32_t(uint16_t(Entry(self))) << 16));
  HWND combo = ComboOf(window);
  const int selection = combo ? ComboGetSelection(combo) : -1;
  return intptr_t(int32_t(uint32_t(uint16_t(selection + 1)) << 16));
}

intptr_t SetPopupEnabled(uint32_t self, MessageArgs a) {
  ControlBaseMethod(kMsgMCtrlSetEnabled, self, a);
  // Disabling the popup window also keeps input from the combo box, its child.
  if (HWND window = Window(self)) EnableWindow(window, a.Int(0) != 0);
  return 0;
}

// The base method runs first because the rectangle below is computed from the updated bounds. The
// combo box keeps its own size and position.
intptr_t PopupSizeTo(uint32_t self, MessageArgs a) {
  ControlBaseMethod(kMsgMViewSizeTo, self, a);
  if (HWND window = Window(self)) {
    WithViewFocus(self, [&] {
      graphics::GForceSync();
      const RECT r = PopupTitleRect(self, false);
      SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOMOVE);
    });
  }
  return 0;
}

intptr_t PopupMoveTo(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewMoveTo, self, a);
  if (HWND window = Window(self)) {
    WithViewFocus(self, [&] {
      graphics::GForceSync();
      // The title offset is left out: it shifts the title inside the window, not the window in its
      // parent.
      const RECT r = PopupTitleRect(self, false);
      SetWindowPos(window, nullptr, r.left, r.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    });
  }
  return 0;
}

intptr_t SetPopupVisible(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewSetVisible, self, a);
  // Fetching the window is enough, as that shows or hides it to match the visibility just set.
  Window(self);
  return 0;
}

intptr_t Draw(uint32_t self, MessageArgs) {
  HWND window = Window(self);
  if (!window) return 0;
  graphics::GForceSync();
  EraseRect(ViewBounds(self));
  // Paints any pending area at once instead of waiting for the message queue.
  UpdateWindow(window);
  return 0;
}

// The combo box receives its mouse input directly from the system, so the framework's mouse-down
// has nothing to do.
intptr_t PopupDoesNothing(uint32_t, MessageArgs) {
  return 0;
}

intptr_t FreePopup(uint32_t self, MessageArgs a) {
  // Uses the stored handle instead of `Window`, which could create a window just to destroy it.
  FreeControlAndWindow(self, a, ControlHandleField(self));
  return 0;
}

intptr_t Clone(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(ControlBaseMethod(kMsgClone, self, a));
  // The copy must not share the original's window, or freeing one would take it from the other.
  // With a null handle it makes its own on first need.
  if (copy) SetControlHandleField(copy, nullptr);
  return copy;
}

struct PopupMethod {
  MessageId message;
  Method method;
};
constexpr PopupMethod kPopupMethods[] = {
    {kMsgNewMPopup, NewPopupMethod},
    {kMsgNewMPopupFromRes, NewFromResMethod},
    {kMsgMCtrlSetValue, SetValue},
    {kMsgMCtrlGetValue, GetValue},
    {kMsgMCtrlSetEnabled, SetPopupEnabled},
    {kMsgMViewSizeTo, PopupSizeTo},
    {kMsgMViewMoveTo, PopupMoveTo},
    {kMsgMViewSetVisible, SetPopupVisible},
    {kMsgMViewDraw, Draw},
    {kMsgMRespMouseDown, PopupDoesNothing},
    {kMsgFree, FreePopup},
    {kMsgClone, Clone},
};

}  // namespace

ObjRef NewPopup(ClassId cls, const Rect& frame, FixedPoint titleOffset, const char* title, uint32_t value,
                uint16_t flags, int16_t entry) {
  const ObjRef self = MakeControl(cls, frame, titleOffset, entry, title);
  StoreInstanceI32(self, kPopupIdentifierOffset, 0);
  StoreU32Field(self, kPopupValueOffset, value);
  StoreU16Field(self, kPopupFlagsOffset, flags);
  return self;
}

// The identifier becomes the child identifier of the popup window when that is created.
ObjRef NewPopupFromRes(ClassId cls, const Rect& frame, FixedPoint titleOffset, int32_t identifier, int16_t entry,
                       const char* title) {
  const ObjRef self = MakeControl(cls, frame, titleOffset, entry, title);
  StoreInstanceI32(self, kPopupIdentifierOffset, identifier);
  return self;
}

// The offset moves only the left and top edges; right and bottom stay on the bounds, so the title
// area shrinks by the offset.
RECT PopupTitleRect(ObjRef control, bool withOffset) {
  Rect r = ViewBounds(control);
  if (withOffset) {
    r.left += LoadInstanceI32(control, kPopupTitleOffsetOffset);
    r.top += LoadInstanceI32(control, kPopupTitleOffsetOffset + 4);
  }
  return RectFromFixedRect(r);
}

// An existing window is returned after its visibility is refreshed. Without a parent the answer is
// null and nothing is stored, so a later call can still succeed.
HWND PopupGetWindow(ObjRef control) {
  if (HWND window = ControlHandleField(control)) {
    PopupShow(control, window);
    return window;
  }
  HWND parent = ControlParentWindow(control);
  if (!parent) return nullptr;
  HWND window = nullptr;
  WithViewFocus(control, [&] {
    const RECT w = RectFromFixedRect(ViewBounds(control));
    const RECT t = TitleRectInWindow(control);
    graphics::GForceSync();
    std::u16string title = bytes::Utf8ToWide(Title(control));
    if (title.size() > size_t(kMaxTitleUnits)) title.resize(kMaxTitleUnits);
    const auto id = reinterpret_cast<HMENU>(intptr_t(LoadInstanceI32(control, kPopupIdentifierOffset)));
    window = CreateWindowExW(0, u"MPopup", title.c_str(), WS_CHILD | WS_CLIPSIBLINGS, w.left, w.top,
                             w.right - w.left, w.bottom - w.top, parent, id, nullptr, nullptr);
    // Leaves only the lambda; the function then answers null with the handle field still empty.
    if (!window) return;
    SetWindowLongW(window, 0, LONG(control));
    // Stored before the combo box is made, so a nested request during the filling finds this
    // window instead of creating a second one.
    SetControlHandleField(control, window);
    HWND combo = PopupMakeCombo(window, kPopupStrings, POINT{t.left + kComboLeft, t.top});
    if (combo) ComboSetSelection(combo, Entry(control) - 1);
    // Stored after the filling and the initial selection, so a command arriving during them
    // matches no combo box and performs no action.
    SetWindowLongPtrW(window, kComboSlot, reinterpret_cast<LONG_PTR>(combo));
    PopupShow(control, window);
  });
  return window;
}

// Reads the stored handle, so asking for the combo box does not create the window; before that it
// answers null.
HWND PopupCombo(ObjRef control) { return ComboOf(ControlHandleField(control)); }

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The forwarding function is kept per window and called through its slot; an empty slot
      // turns forwarding off.
      SetWindowLongPtrW(hwnd, kForwardSlot, reinterpret_cast<LONG_PTR>(&ForwardToParent));
      return 0;
    case WM_PAINT:
      PopupPaint(hwnd);
      return 0;
    // `PopupPaint` fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
      return 0;
    // The first measure request arrives while the combo box is still being created, so this must
    // not depend on its stored handle.
    case WM_MEASUREITEM:
      ComboItemMeasure(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return 1;
    case WM_DRAWITEM:
      ComboItemDraw(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    // Sent for entries as they are removed, also when the combo box is destroyed, to release what
    // each entry holds.
    case WM_DELETEITEM:
      ComboItemFree(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam));
      return 1;
    case WM_COMMAND: {
      const ObjRef control = ControlOf(hwnd);
      HWND combo = ComboOf(hwnd);
      // Only a confirmed choice from this window's own combo box performs the action. Other
      // commands still cause a repaint and go on to the parent.
      if (control && combo && reinterpret_cast<HWND>(lParam) == combo && HIWORD(wParam) == CBN_SELENDOK)
        Send(control, kMsgMCtrlPerformAction);
      InvalidateRect(hwnd, nullptr, TRUE);
      if (auto forward = reinterpret_cast<ForwardProc>(GetWindowLongPtrW(hwnd, kForwardSlot)))
        forward(hwnd, message, wParam, lParam);
      return 0;
    }
    case WM_MOUSEMOVE:
      SetCursorOfControl(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The instance size must be in place before a popup is created, since the constructors write into
// the fields it adds.
void InstallPopupMethods() {
  SetFrameworkInstanceSize(kClassMPopup, kPopupSize);
  for (const PopupMethod& r : kPopupMethods) DefineMethod(kClassMPopup, r.message, r.method);
}

}  // namespace ui::framework
