/*
 * Builds a search field from two nested windows: a container made on first demand, and inside it
 * an EDIT that SearchEditSetup subclasses. The control holds the container, and the container's
 * extra bytes hold the control and the edit, so each side can find the other. Framework messages
 * travel down through the container, while text changes and menu choices come back as WM_COMMAND
 * and are turned into the control's action. The current mode lives in the edit's block once that
 * exists; until then the stored initial mode answers for it.
 */
#include "ui/framework/controls/search_field.h"

#include <algorithm>
#include <cstring>

#include "bytes/text_conversion.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/search_edit.h"
#include "ui/framework/views/view.h"
#include "ui/platform/services/dialog_helpers.h"
#include "winapi/controls/edit.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr DWORD kContainerStyle = WS_CHILD | WS_CLIPSIBLINGS;  // 0x44000000, shown later
// ES_MULTILINE is needed for the formatting rectangle that keeps text clear of the buttons, and
// ES_AUTOHSCROLL scrolls a long line instead of wrapping it.
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_MULTILINE;  // 0x50010084
// Follows the 32-bit control reference at offset 0, so the window class needs 4 bytes plus the
// size of a pointer as extra space.
constexpr int kEditSlot = 4;

// Clears the whole field and copies at most one byte less than its size, so the stored text is
// terminated even when it is cut. Null stores an empty text.
void StoreText(ObjRef self, int32_t offset, const char* text) {
  char* field = reinterpret_cast<char*>(HandleData(self) + offset);
  std::memset(field, 0, kSearchFieldTextSize);
  if (text) std::memcpy(field, text, strnlen(text, kSearchFieldTextSize - 1));
}

int16_t InitialMode(ObjRef self) { return int16_t(LoadU16Field(self, kSearchFieldModeOffset)); }

HWND EditOf(HWND container) {
  return container ? reinterpret_cast<HWND>(GetWindowLongPtrW(container, kEditSlot)) : nullptr;
}
ObjRef SearchControlOf(HWND container) {
  return ObjRef(GetWindowLongW(container, 0));
}

void ShowAndRaise(ObjRef control, HWND window) {
  ShowWindow(window, ViewIsVisible(control) ? SW_SHOWNORMAL : SW_HIDE);
  BringWindowToTop(window);
}

// The edit's rectangle in the container: item 1 of the template dialog, else the whole
// container (the control's device rectangle at the container's origin).
RECT EditRect(ObjRef self, const RECT& device) {
  // A device rectangle from (100, 20) to (300, 44) becomes (0, 0) to (200, 24), since the edit is
  // placed relative to the container.
  const RECT whole{0, 0, device.right - device.left, device.bottom - device.top};
  const int32_t templateId = LoadInstanceI32(self, kSearchFieldTemplateOffset);
  if (templateId < 0) return whole;
  RECT e = whole;
  // The dialog is created only to measure its item and is destroyed at once. If the dialog or the
  // item is missing, the edit fills the container.
  if (HWND dialog = platform::CreateModelessDialog(templateId)) {
    RECT item{};
    if (platform::GetDlgItemScreenRect(&item, dialog, 1)) e = item;
    DestroyWindow(dialog);
  }
  return e;
}

intptr_t GetSearchHandle(uint32_t self, MessageArgs) {
  // An existing window is shown or hidden again on every request, so asking for the handle also
  // brings its visibility in line with the view.
  if (HWND container = ControlHandleField(self)) {
    ShowAndRaise(self, container);
    return reinterpret_cast<intptr_t>(container);
  }
  HWND parent = SuperviewControlWindow(self);
  if (!parent) return 0;
  Send(self, kMsgMViewFocus);
  const RECT d = ControlDeviceRect(self, parent, ViewBounds(self));
  graphics::GForceSync();
  HWND container = CreateWindowExW(0, u"MSearchField", u"", kContainerStyle, d.left, d.top, d.right - d.left,
                                   d.bottom - d.top, parent, nullptr, nullptr, nullptr);
  if (!container) {
    // Balances the focus message sent above; both ways out after that message have to send it.
    Send(self, kMsgMViewUnfocus);
    return 0;
  }
  const RECT e = EditRect(self, d);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"EDIT", u"", kEditStyle, e.left, e.top, e.right - e.left,
                              e.bottom - e.top, container, nullptr, nullptr, nullptr);
  // A missing edit does not undo the container: the slot then holds null, which the functions
  // using it accept.
  if (edit) {
    SearchEditSetup(edit);
    // Has to follow the setup, which starts the block with mode 0.
    if (SearchEditData* data = SearchEditDataOf(edit)) data->mode = InitialMode(self);
  }
  SetWindowLongW(container, 0, LONG(self));
  SetWindowLongPtrW(container, kEditSlot, reinterpret_cast<LONG_PTR>(edit));
  SetControlHandleField(self, container);
  EnableControlWindow(self, container);
  ShowAndRaise(self, container);
  Send(self, kMsgMViewUnfocus);
  return reinterpret_cast<intptr_t>(container);
}

// Makes the window if it can, unlike ControlHandleField, which only reads the stored handle. Use
// it where the window has to exist.
HWND Container(ObjRef self) { return reinterpret_cast<HWND>(Send(self, kMsgMCtrlGetHandle)); }

intptr_t NewSearchFieldMethod(uint32_t cls, MessageArgs a) {
  return NewSearchField(ClassId(cls), *a.Ptr<const Rect>(0), int16_t(a.Int(1)), uint32_t(a.Int(2)),
                        int16_t(a.Int(3)), a.Ptr<const char>(4), a.Ptr<const char>(5));
}

intptr_t GetTextMethod(uint32_t self, MessageArgs a) {
  return SearchFieldGetText(self, a.Ptr<char>(0), uint16_t(a.Int(1)));
}

intptr_t SetKeyboardFocus(uint32_t self, MessageArgs) {
  if (HWND edit = EditOf(Container(self)); edit && GetFocus() != edit) SetFocus(edit);
  return 0;
}

intptr_t SetSearchValue(uint32_t self, MessageArgs a) {
  if (SearchEditData* d = SearchEditDataOf(EditOf(Container(self)))) d->mode = int16_t(a.Int(0) & 0xFFFF);
  return 0;
}

intptr_t GetSearchValue(uint32_t self, MessageArgs) {
  HWND container = Container(self);
  // The mode is returned as a 16.16 value: mode 2 gives 0x20000, and a stored 0xFFFF gives -65536,
  // which is -1.0.
  if (!container) return intptr_t(int32_t(uint32_t(uint16_t(InitialMode(self))) << 16));
  const SearchEditData* d = SearchEditDataOf(EditOf(container));
  return d ? intptr_t(int32_t(uint32_t(uint16_t(d->mode)) << 16)) : 0;
}

// Drawing and mouse presses need nothing from the framework, because the child windows receive
// their own paint and mouse messages.
intptr_t SearchDoesNothing(uint32_t, MessageArgs) {
  return 0;
}

// Takes its maximum width when offered at least that much, else nothing.
intptr_t SearchSizeTo(uint32_t self, MessageArgs a) {
  const Fixed maxWidth = Fixed(Send(self, kMsgMViewGetMaxWidth));
  // With a maximum of 200, an offer of 250 gives 200 and an offer of 150 gives 0. The height is
  // taken as offered.
  const Fixed w = a.Int(0) >= maxWidth ? maxWidth : 0, h = a.Int(1);
  const MessageArg args[2] = {MessageArg(w), MessageArg(h)};
  ControlBaseMethod(kMsgMViewSizeTo, self, MessageArgs(args, 2));
  if (HWND container = Container(self))
    SetWindowPos(container, nullptr, 0, 0, FixedRound(w), FixedRound(h), SWP_NOMOVE | SWP_NOACTIVATE);
  return 0;
}

// The position is taken as pixels of the toolbar's window; the container stands at its top.
intptr_t SearchMoveTo(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewMoveTo, self, a);
  if (HWND container = Container(self))
    SetWindowPos(container, nullptr, FixedRound(a.Int(0)), 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}

intptr_t SetSearchEnabled(uint32_t self, MessageArgs a) {
  ControlBaseMethod(kMsgMCtrlSetEnabled, self, a);
  EnableControlWindow(self, Container(self));
  return 0;
}

intptr_t SetSearchVisible(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewSetVisible, self, a);
  // Called for its effect: the handle request makes the window if needed and shows or hides it by
  // the visibility just stored.
  Container(self);
  return 0;
}

intptr_t FreeSearchField(uint32_t self, MessageArgs a) {
  // Reads the stored handle directly, since asking through Container could create a window just to
  // destroy it.
  FreeControlAndWindow(self, a, ControlHandleField(self));
  return 0;
}

struct SearchFieldMethod {
  MessageId message;
  Method method;
};
constexpr SearchFieldMethod kSearchMethods[] = {
    {kMsgNewMSearchField, NewSearchFieldMethod},
    {kMsgMSearchFieldGetText, GetTextMethod},
    {kMsgMCtrlGetHandle, GetSearchHandle},
    {kMsgMCtrlSetKeyboardFocus, SetKeyboardFocus},
    {kMsgMCtrlSetValue, SetSearchValue},
    {kMsgMCtrlGetValue, GetSearchValue},
    {kMsgMRespMouseDown, SearchDoesNothing},
    {kMsgMViewDraw, SearchDoesNothing},
    {kMsgMViewSizeTo, SearchSizeTo},
    {kMsgMViewMoveTo, SearchMoveTo},
    {kMsgMCtrlSetEnabled, SetSearchEnabled},
    {kMsgMViewSetVisible, SetSearchVisible},
    {kMsgFree, FreeSearchField},
};

}  // namespace

// Only fills in the instance; no window is made until the handle is first asked for. The texts are
// copied, so the caller keeps its own strings.
ObjRef NewSearchField(ClassId cls, const Rect& frame, int16_t templateId, uint32_t reserved, int16_t initialMode,
                      const char* firstText, const char* secondText) {
  const MessageArg args[1] = {MessageArg(&frame)};
  const ObjRef self = ObjRef(ControlBaseMethod(kMsgNewMView, cls, MessageArgs(args, 1)));
  StoreInstanceI32(self, kSearchFieldTemplateOffset, templateId);
  StoreU32Field(self, kSearchFieldReservedOffset, reserved);
  StoreU16Field(self, kSearchFieldModeOffset, uint16_t(initialMode));
  StoreText(self, kSearchFieldFirstTextOffset, firstText);
  StoreText(self, kSearchFieldSecondTextOffset, secondText);
  return self;
}

// Gives the whole text or none: "abc" needs a size of 4 with its terminator, and a smaller buffer
// gets an empty string and the result 0, so no UTF-8 character is cut in half. Without an edit the
// buffer is left untouched. At most kSearchFieldTextSize UTF-16 units are read.
intptr_t SearchFieldGetText(ObjRef control, char* buffer, uint16_t size) {
  HWND edit = SearchFieldEdit(control);
  if (!edit || !buffer || size == 0) return 0;
  char16_t wide[kSearchFieldTextSize + 1] = {};
  const int n = GetWindowTextW(edit, wide, kSearchFieldTextSize + 1);
  std::string utf8;
  const bool converted = bytes::WideToUtf8(std::u16string_view(wide, size_t(std::max(n, 0))), utf8);
  if (!converted || utf8.size() + 1 > size) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
  return 1;
}

// Does nothing until the window exists. As the edit is multiline, setting its text sends no
// EN_CHANGE, so the control's action is not performed.
void SearchFieldSetText(ObjRef control, std::string_view text) {
  if (HWND edit = SearchFieldEdit(control)) SetWindowTextW(edit, bytes::Utf8ToWide(text).c_str());
}

HWND SearchFieldContainer(ObjRef control) { return ControlHandleField(control); }
HWND SearchFieldEdit(ObjRef control) { return EditOf(ControlHandleField(control)); }

LRESULT CALLBACK SearchFieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintParentBackground(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // No erasing is needed, because the paint above copies the parent's background over the
      // window; erasing first would only flicker.
      return 0;
    case WM_COMMAND: {
      const ObjRef control = SearchControlOf(hwnd);
      HWND edit = EditOf(hwnd);
      // The slot is zero until GetSearchHandle fills it in, so notifications sent while the edit
      // is being created are dropped.
      if (!control) return 0;
      if (lParam != 0 && reinterpret_cast<HWND>(lParam) == edit) {
        if (HIWORD(wParam) == EN_CHANGE) Send(control, kMsgMCtrlPerformAction);
      } else if (lParam == 0) {
        if (SearchEditData* d = SearchEditDataOf(edit)) {
          // Item 40002 becomes mode 2. The mode is stored before the action, so a handler that
          // asks for the value already gets the new one.
          d->mode = int16_t(uint16_t(wParam - kSearchModeFirstItem));
          Send(control, kMsgMCtrlPerformAction);
        }
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void InstallSearchFieldMethods() {
  SetFrameworkInstanceSize(kClassMSearchField, kSearchFieldSize);
  for (const SearchFieldMethod& r : kSearchMethods)
    DefineMethod(kClassMSearchField, r.message, r.method);
}

}  // namespace ui::framework
