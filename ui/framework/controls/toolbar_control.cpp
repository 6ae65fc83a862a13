// The toolbar object (`MToolbar`, class 126): a control whose window is made on first need
// in its superview's control window (or the native window of its window), and whose
// subviews are laid out by priority and group (toolbar.cpp).
#include <vector>

#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/views/view.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// WS_CLIPCHILDREN keeps the toolbar's own painting out of the areas its child windows cover.
constexpr DWORD kToolbarWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;  // 0x52000000

// A subview as the layout sees it.
class SubviewItem : public ToolbarItem {
 public:
  explicit SubviewItem(ObjRef view) : view_(view) {}
  int32_t Priority() const override { return int32_t(Send(view_, kMsgMViewGetPriority)); }
  uint16_t Autosizing() const override { return ViewAutosizing(view_); }
  Fixed Width() const override { return ViewBounds(view_).right - ViewBounds(view_).left; }
  Fixed Height() const override { return ViewBounds(view_).bottom - ViewBounds(view_).top; }
  void SizeTo(Fixed width, Fixed height) override { ViewSizeTo(view_, width, height); }
  void MoveTo(Fixed x, Fixed y) override { ViewMoveTo(view_, x, y); }

 private:
  ObjRef view_;
};

void ShowAsView(ObjRef self, HWND hwnd) { ShowWindow(hwnd, ViewIsVisible(self) ? SW_SHOWNORMAL : SW_HIDE); }

// Makes the window on first need. A later call finds the stored handle and only brings its shown
// state in line with the view, which SetVisible depends on. While the superview has no window the
// answer is 0 and nothing is stored, so the next call tries again.
intptr_t GetHandle(uint32_t self, MessageArgs) {
  if (HWND hwnd = ControlHandleField(self)) {
    ShowAsView(self, hwnd);
    return reinterpret_cast<intptr_t>(hwnd);
  }
  HWND parent = SuperviewControlWindow(self);
  if (parent == nullptr) return 0;
  const RECT r = ControlDeviceRect(self, parent, ViewBounds(self));
  HWND hwnd = CreateWindowExW(0, u"MToolbar", u"", kToolbarWindowStyle, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return 0;
  // This sets the cursor of the whole window class, not of this window alone.
  SetClassLongPtrW(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));
  // The object goes into the window's extra bytes at offset 0, so the class must reserve room
  // there. Messages sent during CreateWindowExW arrive before this is set.
  SetWindowLongPtrW(hwnd, 0, LONG_PTR(self));
  SetControlHandleField(self, hwnd);
  EnableControlWindow(self, hwnd);
  ShowAsView(self, hwnd);
  return reinterpret_cast<intptr_t>(hwnd);
}

HWND Handle(ObjRef self) { return reinterpret_cast<HWND>(Send(self, kMsgMCtrlGetHandle)); }

intptr_t ResizeSubviews(uint32_t self, MessageArgs) {
  const ObjRef subviews = ViewSubviews(self);
  if (!subviews || MListSize(subviews) == 0) return 0;
  std::vector<SubviewItem> items;
  for (int32_t i = 0, n = MListSize(subviews); i < n; ++i)
    if (const ObjRef v = MListAt(subviews, i)) items.emplace_back(v);
  std::vector<ToolbarItem*> pointers;
  // Addresses are taken only once `items` is full, because emplace_back may move the elements
  // while the vector grows.
  for (SubviewItem& item : items) pointers.push_back(&item);
  const Rect bounds = ViewBounds(self);
  LayOutToolbar(pointers, bounds.right - bounds.left);
  return 0;
}

intptr_t SizeTo(uint32_t self, MessageArgs a) {
  ControlBaseMethod(kMsgMViewSizeTo, self, a);
  if (HWND hwnd = Handle(self))
    SetWindowPos(hwnd, nullptr, 0, 0, FixedRound(a.Int(0)), FixedRound(a.Int(1)),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

// The arguments give the new corner and the frame gives the size. With x = 10 and a frame from 30
// to 130, the rectangle runs from 10 to 110 before it is turned into the parent window's pixels.
intptr_t MoveTo(uint32_t self, MessageArgs a) {
  const Fixed x = a.Int(0), y = a.Int(1);
  ViewSetDrawOrigin(self, x, y);
  ViewBaseMethod(kMsgMViewMoveTo, self, a);
  HWND hwnd = Handle(self);
  if (hwnd == nullptr) return 0;
  const Rect frame = ViewFrame(self);
  const RECT r = ControlDeviceRect(self, GetParent(hwnd), Rect{x, y, x + frame.right - frame.left, y + frame.bottom - frame.top});
  SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

intptr_t SetEnabled(uint32_t self, MessageArgs a) {
  ControlBaseMethod(kMsgMCtrlSetEnabled, self, a);
  EnableControlWindow(self, Handle(self));
  return 0;
}

intptr_t SetVisible(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewSetVisible, self, a);
  // Called for its effect: GetHandle shows or hides the window by the visibility just set, or
  // makes it if there is none yet.
  Handle(self);
  return 0;
}

intptr_t Free(uint32_t self, MessageArgs a) {
  // The field is read directly, since sending the handle message could create a window only to
  // destroy it.
  FreeControlAndWindow(self, a, ControlHandleField(self));
  return 0;
}

intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

struct Row {
  MessageId message;
  Method method;
};
const Row kToolbarMethods[] = {
    {kMsgMCtrlGetHandle, GetHandle}, {kMsgMViewResizeSubviews, ResizeSubviews},
    {kMsgMViewSizeTo, SizeTo},       {kMsgMViewMoveTo, MoveTo},
    {kMsgMCtrlSetEnabled, SetEnabled}, {kMsgMViewSetVisible, SetVisible},
    {kMsgMViewDraw, Nothing},        {kMsgMCtrlSetValue, Nothing},
    {kMsgMCtrlGetValue, Nothing},    {kMsgFree, Free},
};

}  // namespace

void ViewResizeToBounds(ObjRef view) {
  const Rect b = ViewBounds(view);
  // ResizeSubviews reads the bounds itself and ignores these two arguments.
  Send(view, kMsgMViewResizeSubviews, b.right - b.left, b.bottom - b.top);
}

void InstallToolbarMethods() {
  // The instance size is that of a plain control, so the toolbar has no room for fields of its
  // own.
  SetFrameworkInstanceSize(kClassMToolbar, kControlSize);
  for (const Row& r : kToolbarMethods) DefineMethod(kClassMToolbar, r.message, r.method);
}

}  // namespace ui::framework
