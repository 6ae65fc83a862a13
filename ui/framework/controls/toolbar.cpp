/*
 * Lays out toolbar items and runs the toolbar's window procedure. LayOutToolbar works on the item
 * objects alone: it first shares out the width by priority, then places the left and right groups.
 * The window side keeps a ready-drawn background in a memory DC held in the window's slots, made
 * when the size changes, copied out on painting and released with the window.
 */
#include "ui/framework/controls/toolbar.h"

#include <algorithm>

#include "ui/framework/controls/control_helpers.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Window slots (pointer-sized): the control, the background DC, the bitmap it replaced.
constexpr int kBackgroundSlot = static_cast<int>(sizeof(LONG_PTR));
constexpr int kReplacedSlot = 2 * static_cast<int>(sizeof(LONG_PTR));

HDC BackgroundDC(HWND hwnd) { return reinterpret_cast<HDC>(GetWindowLongPtrW(hwnd, kBackgroundSlot)); }

// A bitmap cannot be deleted while selected into a DC, so the replaced one goes back first;
// SelectObject then returns the background for deletion.
void DropBackground(HWND hwnd) {
  HDC dc = BackgroundDC(hwnd);
  if (dc == nullptr) return;
  HGDIOBJ background = SelectObject(dc, reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, kReplacedSlot)));
  DeleteObject(background);
  DeleteDC(dc);
  SetWindowLongPtrW(hwnd, kBackgroundSlot, 0);
  SetWindowLongPtrW(hwnd, kReplacedSlot, 0);
}

void PaintBackground(HWND hwnd, int width, int height) {
  DropBackground(hwnd);
  HDC windowDC = GetDC(hwnd);
  HDC dc = CreateCompatibleDC(windowDC);
  // Made from the window's DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(windowDC, width, height);
  ReleaseDC(hwnd, windowDC);
  HGDIOBJ replaced = SelectObject(dc, bitmap);
  DrawToolbarBackground(dc, RECT{0, 0, width, height});
  SetWindowLongPtrW(hwnd, kBackgroundSlot, reinterpret_cast<LONG_PTR>(dc));
  SetWindowLongPtrW(hwnd, kReplacedSlot, reinterpret_cast<LONG_PTR>(replaced));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  if (HDC background = BackgroundDC(hwnd)) {
    BitBlt(dc, 0, 0, client.right, client.bottom, background, 0, 0, SRCCOPY);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const RECT bottom{client.left, client.bottom - 1, client.right, client.bottom};
    FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  EndPaint(hwnd, &ps);
}

// Layouts of toolbar items so far, for ToolbarLayoutCount.
uint64_t g_layouts = 0;

}  // namespace

uint64_t ToolbarLayoutCount() { return g_layouts; }

void LayOutToolbar(const std::vector<ToolbarItem*>& items, Fixed width) {
  if (items.empty()) return;
  ++g_layouts;
  Fixed remaining = width;
  const auto [low, high] = std::minmax_element(items.begin(), items.end(), [](const ToolbarItem* a, const ToolbarItem* b) {
    return a->Priority() < b->Priority();
  });
  const int32_t lowest = (*low)->Priority(), highest = (*high)->Priority();
  // Every priority between the two, one value at a time, as the items may leave gaps.
  for (int64_t p = highest; p >= lowest; --p) {
    for (ToolbarItem* item : items) {
      if (item->Priority() != p) continue;
      // An item may settle on another width than the one offered, so its real width is read back.
      // With 300 to share, an item that takes 100 leaves 200 for the next.
      item->SizeTo(remaining, item->Height());
      const Fixed taken = item->Width();
      remaining = taken > 0 ? std::max<Fixed>(remaining - taken, 0) : 0;
    }
    if (p == lowest) break;
  }
  Fixed x = 0;
  for (ToolbarItem* item : items) {
    if (!(item->Autosizing() & kToolbarLeftGroup)) continue;
    item->MoveTo(x, 0);
    x += item->Width();
  }
  // The right group fills from the right edge inwards, so its first item ends up outermost: in a
  // width of 300, items of 50 and 30 land at 250 and 220.
  x = width;
  for (ToolbarItem* item : items) {
    if (!(item->Autosizing() & kToolbarRightGroup)) continue;
    x -= item->Width();
    item->MoveTo(x, 0);
  }
}

LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // This message comes before the new size takes effect, so the background is ready for the
      // next paint. A pure move keeps the old one.
      if (!(pos->flags & SWP_NOSIZE)) PaintBackground(hwnd, pos->cx, pos->cy);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    // The DC still belongs to the window and lasts only until the next size change; it is null
    // before the first.
    case CM_GETBACKGROUNDDC: return reinterpret_cast<LRESULT>(BackgroundDC(hwnd));
    case WM_KEYDOWN:
    case WM_CHAR:
      SendMessageA(GetParent(hwnd), message, wParam, lParam);
      return 0;
    case WM_DESTROY:
      DropBackground(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace ui::framework
