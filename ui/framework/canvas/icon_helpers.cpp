/*
 * Draws icons and bitmaps through GDI on the current canvas's DC, answering 0 when there is no DC
 * or no handle to draw. The resource functions load a handle, pass it to a drawing step and free
 * it again; the others draw a handle that stays the caller's. The bitmap functions share one
 * helper that selects the bitmap into a temporary memory DC and lends both DCs to a callback for
 * the blit.
 */
#include "ui/framework/canvas/icon_helpers.h"

#include <algorithm>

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
  // The icon was loaded without LR_SHARED, so it belongs to this function and must be destroyed.
  DestroyIcon(icon);
  return drawn;
}

namespace {

// Runs `blit` with the bitmap selected into a DC compatible with the canvas's; 0 when there is
// no canvas DC or the bitmap cannot be selected.
template <class Blit>
int WithBitmapSource(HBITMAP bitmap, Blit&& blit) {
  HDC dc = CanvasDc();
  if (!dc || !bitmap) return 0;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, bitmap);
  if (!previous) {
    DeleteDC(source);
    return 0;
  }
  const int done = blit(dc, source);
  // The bitmap has to leave the DC again, or the caller could neither delete it nor select it
  // elsewhere.
  SelectObject(source, previous);
  DeleteDC(source);
  return done;
}

}  // namespace

int DrawBitmapTransparent(HBITMAP bitmap, int x1, int y1, int x2, int y2, COLORREF transparent) {
  return WithBitmapSource(bitmap, [&](HDC dc, HDC source) {
    const int width = x2 - x1, height = y2 - y1;
    return int(TransparentBlt(dc, x1, y1, width, height, source, 0, 0, width, height, transparent));
  });
}

int DrawTransparentBitmapResource(int bitmapId, int x, int y, COLORREF transparent) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, MAKEINTRESOURCEA(WORD(bitmapId)), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return 0;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  const int width = info.bmWidth, height = info.bmHeight;
  const int drawn = WithBitmapSource(bitmap, [&](HDC dc, HDC source) {
    // The mask: white where the bitmap has the transparent colour, black elsewhere.
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HDC maskDc = CreateCompatibleDC(dc);
    HGDIOBJ previousMask = SelectObject(maskDc, mask);
    // A blit from colour to one bit turns pixels equal to the source DC's background colour white
    // and the others black.
    const COLORREF back = SetBkColor(source, transparent);
    BitBlt(maskDc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SetBkColor(source, back);
    // From one bit to colour, GDI paints black bits in the text colour and white bits in the
    // background colour, so the mask works only with these two set to black and white.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF ground = SetBkColor(dc, RGB(255, 255, 255));
    // With destination d and source s, a transparent pixel ends as d ^ s ^ s = d; another is
    // cleared by the mask and ends as 0 ^ s = s.
    BitBlt(dc, x, y, width, height, source, 0, 0, SRCINVERT);
    BitBlt(dc, x, y, width, height, maskDc, 0, 0, SRCAND);
    const BOOL done = BitBlt(dc, x, y, width, height, source, 0, 0, SRCINVERT);
    SetBkColor(dc, ground);
    SetTextColor(dc, text);
    SelectObject(maskDc, previousMask);
    DeleteDC(maskDc);
    DeleteObject(mask);
    return int(done);
  });
  DeleteObject(bitmap);
  return drawn;
}

int CopyOrBlendBitmap(HBITMAP bitmap, int x1, int y1, int x2, int y2, int alpha) {
  return WithBitmapSource(bitmap, [&](HDC dc, HDC source) {
    const int width = x2 - x1, height = y2 - y1;
    if (alpha >= 255) return int(BitBlt(dc, x1, y1, width, height, source, 0, 0, SRCCOPY));
    // The clamp holds a negative alpha at 0; cast straight to a byte, -1 would become 255, fully
    // opaque.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::max(alpha, 0)), 0};
    return int(AlphaBlend(dc, x1, y1, width, height, source, 0, 0, width, height, blend));
  });
}

}  // namespace ui::framework
