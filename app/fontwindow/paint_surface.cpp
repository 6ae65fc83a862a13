/*
 * Gets a view's picture into its window's canvas, either by drawing there directly or through an
 * off-screen bitmap. PaintInWindowCanvas returns false before anything is drawn, so a caller can
 * then paint into the context from Ensure and pass it to ShowInWindowCanvas. Both routes compute
 * the same place on the canvas.
 */
#include "app/fontwindow/paint_surface.h"

#include "runtime/core/message_numbers.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window.h"

namespace fontwindow {

namespace fw = ui::framework;

HDC PaintSurface::Ensure(int width, int height) {
  // A reused bitmap still holds its last picture, which shows wherever the caller does not paint.
  if (dc_ != nullptr && width == width_ && height == height_) return dc_;
  Drop();
  dc_ = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  old_ = SelectObject(dc_, bitmap_);
  width_ = width;
  height_ = height;
  return dc_;
}

void PaintSurface::Drop() {
  if (dc_ == nullptr) return;
  // GDI does not delete a bitmap that is selected into a context, so the original one goes back
  // first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
}

bool PaintInWindowCanvas(ObjRef view, const Rect& part, const std::function<void(HDC)>& paint) {
  const ObjRef window = fw::ViewWindow(view);
  if (window == kNullObject) return false;
  const std::shared_ptr<fw::Canvas> canvas = fw::CanvasOf(ObjRef(Send(window, kMsgMWinGetCanvas)));
  HWND hwnd = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle));
  if (!canvas || canvas->Dc() == nullptr || hwnd == nullptr) return false;
  HDC dc = canvas->Dc();
  XFORM world{};
  if (GetMapMode(dc) != MM_TEXT || !GetWorldTransform(dc, &world) || world.eM11 != 1 || world.eM12 != 0 ||
      world.eM21 != 0 || world.eM22 != 1 || world.eDx != 0 || world.eDy != 0) {
    return false;
  }
  // Sides are 16.16 fixed point, and y counts up from the client area's bottom: with a client
  // height of 300, a part whose `bottom` is 120 starts at device row 180.
  const Rect r = fw::ViewRectToView(view, kNullObject, part);
  const int saved = SaveDC(dc);
  if (saved == 0) return false;
  // The same place and clip as a copy of the part's picture to (left, top) of the canvas.
  OffsetViewportOrgEx(dc, r.left >> 16, fw::ClientHeight(hwnd) - (r.bottom >> 16), nullptr);
  // Clip coordinates are logical, so this must follow the origin shift for (0, 0) to mean the
  // part's corner.
  IntersectClipRect(dc, 0, 0, (r.right - r.left) >> 16, (r.bottom - r.top) >> 16);
  struct Restore {
    HDC dc;
    int saved;
    // Runs when `paint` throws as well, undoing both the origin and the clip.
    ~Restore() { RestoreDC(dc, saved); }
  } restore{dc, saved};
  paint(dc);
  return true;
}

void ShowInWindowCanvas(ObjRef view, HDC from, const Rect& part) {
  const ObjRef window = fw::ViewWindow(view);
  if (window == kNullObject) return;
  const std::shared_ptr<fw::Canvas> canvas = fw::CanvasOf(ObjRef(Send(window, kMsgMWinGetCanvas)));
  HWND hwnd = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle));
  if (!canvas || canvas->Dc() == nullptr || hwnd == nullptr) return;
  const Rect r = fw::ViewRectToView(view, kNullObject, part);
  GdiFlush();
  BitBlt(canvas->Dc(), r.left >> 16, fw::ClientHeight(hwnd) - (r.bottom >> 16), (r.right - r.left) >> 16,
         (r.bottom - r.top) >> 16, from, 0, 0, SRCCOPY);
}

}  // namespace fontwindow
