#include "ui/framework/controls/button_control.h"

#include <string>

#include "bytes/utf.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window.h"
#include "winapi/controls/button.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr std::size_t kTitleUnits = 260;
// An image button's title names a bitmap resource of images this wide.
constexpr int kImageButtonWidth = 15;
constexpr int kImageButtonGrowth = 5;
constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | BS_MULTILINE;  // 0x40012000

// The standard button procedure that the subclass calls first (one serves every button).
WNDPROC g_buttonProc = nullptr;

ObjRef Title(ObjRef b) { return ObjRef(LoadInstanceI32(b, kButtonTitleOffset)); }
void SetTitleField(ObjRef b, ObjRef title) { StoreInstanceI32(b, kButtonTitleOffset, int32_t(title)); }
int16_t Kind(ObjRef b) { return int16_t(LoadU16Field(b, kButtonKindOffset)); }
bool State(ObjRef b) { return HandleData(b)[kButtonStateOffset] != 0; }
void SetStateField(ObjRef b, bool on) { HandleData(b)[kButtonStateOffset] = on ? 1 : 0; }

std::u16string WideTitle(std::string_view utf8) {
  std::u16string wide = bytes::Utf8ToUtf16(utf8);
  if (wide.size() >= kTitleUnits) wide.resize(kTitleUnits - 1);
  return wide;
}

DWORD KindStyle(int16_t kind) {
  switch (kind) {
    case kCheckBox: return BS_CHECKBOX;
    case kRadioButton: return BS_RADIOBUTTON;
    case kDefaultPushButton: return BS_DEFPUSHBUTTON;
    default: return BS_PUSHBUTTON;
  }
}

LRESULT CALLBACK ButtonSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = CallWindowProcW(g_buttonProc, hwnd, message, wParam, lParam);
  if (message != WM_LBUTTONUP) return answer;
  const ObjRef button = ObjRef(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  HWND parent = GetParent(hwnd);
  if (!button || parent == nullptr) return answer;
  POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  MapWindowPoints(hwnd, parent, &p, 1);
  RECT client{};
  GetClientRect(parent, &client);
  const FixedPoint at = FixedPointFromClient((client.bottom - client.top) << 16, p.x, p.y);
  MouseEvent event{at.x, at.y, 0, 1, 0};
  if (const ObjRef window = WindowObjectOf(parent)) Send(window, kMsgMWinSetFirstResponder, button);
  Send(button, kMsgMRespMouseDown, &event);
  SetFocus(parent);
  InvalidateRect(parent, nullptr, TRUE);
  return answer;
}

// The window, made the first time it is needed; null while the button is in no window.
HWND ButtonHwnd(ObjRef self) {
  if (HWND hwnd = ButtonWindow(self)) return hwnd;
  HWND parent = ControlParentWindow(self);
  if (parent == nullptr) return nullptr;
  const RECT r = ControlDeviceRect(self, parent, ViewBounds(self));
  const int16_t kind = Kind(self);
  const std::u16string title = kind == kImagePushButton ? u"" : WideTitle(MStrView(Title(self)));
  const DWORD style = kButtonStyle | KindStyle(kind) | (ViewIsVisible(self) ? WS_VISIBLE : 0);
  HWND hwnd = CreateWindowExW(0, u"BUTTON", title.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              parent, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  SetControlOwnWindow(self, hwnd);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonSubclassProc)));
  if (g_buttonProc == nullptr) g_buttonProc = previous;
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  if (State(self)) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  if (kind == kImagePushButton) {
    const std::string name(MStrView(Title(self)));
    HIMAGELIST images = ImageList_LoadImageA(nullptr, name.c_str(), kImageButtonWidth, kImageButtonGrowth,
                                             RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    if (images != nullptr) SetButtonImageList(hwnd, images, BUTTON_IMAGELIST_ALIGN_CENTER);
  }
  EnableControlWindow(self, hwnd);
  return hwnd;
}

intptr_t NewButton(uint32_t cls, MessageArgs a) {
  const int16_t kind = int16_t(a.Int(1));
  ObjRef title = NewMString(kClassMString, "Button");
  ObjRef button = kNullObject;
  WithCleanupOnFailure(
      [&] { button = ObjRef(ControlBaseMethod(kMsgNewMView, cls, a)); },
      [&] { SendFree(title); });
  StoreU16Field(button, kButtonKindOffset, uint16_t(kind));
  SetTitleField(button, Retain(title));
  return button;
}

intptr_t NewButtonView(uint32_t cls, MessageArgs a) {
  return SendToClass(ClassId(cls), kMsgNewMButton, a.Ptr<const Rect>(0), int32_t(kPushButton));
}

intptr_t NewButton2(uint32_t cls, MessageArgs a) {
  const ObjRef button = ObjRef(SendToClass(ClassId(cls), kMsgNewMButton, a.Ptr<const Rect>(0), a.Int(1)));
  Send(button, kMsgMBtnSetTitle, a.Ptr<const char>(2));
  return button;
}

intptr_t GetState(uint32_t self, MessageArgs) { return State(self); }

intptr_t GetTitle(uint32_t self, MessageArgs a) {
  MStrGet(Title(self), a.Ptr<char>(0), int32_t(kTitleUnits));
  return 0;
}

intptr_t SetState(uint32_t self, MessageArgs a) {
  const bool on = a.Int(0) != 0;
  if (on == State(self)) return 0;
  SetStateField(self, on);
  if (HWND hwnd = ButtonWindow(self)) SendMessageW(hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  return 0;
}

intptr_t SetTitle(uint32_t self, MessageArgs a) {
  const char* text = a.Ptr<const char>(0);
  const std::string_view utf8 = text != nullptr ? std::string_view(text) : std::string_view();
  const ObjRef old = Title(self);
  SetTitleField(self, Retain(NewMString(kClassMString, utf8)));
  if (old) Release(old);
  if (HWND hwnd = ButtonWindow(self)) SetWindowTextW(hwnd, WideTitle(utf8).c_str());
  return 0;
}

intptr_t SetButtonValue(uint32_t self, MessageArgs a) {
  return Send(self, kMsgMBtnSetState, int32_t(a.Int(0) != 0));
}
intptr_t GetButtonValue(uint32_t self, MessageArgs) {
  return State(self) ? 0x10000 : 0;
}

intptr_t ButtonMouseDown(uint32_t self, MessageArgs) {
  if (!Send(self, kMsgMCtrlIsEnabled) || ButtonWindow(self) == nullptr) return 0;
  if (Kind(self) == kCheckBox) Send(self, kMsgMBtnSetState, int32_t(!State(self)));
  if (Kind(self) == kRadioButton) Send(self, kMsgMBtnSetState, int32_t(1));
  Send(self, kMsgMCtrlPerformAction);
  return 0;
}

intptr_t FreeButton(uint32_t self, MessageArgs a) {
  const ObjRef title = Title(self);
  SetTitleField(self, kNullObject);
  if (title) Release(title);
  if (HWND hwnd = ButtonWindow(self); hwnd != nullptr && Kind(self) == kImagePushButton) {
    ImageList_Destroy(GetButtonImageList(hwnd));
  }
  FreeControlAndWindow(self, a, ButtonWindow(self));
  return 0;
}

intptr_t CloneButton(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(ControlBaseMethod(kMsgClone, self, a));
  SetControlOwnWindow(copy, nullptr);
  if (const ObjRef title = Title(copy)) Retain(title);
  return copy;
}

using ButtonWindowMethods = WindowedControlMethods<ButtonHwnd>;

struct ButtonMethod {
  MessageId message;
  Method method;
};
const ButtonMethod kButtonMethods[] = {
    {kMsgNewMButton, NewButton},
    {kMsgNewMButton2, NewButton2},
    {kMsgNewMView, NewButtonView},
    {kMsgMBtnGetState, GetState},
    {kMsgMBtnGetTitle, GetTitle},
    {kMsgMBtnSetState, SetState},
    {kMsgMBtnSetTitle, SetTitle},
    {kMsgMCtrlSetValue, SetButtonValue},
    {kMsgMCtrlGetValue, GetButtonValue},
    {kMsgMRespMouseDown, ButtonMouseDown},
    {kMsgMViewDraw, ButtonWindowMethods::Draw},
    {kMsgMViewSizeTo, ButtonWindowMethods::SizeTo},
    {kMsgMViewMoveTo, ButtonWindowMethods::MoveTo},
    {kMsgMCtrlSetEnabled, ButtonWindowMethods::SetEnabled},
    {kMsgFree, FreeButton},
    {kMsgClone, CloneButton},
};

}  // namespace

HWND ButtonWindow(ObjRef button) { return ControlOwnWindow(button); }

void MBtnPerformFromWindow(HWND window) {
  if (const ObjRef button = ObjRef(GetWindowLongPtrW(window, GWLP_USERDATA))) Send(button, kMsgMCtrlPerformAction);
}

void InstallButtonMethods() {
  SetFrameworkInstanceSize(kClassMButton, kButtonSize);
  for (const ButtonMethod& r : kButtonMethods) DefineMethod(kClassMButton, r.message, r.method);
}

}  // namespace ui::framework
