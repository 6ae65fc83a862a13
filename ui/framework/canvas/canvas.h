// Canvases: the drawing surfaces of the framework, and the one canvas the graphics state
// (postscript/graphics) paints on. A `Canvas` is a `graphics::GraphicsCanvas`, so
// `graphics::GSetCanvas(CanvasOf(obj))` makes it the target of every G* operator; the
// `MCanvas` object (class 11) of the runtime holds it, and its messages are the methods
// below (canvas_messages.cpp).
//
// Entry points for windows and views:
//   NewWindowCanvas(hwnd)          the double buffer of a window, as large as its client area (`NewMCanvas`)
//   NewOffscreenCanvas(w, h, ...)  a bitmap of its own (offscreen_canvas.cpp)
//   CanvasOf(obj) / Canvas::Object  from the runtime object to the C++ canvas and back
//   Canvas::SetParms               what a view sends before it draws: origin, scale, port
//   Canvas::Dc                     the memory DC a window's paint handler blits from
//
// Three spaces meet here. User space: 16.16, Y up. Port space: 16.16 pixels of the client
// area, origin bottom-left, Y up (port rectangles and bounds are given in it as
// x0, y0, x1, y1 in a Rect's fields). Device space: integer pixels of the DC, origin top-left,
// Y down; the device matrix maps user space there:
//   x' = x0 + sx·(x − ox),  y' = H − (y0 + sy·(y − oy))  (H the client height).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "postscript/graphics/canvas.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/gdi.h"
#include "winapi/win_types.h"

namespace ui::framework {

// Canvas flags.
inline constexpr uint8_t kCanvasFocused = 0x01;
inline constexpr uint8_t kCanvasBuffered = 0x02;
inline constexpr uint8_t kCanvasPrinting = 0x04;
inline constexpr uint8_t kCanvasMatrixValid = 0x80;

// Device types.
inline constexpr uint8_t kDeviceIndexed = 0;
inline constexpr uint8_t kDevicePalette = 2;
inline constexpr uint8_t kDeviceTrueColor = 3;

// Failures.
inline constexpr int16_t kErrNoWindowBitmap = 11510;
inline constexpr int16_t kErrNoOffscreenBitmap = -1100;
inline constexpr int16_t kErrNoRegion = -108;

// The device context, bitmap, pen and brush behind a canvas. A clone shares them with the
// canvas it came from; they are returned to the system when the last canvas using them goes.
struct CanvasDevice {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;     // the canvas's own bitmap, selected into `dc`
  HBITMAP displaced = nullptr;  // what `dc` held before
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  // The pixels of a 32-bit bitmap as Cairo sees them, device origin at `origin`; null for
  // a monochrome bitmap or no bitmap.
  cairo_surface_t* surface = nullptr;
  POINT origin{0, 0};
  // The bitmap of a window canvas, offered for the next window canvas when the device goes
  // (see KeepSpareWindowBitmap).
  bool windowBuffer = false;
  ~CanvasDevice();
};

class Canvas : public graphics::GraphicsCanvas, public std::enable_shared_from_this<Canvas> {
 public:
  Canvas();
  ~Canvas() override;

  // The record.
  Rect port{0, 0, 0, 0};    // port space
  Rect bounds{0, 0, 0, 0};  // port space
  FixedPoint origin{0, 0};
  FixedPoint scale{kFixedOne, kFixedOne};
  HWND window = nullptr;
  float tx = 0, ty = 0;
  uint8_t flags = 0;
  uint8_t deviceType = kDeviceIndexed;
  std::shared_ptr<CanvasDevice> device = std::make_shared<CanvasDevice>();

  // The runtime object holding this canvas (null for a canvas made without one).
  ObjRef Object() const { return object_; }
  void SetObject(ObjRef obj) { object_ = obj; }

  HDC Dc() const { return device->dc; }
  HPEN Pen() const { return device->pen; }
  HBRUSH Brush() const { return device->brush; }

  // The client height (0 without a window).
  int ClientHeight() const;

  void SetParms(Fixed ox, Fixed oy, Fixed sx, Fixed sy, const Rect& portRect, const Rect& boundsRect);
  // The device matrix as a transform record (see the file comment).
  XformRecord DeviceMatrix() const;
  // The bounds; with a window their y coordinates are flipped to device space.
  Rect DeviceBounds() const;
  // The cached rectangular clip object (`MClip`), made on first use; not retained for the caller.
  ObjRef ClipObject();
  void DropClipObject();

  // Integer device point of a user point (truncating), as copies between canvases use it.
  POINT UserToDevice(Fixed x, Fixed y) const;
  // Inverse of the mapping of a canvas without a window (ignores the window height).
  FixedPoint PortToUser(Fixed px, Fixed py) const;
  // The cursor in port space; true while the left button is down.
  bool Mouse(FixedPoint& point) const;

  void InvalRect(const Rect& portRect);
  void InvalAll();
  void InvalPortRect(const Rect& portRect);
  // Scrolls the pixels of the port rectangle by user distances.
  void ShiftBits(Fixed dx, Fixed dy, bool redraw);

  // Pen and brush from the synchronisation record's colour and the state's line width.
  void MakePenAndBrush(bool blackBrush = false);
  void UpdateDeviceType();
  // The pen's device size, or false when GDI cannot draw the stroke (dashed lines).
  bool PenDeviceSize(SIZE& size) const;

  // Primitives on 16.16 device rectangles and points.
  bool OvalFill(const Rect& r);  // r: left, top, right, bottom (device)
  bool OvalStroke(const Rect& r);
  bool RectFillDevice(const Rect& r);
  bool RectStrokeDevice(const Rect& r);
  bool RectInvalDevice(const Rect& r);
  bool RRectFill(const Rect& r, Fixed rx, Fixed ry);
  bool RRectStroke(const Rect& r, Fixed rx, Fixed ry);
  void MoveTo(Fixed x, Fixed y);
  void LineTo(Fixed x, Fixed y);
  // Brings pen, brush, clip and raster operation in step with the graphics state; answers
  // the sync flags that remain.
  uint16_t UpdateParms();

  // graphics::GraphicsCanvas
  const XformRecord& Matrix() const override;
  std::shared_ptr<graphics::GraphicsClip> ClipPath() const override;
  cairo_surface_t* Surface() override { return device->surface; }
  void Focus() override;
  void Unfocus() override;
  void UpdateParms(const graphics::GraphicsState& state) override;
  bool RectFill(const Rect& canvasRect, const graphics::GraphicsState& state) override;
  bool RectStroke(const Rect& canvasRect, const graphics::GraphicsState& state) override;
  bool RectInval(const Rect& canvasRect) override;
  void InvalidateArea(const Rect& canvasRect) override;

  // A canvas sharing this one's device (the record copied; the clip object shared).
  std::shared_ptr<Canvas> Clone() const;

 private:
  ObjRef object_ = kNullObject;
  ObjRef clip_ = kNullObject;  // retained
  mutable XformRecord matrix_{};
};

// The double buffer of a window (or, with a null window, a canvas without DC or bitmap): a
// white bitmap covering the window's client area. Raises 11510 when the bitmap cannot be made.
std::shared_ptr<Canvas> NewWindowCanvas(HWND window);
// Grows a window canvas's bitmap to cover the window's client area again after the window
// grew, keeping what was drawn and painting the new part white; done before the canvas is
// drawn on (Focus) or copied to the screen. Nothing changes when no larger bitmap can be made.
void FitWindowBitmap(Canvas& canvas);

// Gives a canvas a 32-bit bitmap of its own of the given size in a new memory DC compatible
// with `reference` (null: the screen); false when none can be made.
bool AttachDibBitmap(Canvas& canvas, HDC reference, int width, int height);
// Whether the bitmap of the last window canvas freed is kept for the next window canvas of
// that size; any bitmap kept so far is deleted. The framework keeps one while its state is
// live (InitFrameworkState) and none after ResetFrameworkState.
void KeepSpareWindowBitmap(bool keep);
// Paints the whole of a bitmap just given by AttachDibBitmap white, as FillRect with the
// white stock brush would.
void PaintFreshBitmapWhite(Canvas& canvas);
// Points the Cairo view of the canvas's bitmap at a device origin inside it.
void SetDeviceOrigin(Canvas& canvas, int x, int y);

// The canvas an `MCanvas` object holds (null for null or another class).
std::shared_ptr<Canvas> CanvasOf(ObjRef canvas);
// A runtime object of class `cls` (MCanvas or a subclass) holding `canvas`; the creator
// holds one count.
ObjRef NewCanvasObject(ClassId cls, std::shared_ptr<Canvas> canvas);
// Attaches a view's canvas to an ancestor's window; answers the previous window.
HWND CanvasSetWindowHandle(ObjRef canvas, HWND window);

// The 16-bit colour component as a GDI byte.
inline uint8_t ColorByte(uint16_t c) { return uint8_t(c >> 8); }

void InstallCanvasMethods();

}  // namespace ui::framework
