/*
 * Answers the list control's messages by turning them into list-view messages for a native child
 * window. The constructor records only styles and an identifier; `ListWindow` makes the window
 * when a method first needs it and a parent window exists, and later calls reuse the stored
 * handle. Most row, column and colour methods reach it through `ToList`. Drawing, sizing, moving,
 * enabling, freeing and cloning come from the shared `WindowedControlMethods`, which is given
 * `ListWindow` as its way to get the window. The method table must be installed before a list is
 * created.
 */
#include "ui/framework/controls/list_control.h"

#include <string>

#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/views/view.h"
#include "winapi/controls/listview.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// List-view messages whose look the window layer's list view keeps to itself.
constexpr UINT kSetBkColor = LVM_FIRST + 1;
constexpr UINT kSetTextColor = LVM_FIRST + 36;
constexpr UINT kSetTextBkColor = LVM_FIRST + 38;
constexpr UINT kSetSelectionMark = LVM_FIRST + 67;

// The limit counts the terminating zero, so at most 259 units of text are kept.
constexpr std::size_t kTextUnits = 260;
constexpr DWORD kDefaultStyle = LVS_REPORT | LVS_NOCOLUMNHEADER;  // 0x4001
constexpr DWORD kDefaultExStyle = LVS_EX_FULLROWSELECT;           // 0x20


// A null text becomes an empty one, and 300 units are cut to 259. The result is a modifiable
// string because the list-view structures take a non-const text pointer.
std::u16string Wide(const char* utf8) {
  std::u16string wide = bytes::Utf8ToUtf16(utf8 != nullptr ? std::string_view(utf8) : std::string_view());
  if (wide.size() >= kTextUnits) wide.resize(kTextUnits - 1);
  return wide;
}

// Without a parent window this answers null and stores nothing, so a later message tries again
// once the control has a parent.
HWND ListWindow(ObjRef self) {
  if (HWND hwnd = ControlOwnWindow(self)) return hwnd;
  HWND parent = ControlParentWindow(self);
  if (parent == nullptr) return nullptr;
  const RECT r = ControlDeviceRect(self, parent, ViewBounds(self));
  // The child, tab-stop and visibility bits are added here, so the stored style needs only the
  // list-view part.
  const DWORD style = static_cast<DWORD>(LoadInstanceI32(self, kListControlStyleOffset)) | WS_CHILD | WS_TABSTOP |
                      (ViewIsVisible(self) ? WS_VISIBLE : 0);
  HWND hwnd = CreateWindowExW(0, u"SysListView32", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(LoadInstanceI32(self, kListControlIdOffset))),
                              nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  SetControlOwnWindow(self, hwnd);
  // Links the window back to its control, for code that has only the window handle.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
  // A mask of zero makes the list view take the whole extended style from the last argument.
  if (const auto ex = static_cast<DWORD>(LoadInstanceI32(self, kListControlExStyleOffset)))
    SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex));
  EnableControlWindow(self, hwnd);
  return hwnd;
}

// With no window to be had the answer is 0, so an item count taken then reads as an empty list.
LRESULT ToList(ObjRef self, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = ListWindow(self);
  return hwnd != nullptr ? SendMessageW(hwnd, message, wParam, lParam) : 0;
}

// The base constructor gets the same arguments and takes the frame from the first; the other three
// are kept for `ListWindow`. No window is made here.
intptr_t NewListControl(uint32_t cls, MessageArgs a) {
  const ObjRef list = ObjRef(ControlBaseMethod(kMsgNewMView, cls, a));
  StoreInstanceI32(list, kListControlStyleOffset, a.Int(1));
  StoreInstanceI32(list, kListControlExStyleOffset, a.Int(2));
  StoreInstanceI32(list, kListControlIdOffset, a.Int(3));
  return list;
}

// The plain view constructor supplies defaults for the longer one. It sends the message to the
// class instead of calling the function, so a class with its own `NewMListControl` method has that
// one run.
intptr_t NewView(uint32_t cls, MessageArgs a) {
  return SendToClass(ClassId(cls), kMsgNewMListControl, a.Ptr<const Rect>(0), int32_t(kDefaultStyle),
                     int32_t(kDefaultExStyle), int32_t(0));
}

// Arguments are position, title, alignment and width; the position also serves as the subitem
// number. A missing window gives -1, the same answer the list view gives on failure.
intptr_t InsertColumn(uint32_t self, MessageArgs a) {
  std::u16string title = Wide(a.Ptr<const char>(1));
  LVCOLUMNW column{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, a.Int(2), a.Int(3), title.data(), 0, a.Int(0)};
  HWND hwnd = ListWindow(self);
  return hwnd != nullptr ? SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(a.Int(0)),
                                        reinterpret_cast<LPARAM>(&column))
                         : -1;
}

// Arguments are row and text; image and item data start at zero. The result is the row actually
// used, or -1.
intptr_t InsertItem(uint32_t self, MessageArgs a) {
  std::u16string text = Wide(a.Ptr<const char>(1));
  LVITEMW item{LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE, a.Int(0), 0, 0, 0, text.data(), 0, 0, 0};
  HWND hwnd = ListWindow(self);
  return hwnd != nullptr ? SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) : -1;
}

// The check box is a state image whose number, counted from 1, sits in bits 12 to 15: 1 is
// unchecked (0x1000), 2 is checked (0x2000). The mask leaves the row's selection and focus bits
// alone.
intptr_t SetCheck(uint32_t self, MessageArgs a) {
  LVITEMW item{};
  item.state = (a.Int(1) != 0 ? 2u : 1u) << 12;
  item.stateMask = LVIS_STATEIMAGEMASK;
  ToList(self, LVM_SETITEMSTATE, static_cast<WPARAM>(a.Int(0)), reinterpret_cast<LPARAM>(&item));
  return 0;
}

// Reverses `SetCheck`: 0x2000 gives 2 - 1 = 1 and 0x1000 gives 0. A row without a state image, or
// a control without a window, gives -1.
intptr_t GetCheck(uint32_t self, MessageArgs a) {
  const LRESULT state = ToList(self, LVM_GETITEMSTATE, static_cast<WPARAM>(a.Int(0)), LVIS_STATEIMAGEMASK);
  return ((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
}

// Arguments are row, column and text. The row travels in the message parameter, so the structure
// carries just the column and the text.
intptr_t SetItemText(uint32_t self, MessageArgs a) {
  std::u16string text = Wide(a.Ptr<const char>(2));
  LVITEMW item{};
  item.iSubItem = a.Int(1);
  item.pszText = text.data();
  ToList(self, LVM_SETITEMTEXTW, static_cast<WPARAM>(a.Int(0)), reinterpret_cast<LPARAM>(&item));
  return 0;
}

// The message number is a template parameter because the method table holds plain function
// pointers with no room for extra data.
template <UINT kMessage>
intptr_t Forward(uint32_t self, MessageArgs a) {
  return ToList(self, kMessage, static_cast<WPARAM>(a.Int(0)), 0);
}
// The cast through an unsigned type keeps a colour such as 0xFFFFFFFF from being sign-extended to
// 64 bits.
template <UINT kMessage>
intptr_t ForwardColour(uint32_t self, MessageArgs a) {
  return ToList(self, kMessage, 0, static_cast<LPARAM>(static_cast<uint32_t>(a.Int(0))));
}

// Replaces the whole extended style of the window and answers the previous one. The style stored
// in the control is left as it was built.
intptr_t SetExtendedStyle(uint32_t self, MessageArgs a) {
  return ToList(self, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(static_cast<uint32_t>(a.Int(0))));
}
intptr_t GetItemCount(uint32_t self, MessageArgs) { return ToList(self, LVM_GETITEMCOUNT, 0, 0); }
// Asking for the handle also makes the window when it can be made.
intptr_t GetList(uint32_t self, MessageArgs) {
  return reinterpret_cast<intptr_t>(ListWindow(self));
}
intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

// The check reads the stored handle directly, so a mouse-down does not create the window.
intptr_t ListControlMouseDown(uint32_t self, MessageArgs) {
  // Input to the list belongs to the list view; a framework mouse-down is not expected.
  if (Send(self, kMsgMCtrlIsEnabled) && ControlOwnWindow(self) != nullptr) Failure(kErrNotEnoughMemory, 0);
  return 0;
}

using ListWindowMethods = WindowedControlMethods<ListWindow>;

struct ListMethod {
  MessageId message;
  Method method;
};
const ListMethod kListMethods[] = {
    {kMsgNewMListControl, NewListControl},
    {kMsgNewMView, NewView},
    {kMsgMLCInsertColumn, InsertColumn},
    {kMsgMLCInsertItem, InsertItem},
    {kMsgMLCSetCheck, SetCheck},
    {kMsgMLCDeleteItem, Forward<LVM_DELETEITEM>},
    {kMsgMLCDeleteAllItems, Forward<LVM_DELETEALLITEMS>},
    {kMsgMLCSetBkColor, ForwardColour<kSetBkColor>},
    {kMsgMLCSetTextBkColor, ForwardColour<kSetTextBkColor>},
    {kMsgMLCSetTextColor, ForwardColour<kSetTextColor>},
    {kMsgMLCSetItemText, SetItemText},
    {kMsgMLCSetSelectionMark, Forward<kSetSelectionMark>},
    {kMsgMLCSetExtendedStyle, SetExtendedStyle},
    {kMsgMLCGetItemCount, GetItemCount},
    {kMsgMLCGetCheck, GetCheck},
    {kMsgMLCGetList, GetList},
    {kMsgMCtrlGetValue, Nothing},
    {kMsgMCtrlSetValue, Nothing},
    {kMsgMRespMouseDown, ListControlMouseDown},
    {kMsgMViewDraw, ListWindowMethods::Draw},
    {kMsgMViewSizeTo, ListWindowMethods::SizeTo},
    {kMsgMViewMoveTo, ListWindowMethods::MoveTo},
    {kMsgMCtrlSetEnabled, ListWindowMethods::SetEnabled},
    {kMsgFree, ListWindowMethods::Free},
    {kMsgClone, ListWindowMethods::Clone},
};

}  // namespace

// The size must be set before an instance exists, since the constructor writes fields up to byte
// 138.
void InstallListControlMethods() {
  SetFrameworkInstanceSize(kClassMListControl, kListControlSize);
  for (const ListMethod& r : kListMethods) DefineMethod(kClassMListControl, r.message, r.method);
}

}  // namespace ui::framework
