#include "ui/framework/controls/modal_window.h"

#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/modal_run.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/document_window_proc.h"
#include "ui/framework/windows/window.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// The message to the view when it answers it, then to each subview's tree in list order.
void TellTree(ObjRef view, MessageId message) {
  if (!view) return;
  if (RespondsTo(view, message)) Send(view, message);
  const ObjRef subviews = ViewSubviews(view);
  for (int32_t i = 0; subviews && i < MListSize(subviews); ++i) TellTree(MListAt(subviews, i), message);
}

ObjRef ContentView(ObjRef window) { return ObjRef(Send(window, kMsgMWinGetContentView)); }

intptr_t NewModalWindowMethod(uint32_t cls, MessageArgs) {
  return NewModalWindow(ClassId(cls));
}
// Closing the window while it runs cancels the run; otherwise it only hides, since the
// object owns the window. Everything else is handled as in a document window.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    const ObjRef window = WindowObjectOf(hwnd);
    if (window && window == ModalWindow() && TheApp()) Send(TheApp(), kMsgMAppStopModal, kModalCancelled);
    else ShowWindow(hwnd, SW_HIDE);
    return 0;
  }
  return MDIChildProc(hwnd, message, wParam, lParam);
}

// The window is hidden until a modal run shows it, owned by the main frame.
intptr_t MakeHostWindow(uint32_t self, MessageArgs) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = HostProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kModalWindowClass;
  RegisterClassExW(&wc);  // once; later calls find it registered
  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT r{0, 0, kModalClientWidth, kModalClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, kModalWindowClass, u"", kStyle, 0, 0, r.right - r.left, r.bottom - r.top,
                              MainFrameWindowHandle(), nullptr, nullptr, nullptr);
  if (!hwnd) Failure(kErrNotEnoughMemory, 0);
  SetWindowHandleField(self, hwnd);
  return 0;
}

intptr_t BecomeKey(uint32_t self, MessageArgs a) {
  LookupMethod(kClassZeruWindow, kMsgMWinBecomeKey)(self, a);
  TellTree(ContentView(self), kMsgMViewBecomeKey);
  return 0;
}

intptr_t ResignKey(uint32_t self, MessageArgs a) {
  TellTree(ContentView(self), kMsgMViewResignKey);
  LookupMethod(kClassZeruWindow, kMsgMWinResignKey)(self, a);
  return 0;
}

}  // namespace

ObjRef NewModalWindow(ClassId cls) { return NewMWindow(cls, 0); }

void InstallModalWindowMethods() {
  DefineMethod(kClassModalWindow, kMsgNewModalWindow, NewModalWindowMethod);
  DefineMethod(kClassModalWindow, kMsg_MWinMakeWindow, MakeHostWindow);
  DefineMethod(kClassModalWindow, kMsgMWinBecomeKey, BecomeKey);
  DefineMethod(kClassModalWindow, kMsgMWinResignKey, ResignKey);
}

}  // namespace ui::framework
