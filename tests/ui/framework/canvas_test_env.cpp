#include "canvas_test_env.h"

#include <map>

#include "framework_fakes.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/views/view.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

std::map<ObjRef, ObjRef>& WindowCanvases() {
  static std::map<ObjRef, ObjRef> canvases;
  return canvases;
}

intptr_t GetCanvas(uint32_t self, MessageArgs) { return WindowCanvases()[self]; }

}  // namespace

void CanvasTest::SetUp() {
  FrameworkTest::SetUp();
  winapi::headless::SetScreenSize(640, 480);
  graphics::GShutdown();
  ResetViewFocusStack();
  DefineMethod(kClassMWindow, kMsgMWinGetCanvas, GetCanvas);
}

void CanvasTest::TearDown() {
  graphics::GShutdown();
  for (ObjRef v : owned_) {
    if (IsLiveHandle(v)) SendFree(v);
  }
  owned_.clear();
  DefineMethod(kClassMWindow, kMsgMWinGetCanvas, nullptr);
  if (canvas) Release(canvas);
  WindowCanvases().clear();
  if (hwnd) DestroyWindow(hwnd);
  FrameworkTest::TearDown();
}

void CanvasTest::MakeWindow(int w, int h) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"CanvasTest";
  RegisterClassExW(&wc);
  hwnd = CreateWindowExW(0, u"CanvasTest", u"", WS_POPUP | WS_VISIBLE, 10, 10, w, h, nullptr, nullptr, nullptr,
                         nullptr);
  window = NewFakeWindow(hwnd);
  canvas = NewCanvasObject(kClassMCanvas, NewWindowCanvas(hwnd));
  WindowCanvases()[window] = canvas;
}

ObjRef CanvasTest::MakeRootView() {
  RECT client{};
  GetClientRect(hwnd, &client);
  const Rect frame{0, 0, client.right << 16, client.bottom << 16};
  const ObjRef view = Own(NewView(kClassMView, &frame));
  ViewLink(view, window, kNullObject);
  return view;
}

uint32_t CanvasTest::Pixel(const Canvas& c, int x, int y) {
  const COLORREF p = GetPixel(c.Dc(), x, y);
  return uint32_t(GetRValue(p)) << 16 | uint32_t(GetGValue(p)) << 8 | GetBValue(p);
}

}  // namespace ui::framework::testing
