/*
 * Makes canvases that draw into a bitmap of their own, and copies pixels between canvases. A new
 * canvas starts windowless and buffered, then gets a colour or one-bit bitmap, its parameters and
 * a device origin, which turns port heights, counted upwards, into bitmap rows, counted downwards.
 * If no bitmap can be attached, a failure is raised instead of answering a canvas without one.
 */
#include "ui/framework/canvas/offscreen_canvas.h"

#include <algorithm>
#include <cmath>

#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"

namespace ui::framework {
namespace {

// The DC of the graphics state's current canvas, when it is a framework canvas.
HDC CurrentCanvasDc() {
  const auto current = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  return current ? current->Dc() : nullptr;
}

std::shared_ptr<Canvas> BufferedCanvas() {
  auto canvas = std::make_shared<Canvas>();
  canvas->flags = kCanvasBuffered;
  canvas->MakePenAndBrush();
  return canvas;
}

// A one-bit bitmap in a memory DC of its own: GDI draws into it, the graphics layer does not.
bool AttachMonochromeBitmap(Canvas& canvas, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc ? CreateBitmap(width, height, 1, 1, nullptr) : nullptr;
  if (!bitmap) {
    // The canvas does not hold the DC yet, so it has to be freed here.
    if (dc) DeleteDC(dc);
    return false;
  }
  canvas.device->dc = dc;
  canvas.device->bitmap = bitmap;
  // The displaced bitmap is kept because ours must be swapped out of the DC before it can be
  // deleted.
  canvas.device->displaced = HBITMAP(SelectObject(dc, bitmap));
  return true;
}

void AttachOrFail(Canvas& canvas, bool colour, HDC reference, int width, int height) {
  const bool made = colour ? AttachDibBitmap(canvas, reference, width, height)
                           : AttachMonochromeBitmap(canvas, width, height);
  if (!made) Failure(kErrNoOffscreenBitmap, 0);
}

int RoundToPixel(Fixed v) {
  return FixedRound(v);
}

}  // namespace

std::shared_ptr<Canvas> NewOffscreenCanvas(int width, int height, bool compatible) {
  auto canvas = BufferedCanvas();
  // The screen's pixels are 32-bit: a compatible bitmap is one even when the current canvas
  // has no DC of its own.
  AttachOrFail(*canvas, compatible, CurrentCanvasDc(), width, height);
  const Rect r{0, 0, width << 16, height << 16};
  canvas->SetParms(0, 0, canvas->scale.x, canvas->scale.y, r, r);
  // With the origin at row `height`, port height p lies p rows above the bitmap's bottom: in a
  // bitmap 100 pixels high, p = 100 is row 0.
  SetDeviceOrigin(*canvas, 0, height);
  return canvas;
}

std::shared_ptr<Canvas> NewOSCanvasFromParms(Fixed ox, Fixed oy, Fixed sx, Fixed sy, const Rect& r) {
  auto canvas = NewOffscreenCanvas((r.right - r.left) >> 16, (r.bottom - r.top) >> 16, true);
  canvas->SetParms(ox, oy, sx, sy, r, r);
  // Erasing reads the port, so it has to follow SetParms.
  EraseOffscreen(*canvas);
  return canvas;
}

std::shared_ptr<Canvas> NewBufferCanvas(const Canvas& reference, bool colour) {
  auto canvas = BufferedCanvas();
  const Rect p = reference.port;
  AttachOrFail(*canvas, colour, reference.Dc(), RoundToPixel(p.right), RoundToPixel(p.bottom));
  canvas->SetParms(reference.origin.x, reference.origin.y, reference.scale.x, reference.scale.y, p, reference.bounds);
  SetDeviceOrigin(*canvas, -RoundToPixel(reference.origin.x),
                  RoundToPixel(p.bottom) + RoundToPixel(reference.origin.y));
  return canvas;
}

void EraseOffscreen(Canvas& canvas) {
  if (!canvas.Dc()) return;
  const Rect& p = canvas.port;
  // The port's larger y is the upper edge on the device, hence the negated bottom: a port from 0
  // to 100 covers rows -100 to 0.
  const RECT area{RoundToPixel(p.left), -RoundToPixel(p.bottom), RoundToPixel(p.right),
                  RoundToPixel(p.top)};
  FillRect(canvas.Dc(), &area, HBRUSH(GetStockObject(WHITE_BRUSH)));
}

int CopyCanvas(Canvas& source, Canvas& dest, const Rect& r, Fixed x, Fixed y, int16_t mode) {
  static constexpr DWORD kModes[] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT};
  if (mode > 3) return 0;
  const DWORD rop = mode < 0 ? DWORD(-mode) : kModes[mode];
  const POINT p0 = source.UserToDevice(r.left, r.top), p1 = source.UserToDevice(r.right, r.bottom);
  // The corners are sorted because the y axis flips between user and device space, then the area
  // is widened by one pixel on each side.
  RECT a{std::min(p0.x, p1.x) - 1, std::min(p0.y, p1.y) - 1, std::max(p0.x, p1.x) + 1, std::max(p0.y, p1.y) + 1};
  const POINT d = dest.UserToDevice(x, y + (r.bottom - r.top));
  // The stretch uses whole factors: a scale ratio of 2.5 enlarges by 2.
  const int kx = int(std::trunc(FixedToDouble(FixedDivide(dest.scale.x, source.scale.x))));
  const int ky = int(std::trunc(FixedToDouble(FixedDivide(dest.scale.y, source.scale.y))));
  // The extra source pixel at the left and top fills kx by ky destination pixels, so the target
  // starts that much earlier and `d` still receives the rectangle's own corner.
  const int left = d.x - kx, top = d.y - ky;
  return StretchBlt(dest.Dc(), left, top, kx * (a.right - a.left), ky * (a.bottom - a.top), source.Dc(), a.left, a.top,
                    a.right - a.left, a.bottom - a.top, rop);
}

}  // namespace ui::framework
