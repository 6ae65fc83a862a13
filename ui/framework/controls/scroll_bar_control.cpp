/*
 * Puts a system scroll bar window behind a framework control and converts between 16.16 values and
 * the window's whole positions. The handlers that need the window get it from one accessor, which
 * makes it on first use and settles the orientation at that moment. The sign given to a value
 * depends on that orientation, so the window has to be fetched before a value is converted.
 */
#include "ui/framework/controls/scroll_bar_control.h"

#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/views/view.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

bool Vertical(ObjRef bar) { return Send(bar, kMsgMCtrlTestFlag, int32_t(kControlVertical)) != 0; }

// The window, made the first time it is needed; null while the bar is in no window.
HWND Window(ObjRef self) {
  if (HWND hwnd = ScrollBarWindow(self)) return hwnd;
  HWND parent = ControlParentWindow(self);
  if (parent == nullptr) return nullptr;
  const RECT r = ControlDeviceRect(self, parent, ViewBounds(self));
  HWND hwnd = CreateWindowExW(0, u"SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  SetControlOwnWindow(self, hwnd);
  EnableControlWindow(self, hwnd);
  // Only a window strictly taller than wide sets the flag: 16 by 200 becomes vertical, while 16 by
  // 16 leaves the flag as it was.
  if (r.right - r.left < r.bottom - r.top) Send(self, kMsgMCtrlSetFlag, int32_t(kControlVertical), int32_t(1));
  return hwnd;
}

// A value as the window takes it: rounded, negated first when vertical.
int ToWindow(ObjRef self, Fixed v) { return FixedRound(Vertical(self) ? -v : v); }

intptr_t GetThumbDelta(uint32_t self, MessageArgs) { return LoadInstanceI32(self, kScrollBarThumbDeltaOffset); }

// Either pointer may be null when the caller wants one end only. Without a window both ends come
// back as 0.
intptr_t GetRange(uint32_t self, MessageArgs a) {
  Fixed* minimum = a.Ptr<Fixed>(0);
  Fixed* maximum = a.Ptr<Fixed>(1);
  int low = 0, high = 0;
  if (HWND hwnd = Window(self)) GetScrollRange(hwnd, SB_CTL, &low, &high);
  const int sign = Vertical(self) ? -1 : 1;
  if (minimum != nullptr) *minimum = (sign * low) << 16;
  if (maximum != nullptr) *maximum = (sign * high) << 16;
  return 0;
}

intptr_t SetValue(uint32_t self, MessageArgs a) {
  if (HWND hwnd = Window(self)) SetScrollPos(hwnd, SB_CTL, ToWindow(self, a.Int(0)), TRUE);
  return 0;
}

intptr_t GetValue(uint32_t self, MessageArgs) {
  HWND hwnd = Window(self);
  if (hwnd == nullptr) return 0;
  // Fractions are lost on the way in, so 2.25 set earlier reads back as 2.0. When vertical, 2.0 is
  // held as -2 and negated here to 2.0 again.
  const Fixed v = GetScrollPos(hwnd, SB_CTL) << 16;
  return Vertical(self) ? -v : v;
}

intptr_t SetRange(uint32_t self, MessageArgs a) {
  HWND hwnd = Window(self);
  if (hwnd == nullptr) return 0;
  const Fixed low = a.Int(0), high = a.Int(1);
  if (Vertical(self)) {
    // Negation reverses the order of the ends, so they are swapped to keep the smaller first: 0 to
    // 100 becomes -100 to 0.
    SetScrollRange(hwnd, SB_CTL, FixedRound(-high), FixedRound(-low), TRUE);
  } else {
    SetScrollRange(hwnd, SB_CTL, FixedRound(low), FixedRound(high), TRUE);
  }
  return 0;
}

intptr_t AcceptsFirstMouse(uint32_t, MessageArgs) { return 1; }

intptr_t MouseDown(uint32_t self, MessageArgs) {
  if (Window(self) != nullptr) Send(self, kMsgMCtrlPerformAction);
  return 0;
}

using Common = WindowedControlMethods<Window>;

struct Row {
  MessageId message;
  Method method;
};
const Row kScrollBarMethods[] = {
    {kMsgMScrlBarGetThumbDelta, GetThumbDelta}, {kMsgMScrlBarGetRange, GetRange},
    {kMsgMCtrlSetValue, SetValue},             {kMsgMCtrlGetValue, GetValue},
    {kMsgMCtrlSetRange, SetRange},             {kMsgMViewAcceptsFirstMouse, AcceptsFirstMouse},
    {kMsgMRespMouseDown, MouseDown},           {kMsgMViewDraw, Common::Draw},
    {kMsgMViewSizeTo, Common::SizeTo},                 {kMsgMViewMoveTo, Common::MoveTo},
    {kMsgMCtrlSetEnabled, Common::SetEnabled},         {kMsgFree, Common::Free},
    {kMsgClone, Common::Clone},
};

}  // namespace

// Pixels become 16.16 by the shift: 17 pixels give 17 × 65536 = 1114112.
Fixed VScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL) << 16; }
Fixed HScrollBarHeight() { return GetSystemMetrics(SM_CYHSCROLL) << 16; }

HWND ScrollBarWindow(ObjRef bar) { return ControlOwnWindow(bar); }

void InstallScrollBarMethods() {
  SetFrameworkInstanceSize(kClassMScrlBar, kScrollBarSize);
  for (const Row& r : kScrollBarMethods) DefineMethod(kClassMScrlBar, r.message, r.method);
}

}  // namespace ui::framework
