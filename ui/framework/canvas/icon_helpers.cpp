#include "ui/framework/canvas/icon_helpers.h"

#include "postscript/graphics/graphics_state.h"
#include "ui/framework/canvas/canvas.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

HDC CanvasDc() {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  return canvas ? canvas->Dc() : nullptr;
}

}  // namespace

int DrawIconInRect(HICON icon, int x1, int y1, int x2, int y2) {
  HDC dc = CanvasDc();
  if (!dc || !icon) return 0;
  return DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x1, y1, x2 - x1, y2 - y1,
                    DST_ICON | DSS_NORMAL);
}

int DrawIconResource(int iconId, int x1, int y1, int x2, int y2) {
  HICON icon = static_cast<HICON>(
      LoadImageA(nullptr, MAKEINTRESOURCEA(WORD(iconId)), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (!icon) return 0;
  const int drawn = DrawIconInRect(icon, x1, y1, x2, y2);
  DestroyIcon(icon);
  return drawn;
}

int DrawBitmapTransparent(HBITMAP bitmap, int x1, int y1, int x2, int y2, COLORREF transparent) {
  HDC dc = CanvasDc();
  if (!dc || !bitmap) return 0;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, bitmap);
  if (!previous) {
    DeleteDC(source);
    return 0;
  }
  const int width = x2 - x1, height = y2 - y1;
  const BOOL done = TransparentBlt(dc, x1, y1, width, height, source, 0, 0, width, height, transparent);
  SelectObject(source, previous);
  DeleteDC(source);
  return done;
}

}  // namespace ui::framework
