#include "ui/framework/windows/window_screen.h"

#include <algorithm>

#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/windows/window.h"
#include "winapi/user.h"

namespace ui::framework {

void GetMouseInWindow(ObjRef window, FixedPoint* out) {
  HWND hwnd = WindowHandleOf(window);
  if (!hwnd || !out) return;
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  *out = PixelToWindowPoint(hwnd, p.x, p.y);
}

void MoveWindowOnScreen(ObjRef window, Fixed x, Fixed y) {
  Rect frame{};
  Send(window, kMsgMWinGetFrame, &frame);
  const Fixed width = std::max<Fixed>(frame.right - frame.left, kFixedOne);
  const Fixed height = std::max<Fixed>(frame.bottom - frame.top, kFixedOne);
  if (x == frame.left && y == frame.bottom) return;
  RECT client{};
  if (HWND area = MDIClientWindowHandle()) GetWindowRect(area, &client);
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  const Fixed left = Fixed(client.left) << 16, right = Fixed(client.right) << 16;
  const Fixed top = Fixed(screen - client.top) << 16, bottom = Fixed(screen - client.bottom) << 16;
  if (x + width > right) x = right - width;
  else if (x < left) x = left;
  if (y > top) y = top;
  else if (y - height < bottom) y = bottom + height;
  Send(window, kMsgMWinMoveTopLeftTo, x, y);
}

void ShowContextHelp(ObjRef, const char*, const char*) {}

bool HelpTrackingEnabled() { return false; }

}  // namespace ui::framework
