#include "ui/framework/controls/control.h"

#include <cstring>

#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/views/view.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr int16_t kErrNoFrame = -50;  // a parameter was missing

ObjRef Target(ObjRef control) { return ObjRef(LoadInstanceI32(control, kControlTargetOffset)); }
uint16_t ControlFlagBits(ObjRef control) {
  return LoadU16Field(control, kControlFlagsOffset);
}
bool TestFlag(ObjRef control, uint16_t mask) {
  return (ControlFlagBits(control) & mask) != 0;
}
void SetFlag(ObjRef control, uint16_t mask, bool on) {
  const uint16_t flags = ControlFlagBits(control);
  StoreU16Field(control, kControlFlagsOffset, on ? flags | mask : flags & ~mask);
}

intptr_t NewControl(uint32_t cls, MessageArgs a) {
  const auto* frame = a.Ptr<const Rect>(0);
  if (frame == nullptr) Failure(kErrNoFrame, 0);
  const ObjRef control = ObjRef(ViewBaseMethod(kMsgNewMView, cls, a));
  ViewSetDrawOrigin(control, frame->left, frame->top);
  StoreU16Field(control, kControlFlagsOffset, kControlEnabled);
  return control;
}

intptr_t CloneControl(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(ViewBaseMethod(kMsgClone, self, a));
  if (const ObjRef target = Target(copy)) Retain(target);
  SetControlHandleField(copy, nullptr);
  return copy;
}

intptr_t FreeControl(uint32_t self, MessageArgs a) {
  const ObjRef target = Target(self);
  StoreInstanceI32(self, kControlTargetOffset, 0);
  ViewBaseMethod(kMsgFree, self, a);
  if (target) Release(target);
  return 0;
}

intptr_t GetAction(uint32_t self, MessageArgs) { return LoadInstanceI32(self, kControlActionOffset); }
intptr_t GetTarget(uint32_t self, MessageArgs) { return Target(self); }
intptr_t IsContinuous(uint32_t self, MessageArgs) { return TestFlag(self, kControlContinuous); }
intptr_t IsEnabled(uint32_t self, MessageArgs) { return TestFlag(self, kControlEnabled); }
intptr_t SetContinuous(uint32_t self, MessageArgs a) {
  SetFlag(self, kControlContinuous, a.Int(0) != 0);
  return 0;
}
intptr_t SetTarget(uint32_t self, MessageArgs a) {
  const ObjRef target = a.Obj(0);
  const ObjRef old = Target(self);
  if (target) Retain(target);
  StoreInstanceI32(self, kControlTargetOffset, int32_t(target));
  if (old) Release(old);
  return 0;
}
intptr_t ControlDoesNothing(uint32_t, MessageArgs) {
  return 0;
}
intptr_t GetControlHandle(uint32_t self, MessageArgs) {
  return reinterpret_cast<intptr_t>(ControlHandleField(self));
}
intptr_t SetAction(uint32_t self, MessageArgs a) {
  StoreInstanceI32(self, kControlActionOffset, a.Int(0));
  return 0;
}
intptr_t SetControlEnabled(uint32_t self, MessageArgs a) {
  const bool on = a.Int(0) != 0;
  if (on == TestFlag(self, kControlEnabled)) return 0;
  SetFlag(self, kControlEnabled, on);
  ViewDisplay(self, nullptr, 0);
  return 0;
}
intptr_t TakeValueFrom(uint32_t self, MessageArgs a) {
  Send(self, kMsgMCtrlSetValue, int32_t(Send(a.Obj(0), kMsgMCtrlGetValue)));
  return 0;
}
intptr_t PerformAction(uint32_t self, MessageArgs) {
  const int32_t action = LoadInstanceI32(self, kControlActionOffset);
  if (action == 0 || !TheApp()) return 0;
  Send(TheApp(), kMsg_MAppPerformAction, Target(self), action, int32_t(self), int32_t(0));
  return 0;
}
intptr_t SetFlagMethod(uint32_t self, MessageArgs a) {
  SetFlag(self, uint16_t(a.Int(0)), a.Int(1) != 0);
  return 0;
}
intptr_t TestFlagMethod(uint32_t self, MessageArgs a) { return TestFlag(self, uint16_t(a.Int(0))); }
intptr_t ViewGetHandle(uint32_t self, MessageArgs) { return Send(self, kMsgMCtrlGetHandle); }
intptr_t ControlSizeTo(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewSizeTo, self, a);
  ViewInvalidate(self, nullptr);
  return 0;
}

struct ControlMethod {
  MessageId message;
  Method method;
};
const ControlMethod kControlMethods[] = {
    {kMsgNewMView, NewControl},
    {kMsgClone, CloneControl},
    {kMsgFree, FreeControl},
    {kMsgMViewGetHandle, ViewGetHandle},
    {kMsgMViewSizeTo, ControlSizeTo},
    {kMsgNewMControl, ControlDoesNothing},
    {kMsgMCtrlGetAction, GetAction},
    {kMsgMCtrlGetTarget, GetTarget},
    {kMsgMCtrlIsContinuous, IsContinuous},
    {kMsgMCtrlIsEnabled, IsEnabled},
    {kMsgMCtrlSetContinuous, SetContinuous},
    {kMsgMCtrlSetTarget, SetTarget},
    {kMsgMCtrlSetKeyboardFocus, ControlDoesNothing},
    {kMsgMCtrlGetHandle, GetControlHandle},
    {kMsgMCtrlSetAction, SetAction},
    {kMsgMCtrlSetEnabled, SetControlEnabled},
    {kMsgMCtrlTakeValueFrom, TakeValueFrom},
    {kMsgMCtrlGetValue, ControlDoesNothing},
    {kMsgMCtrlSetRange, ControlDoesNothing},
    {kMsgMCtrlSetValue, ControlDoesNothing},
    {kMsgMCtrlPerformAction, PerformAction},
    {kMsgMCtrlSetFlag, SetFlagMethod},
    {kMsgMCtrlTestFlag, TestFlagMethod},
};

}  // namespace

HWND ControlHandleField(ObjRef control) { return LoadPointerField<HWND>(control, kControlHandleOffset); }
void SetControlHandleField(ObjRef control, HWND hwnd) { StorePointerField<HWND>(control, kControlHandleOffset, hwnd); }
HWND ControlOwnWindow(ObjRef control) { return LoadPointerField<HWND>(control, kControlOwnWindowOffset); }
void SetControlOwnWindow(ObjRef control, HWND hwnd) { StorePointerField<HWND>(control, kControlOwnWindowOffset, hwnd); }

HWND ControlParentWindow(ObjRef view) {
  const ObjRef window = ViewWindow(view);
  return window ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)) : nullptr;
}

HWND SuperviewControlWindow(ObjRef view) {
  const ObjRef superview = ViewSuperview(view);
  if (!superview) return nullptr;
  if (IsKindOfObject(superview, kClassMControl)) {
    if (HWND hwnd = reinterpret_cast<HWND>(Send(superview, kMsgMCtrlGetHandle))) return hwnd;
  }
  return ControlParentWindow(view);
}

RECT ControlDeviceRect(ObjRef view, HWND parent, const Rect& own) {
  RECT client{};
  GetClientRect(parent, &client);
  return ClientRectFromFixedRect(client.bottom - client.top, ViewRectToView(view, kNullObject, own));
}

void EnableControlWindow(ObjRef control, HWND hwnd) {
  if (hwnd != nullptr) EnableWindow(hwnd, TestFlag(control, kControlEnabled) ? TRUE : FALSE);
}

void ResizeControlWindow(ObjRef control, HWND hwnd) {
  if (hwnd == nullptr) return;
  const RECT r = ControlDeviceRect(control, GetParent(hwnd), ViewBounds(control));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveControlWindow(ObjRef control, HWND hwnd) {
  if (hwnd == nullptr) return;
  const RECT r = ControlDeviceRect(control, GetParent(hwnd), ViewBounds(control));
  SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

intptr_t ControlBaseMethod(MessageId message, ObjRef control, MessageArgs args) {
  return MethodEntry(kClassMControl, message)(control, args);
}

intptr_t ViewBaseMethod(MessageId message, ObjRef view, MessageArgs args) {
  return MethodEntry(kClassMView, message)(view, args);
}

void RedrawControlWindow(HWND hwnd) {
  if (hwnd != nullptr) RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW);
}

void FreeControlAndWindow(ObjRef control, MessageArgs args, HWND hwnd) {
  FreeControl(control, args);
  if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
}

void ClearControlTargets(ObjRef view) {
  if (!view) return;
  if (IsKindOfObject(view, kClassMControl)) Send(view, kMsgMCtrlSetTarget, kNullObject);
  if (const ObjRef subviews = ViewSubviews(view)) {
    for (int32_t i = 0, n = MListSize(subviews); i < n; ++i) ClearControlTargets(MListAt(subviews, i));
  }
}

void InstallControlMethods() {
  SetFrameworkInstanceSize(kClassMControl, kControlSize);
  for (const ControlMethod& r : kControlMethods) DefineMethod(kClassMControl, r.message, r.method);
}

}  // namespace ui::framework
