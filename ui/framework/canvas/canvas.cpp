#include "ui/framework/canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <utility>

#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/canvas/screen_path.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

double D(Fixed v) { return v / 65536.0; }

int RasterOpOfDrawMode(int16_t mode) {
  switch (mode) {
    case 1: return R2_XORPEN;
    case 2: return R2_MERGEPEN;
    case 3: return R2_MASKPEN;
    default: return R2_COPYPEN;
  }
}

COLORREF SyncedColor() {
  const graphics::Color& c = graphics::GSyncRecord().syncedColor;
  return RGB(ColorByte(c[0]), ColorByte(c[1]), ColorByte(c[2]));
}

// Selects the objects into the DC for one call and restores what was there.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ pen, HGDIOBJ brush)
      : dc_(dc), pen_(pen ? SelectObject(dc, pen) : nullptr), brush_(brush ? SelectObject(dc, brush) : nullptr) {}
  ~Selected() {
    if (brush_) SelectObject(dc_, brush_);
    if (pen_) SelectObject(dc_, pen_);
  }

 private:
  HDC dc_;
  HGDIOBJ pen_, brush_;
};

// A 16.16 device rectangle (left, top, right, bottom) rounded and ordered.
RECT DeviceRect(const Rect& r) {
  const POINT a = PointFromFixed(r.left, r.top), b = PointFromFixed(r.right, r.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

namespace {

// The bitmap of the last window canvas that went, kept for the next window canvas of the same
// size: closing one document window and opening another then costs one white fill instead
// of a fresh block that is zeroed and then filled white. Kept only while
// the framework's state is live, so that no handle outlives the window system's state.
struct SpareWindowBitmap {
  bool armed = false;
  HBITMAP bitmap = nullptr;
  unsigned char* bits = nullptr;
  int width = 0, height = 0;
};

SpareWindowBitmap& Spare() {
  static SpareWindowBitmap spare;
  return spare;
}

// A window canvas's bitmap covers the window's client area rather than the whole screen, so
// that each window costs what its area does. Sides are rounded up to whole steps, and a
// bitmap only grows: a window resized by dragging makes a new bitmap now and then, not one
// per pixel, and windows of one default size share the kept spare bitmap.
constexpr int kWindowBitmapStep = 64;

int RoundUpToStep(long side) { return int((std::max(side, 1L) + kWindowBitmapStep - 1) / kWindowBitmapStep * kWindowBitmapStep); }

SIZE WindowBitmapSize(const RECT& client, SIZE now) {
  return SIZE{std::max<LONG>(now.cx, RoundUpToStep(client.right - client.left)),
              std::max<LONG>(now.cy, RoundUpToStep(client.bottom - client.top))};
}

// Takes the spare bitmap when it has the size asked for (a spare of another size is deleted).
HBITMAP TakeSpareWindowBitmap(int width, int height, unsigned char** bits) {
  SpareWindowBitmap& spare = Spare();
  HBITMAP bitmap = spare.bitmap;
  if (bitmap == nullptr) return nullptr;
  const bool fits = spare.width == width && spare.height == height;
  *bits = spare.bits;
  spare = SpareWindowBitmap{spare.armed};
  if (fits) return bitmap;
  DeleteObject(bitmap);
  return nullptr;
}

}  // namespace

void KeepSpareWindowBitmap(bool keep) {
  SpareWindowBitmap& spare = Spare();
  if (spare.bitmap) DeleteObject(spare.bitmap);
  spare = SpareWindowBitmap{keep};
}

CanvasDevice::~CanvasDevice() {
  unsigned char* bits = windowBuffer && surface ? cairo_image_surface_get_data(surface) : nullptr;
  const int width = bits ? cairo_image_surface_get_width(surface) : 0;
  const int height = bits ? cairo_image_surface_get_height(surface) : 0;
  if (surface) cairo_surface_destroy(surface);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
  if (dc && bitmap) SelectObject(dc, displaced);
  SpareWindowBitmap& spare = Spare();
  if (bitmap && bits && spare.armed && spare.bitmap == nullptr) {
    spare.bitmap = bitmap;
    spare.bits = bits;
    spare.width = width;
    spare.height = height;
  } else if (bitmap) {
    DeleteObject(bitmap);
  }
  if (dc) DeleteDC(dc);
}

Canvas::Canvas() = default;

Canvas::~Canvas() { DropClipObject(); }

int Canvas::ClientHeight() const {
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return 0;
  return client.bottom - client.top;
}

void Canvas::SetParms(Fixed ox, Fixed oy, Fixed sx, Fixed sy, const Rect& p, const Rect& b) {
  RECT ref{0, 0, 0, 0};
  const bool zero = p.left == 0 && p.top == 0 && p.right == 0 && p.bottom == 0;
  if (window || (flags & kCanvasBuffered) || zero) {
    if (window) GetClientRect(window, &ref);
  } else {
    ref = RECT{p.left >> 16, p.bottom >> 16, p.right >> 16, p.top >> 16};
  }
  tx = float(D(p.left) - D(sx) * D(ox));
  ty = float(double(ref.bottom - ref.top) - D(p.top) + D(sy) * D(oy));
  origin = {ox, oy};
  scale = {sx, sy};
  port = p;
  bounds = b;
  flags |= kCanvasMatrixValid;
  DropClipObject();
}

XformRecord Canvas::DeviceMatrix() const {
  XformRecord m{};
  if (flags & kCanvasMatrixValid) {
    const float a = float(D(scale.x)), d = float(-D(scale.y));
    m.flags = kXformFloat;
    std::memcpy(&m.a, &a, 4);
    std::memcpy(&m.d, &d, 4);
    std::memcpy(&m.tx, &tx, 4);
    std::memcpy(&m.ty, &ty, 4);
  } else {
    m.a = scale.x;
    m.d = -scale.y;
  }
  XformUpdateFlags(m, false);
  return m;
}

const XformRecord& Canvas::Matrix() const {
  matrix_ = DeviceMatrix();
  return matrix_;
}

Rect Canvas::DeviceBounds() const {
  Rect r = bounds;
  if (window) {
    const Fixed h = Fixed(ClientHeight()) << 16;
    r.top = h - bounds.top;
    r.bottom = h - bounds.bottom;
  }
  return r;
}

ObjRef Canvas::ClipObject() {
  if (!clip_) {
    const Rect b = DeviceBounds();
    clip_ = Retain(NewRectClip(&b));
  }
  return clip_;
}

void Canvas::DropClipObject() {
  if (clip_) ReleaseAndClear(&clip_);
}

std::shared_ptr<graphics::GraphicsClip> Canvas::ClipPath() const {
  // The area the canvas may paint: its bounds in device space.
  Rect b = DeviceBounds();
  if (!window) b = Rect{bounds.left, -bounds.bottom, bounds.right, -bounds.top};
  auto clip = std::make_shared<graphics::GraphicsClip>();
  graphics::ClipPart part;
  part.rect = Rect{std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                   std::max(b.top, b.bottom)};
  clip->parts.push_back(part);
  return clip;
}

// A user point and the origin may lie at opposite ends of the coordinates (an outline zoomed
// far out): the difference is taken in doubles, and a pixel far beyond any screen holds within
// half the int range, so that flipping it against the client height stays in range.
POINT Canvas::UserToDevice(Fixed x, Fixed y) const {
  const double px = D(scale.x) * (D(x) - D(origin.x)) + D(port.left);
  const double py = D(scale.y) * (D(y) - D(origin.y)) + D(port.top);
  constexpr double kLeast = std::numeric_limits<int>::min() / 2, kMost = std::numeric_limits<int>::max() / 2;
  const int ix = int(std::trunc(std::clamp(px, kLeast, kMost))), iy = int(std::trunc(std::clamp(py, kLeast, kMost)));
  return POINT{ix, window ? ClientHeight() - iy : -iy};
}

FixedPoint Canvas::PortToUser(Fixed px, Fixed py) const {
  return FixedPoint{FixedDivide(px - port.left, scale.x) + origin.x, FixedDivide(-py - port.top, scale.y) + origin.y};
}

bool Canvas::Mouse(FixedPoint& point) const {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    point = FixedPoint{(cursor.x - topLeft.x) << 16, (bottomRight.y - cursor.y) << 16};
  }
  return (GetKeyState(VK_LBUTTON) & 0x80) != 0;
}

void Canvas::InvalPortRect(const Rect& r) {
  if (!window) return;
  const RECT client = ClientRectFromFixedRect(ClientHeight(), r);
  InvalidateRect(window, &client, TRUE);
}

void Canvas::InvalRect(const Rect& r) {
  Rect a = r, b = bounds, out{};
  if (RectIntersect(a, b, out)) InvalPortRect(out);
}

void Canvas::InvalAll() { InvalPortRect(bounds); }

void Canvas::ShiftBits(Fixed dx, Fixed dy, bool redraw) {
  if (dx == 0 && dy == 0) return;
  graphics::GSave();
  const std::shared_ptr<Canvas> self = shared_from_this();
  WithCleanupOnFailure(
      [&] {
        graphics::GSetCanvas(self);
        graphics::GForceSync();
        FixedPoint e{};
        graphics::GTransformDistance(dx, dy, e);
        int ix = std::abs(int(FixedRound(e.x))), iy = std::abs(int(FixedRound(e.y)));
        if (dx < 0) ix = -ix;
        if (dy > 0) iy = -iy;
        if (ix == 0 && iy == 0) return;
        // The port is Y-up; a window's device rows run downward from the client's top.
        const RECT area = window ? ClientRectFromFixedRect(ClientHeight(), port)
                                 : RECT{FixedRound(port.left), FixedRound(port.top), FixedRound(port.right),
                                        FixedRound(port.bottom)};
        HRGN scratch = CreateRectRgn(0, 0, 0, 0);
        ScrollDC(Dc(), ix, iy, &area, &area, scratch, nullptr);
        if (redraw && !(flags & kCanvasBuffered) && window) RedrawWindow(window, &area, nullptr, RDW_INVALIDATE | RDW_ERASE);
        DeleteObject(scratch);
      },
      [] { graphics::GRestore(); });
  graphics::GRestore();
}

void Canvas::MakePenAndBrush(bool blackBrush) {
  if (device->pen) DeleteObject(device->pen);
  if (device->brush) DeleteObject(device->brush);
  const COLORREF color = SyncedColor();
  device->pen = CreatePen(PS_SOLID, FixedRound(graphics::GCurrent().lineWidth), color);
  device->brush = CreateSolidBrush(blackBrush ? RGB(0, 0, 0) : color);
}

void Canvas::UpdateDeviceType() {
  if (!Dc()) return;
  const int bits = GetDeviceCaps(Dc(), BITSPIXEL);
  if (bits <= 8) deviceType = kDeviceIndexed;
  else deviceType = (GetDeviceCaps(Dc(), RASTERCAPS) & RC_PALETTE) ? kDevicePalette : kDeviceTrueColor;
}

bool Canvas::PenDeviceSize(SIZE& size) const {
  const graphics::GraphicsState& s = graphics::GCurrent();
  if (s.strokeParam <= 0) {
    size = SIZE{1, 1};
    return true;
  }
  if (s.dash) return false;
  FixedPoint w{s.lineWidth, s.lineWidth};
  if (!(s.matrix.flags & kXformIdentity)) graphics::GTransformDistance(s.lineWidth, s.lineWidth, w);
  const Fixed wx = std::max(std::abs(w.x), kFixedOne), wy = std::max(std::abs(w.y), kFixedOne);
  size = SIZE{FixedRound(wx), FixedRound(wy)};
  return true;
}

bool Canvas::RectFillDevice(const Rect& r) {
  if (!Dc()) return false;
  const RECT d = DeviceRect(r);
  if (GdiplusRunning()) {
    const graphics::Color& c = graphics::GCurrent().color;
    FillRectGdiplus(Dc(), d.left, d.top, d.right, d.bottom,
                    ArgbFromComponents(ColorByte(c[3]), ColorByte(c[0]), ColorByte(c[1]), ColorByte(c[2])), true);
    return true;
  }
  Selected sel(Dc(), Pen(), Brush());
  return Rectangle(Dc(), d.left, d.top, d.right, d.bottom) != 0;
}

bool Canvas::OvalFill(const Rect& r) {
  RECT d = DeviceRect(r);
  if (d.right == d.left) d.right += 2;
  if (d.bottom == d.top) d.bottom += 2;
  if (!Dc()) return true;
  if (GdiplusRunning()) {
    // Full intensity gives 254 here, 255 in the rectangle fill.
    const graphics::Color& c = graphics::GCurrent().color;
    const auto byte = [](uint16_t v) { return uint8_t(int(v / 65536.0 * 255)); };
    FillEllipseGdiplus(Dc(), d.left, d.top, d.right, d.bottom, RGB(byte(c[0]), byte(c[1]), byte(c[2])));
    return true;
  }
  MakePenAndBrush();
  Selected sel(Dc(), Pen(), Brush());
  Ellipse(Dc(), d.left, d.top, d.right, d.bottom);
  return true;
}

namespace {
// Whether GDI cannot stroke faithfully: no device pen size, or a wide pen with a non-miter
// join under a large stroke scale.
bool RefusesStroke(const Canvas& c, bool joinTest) {
  SIZE pen{};
  if (!c.PenDeviceSize(pen)) return true;
  const graphics::GraphicsState& s = graphics::GCurrent();
  return joinTest && s.lineJoin != 0 && s.strokeParam > 0x8000 && (pen.cx > 5 || pen.cy > 5);
}
}  // namespace

bool Canvas::RectStrokeDevice(const Rect& r) {
  if (RefusesStroke(*this, true)) return false;
  RECT d = DeviceRect(r);
  if (d.right == d.left) d.right += 1;
  else if (d.bottom == d.top) d.bottom += 1;
  if (!Dc()) return true;
  Selected sel(Dc(), Pen(), GetStockObject(NULL_BRUSH));
  Rectangle(Dc(), d.left, d.top, d.right, d.bottom);
  return true;
}

bool Canvas::OvalStroke(const Rect& r) {
  if (RefusesStroke(*this, false)) return false;
  const RECT d = DeviceRect(r);
  if (!Dc()) return true;
  Selected sel(Dc(), Pen(), GetStockObject(NULL_BRUSH));
  Ellipse(Dc(), d.left, d.top, d.right, d.bottom);
  return true;
}

bool Canvas::RRectFill(const Rect& r, Fixed rx, Fixed ry) {
  const RECT d = DeviceRect(r);
  if (!Dc()) return true;
  Selected sel(Dc(), Pen(), Brush());
  RoundRect(Dc(), d.left, d.top, d.right, d.bottom, 2 * FixedRound(rx), 2 * FixedRound(ry));
  return true;
}

bool Canvas::RRectStroke(const Rect& r, Fixed rx, Fixed ry) {
  if (RefusesStroke(*this, true)) return false;
  const RECT d = DeviceRect(r);
  if (!Dc()) return true;
  Selected sel(Dc(), Pen(), GetStockObject(NULL_BRUSH));
  RoundRect(Dc(), d.left, d.top, d.right, d.bottom, 2 * FixedRound(rx), 2 * FixedRound(ry));
  return true;
}

bool Canvas::RectInvalDevice(const Rect& r) {
  const RECT d = DeviceRect(r);
  const RECT b{FixedRound(bounds.left), FixedRound(bounds.top), FixedRound(bounds.right), FixedRound(bounds.bottom)};
  RECT both{};
  if (!IntersectRect(&both, &d, &b) || !window) return false;
  RedrawWindow(window, &both, nullptr, RDW_INVALIDATE | RDW_ERASE);
  return true;
}

void Canvas::MoveTo(Fixed x, Fixed y) {
  if (Dc()) MoveToEx(Dc(), FixedRound(x), FixedRound(y), nullptr);
}

void Canvas::LineTo(Fixed x, Fixed y) {
  if (!Dc()) return;
  Selected sel(Dc(), Pen(), nullptr);
  ::LineTo(Dc(), FixedRound(x), FixedRound(y));
}

void Canvas::Focus() {
  FitWindowBitmap(*this);
  graphics::CanvasSyncRecord& sync = graphics::GSyncRecord();
  flags |= kCanvasFocused;
  if (!(flags & kCanvasBuffered)) UpdateDeviceType();
  sync.focusedCanvas = shared_from_this();
  sync.activeClip.reset();
  sync.syncedColor[0] = sync.syncedColor[1] = sync.syncedColor[2] = 0;
  sync.syncedDrawMode = 0;
  sync.syncedBrushMode = 1;
  sync.dirty = graphics::kDirtyAttributes;
}

void Canvas::Unfocus() {
  flags &= uint8_t(~kCanvasFocused);
  graphics::CanvasSyncRecord& sync = graphics::GSyncRecord();
  if (sync.focusedCanvas.get() == this) sync.focusedCanvas.reset();
}

uint16_t Canvas::UpdateParms() {
  const graphics::GraphicsState& s = graphics::GCurrent();
  graphics::CanvasSyncRecord& sync = graphics::GSyncRecord();
  const bool force = (sync.dirty & graphics::kDirtyEverything) != 0;
  if (force || s.color[0] != sync.syncedColor[0] || s.color[1] != sync.syncedColor[1] ||
      s.color[2] != sync.syncedColor[2] || s.brushMode != sync.syncedBrushMode) {
    sync.syncedColor = s.color;
    sync.syncedBrushMode = s.brushMode;
    MakePenAndBrush(deviceType != kDeviceIndexed && s.brushMode > 0 && deviceType == kDevicePalette);
  }
  if ((force && s.clip) || s.clip != sync.activeClip) sync.activeClip = s.clip;
  if (force || s.drawMode != sync.syncedDrawMode) {
    sync.syncedDrawMode = s.drawMode;
    if (Dc()) SetROP2(Dc(), RasterOpOfDrawMode(s.drawMode));
  }
  sync.dirty &= uint16_t(~(graphics::kDirtyAttributes | graphics::kDirtyEverything));
  return sync.dirty;
}

void Canvas::UpdateParms(const graphics::GraphicsState&) { UpdateParms(); }

bool Canvas::RectFill(const Rect& r, const graphics::GraphicsState& state) {
  // 32-bit pixels take the graphics layer's exact raster operations; other bitmaps GDI.
  if (Surface()) return GraphicsCanvas::RectFill(r, state);
  return RectFillDevice(r);
}

bool Canvas::RectStroke(const Rect& r, const graphics::GraphicsState&) { return RectStrokeDevice(r); }

bool Canvas::RectInval(const Rect& r) { return RectInvalDevice(r); }

void Canvas::InvalidateArea(const Rect& r) {
  GraphicsCanvas::InvalidateArea(r);
  if (!window) return;
  const RECT d{int(std::floor(D(r.left))), int(std::floor(D(r.top))), int(std::ceil(D(r.right))),
               int(std::ceil(D(r.bottom)))};
  InvalidateRect(window, &d, TRUE);
}

std::shared_ptr<Canvas> Canvas::Clone() const {
  auto copy = std::make_shared<Canvas>();
  copy->port = port;
  copy->bounds = bounds;
  copy->origin = origin;
  copy->scale = scale;
  copy->window = window;
  copy->tx = tx;
  copy->ty = ty;
  copy->flags = flags;
  copy->deviceType = deviceType;
  copy->device = device;
  if (clip_) copy->clip_ = Retain(clip_);
  copy->SetMappingMode(MappingMode(), PixelsPerInch());
  return copy;
}

namespace {

// Makes a 32-bit top-down bitmap (or takes `spare`, whose pixels are at `spare_bits`) the
// canvas's own, selected into a new memory DC compatible with `reference`.
bool AttachBitmap(Canvas& canvas, HDC reference, int width, int height, HBITMAP spare, unsigned char* spare_bits) {
  HDC dc = CreateCompatibleDC(reference);
  if (!dc) {
    if (spare) DeleteObject(spare);
    return false;
  }
  HBITMAP bitmap = spare;
  void* bits = spare_bits;
  if (!bitmap) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows, as Cairo keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  if (!bitmap || !bits) {
    DeleteDC(dc);
    return false;
  }
  CanvasDevice& d = *canvas.device;
  d.dc = dc;
  d.bitmap = bitmap;
  d.displaced = HBITMAP(SelectObject(dc, bitmap));
  d.surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24, width, height,
                                                  width * 4);
  return true;
}

}  // namespace

bool AttachDibBitmap(Canvas& canvas, HDC reference, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  return AttachBitmap(canvas, reference, width, height, nullptr, nullptr);
}

void PaintFreshBitmapWhite(Canvas& canvas) {
  cairo_surface_t* surface = canvas.device->surface;
  if (surface == nullptr) return;
  cairo_surface_flush(surface);
  auto* row = cairo_image_surface_get_data(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // A white brush puts 0xFFFFFF into the low three bytes and keeps the top byte, which is
  // zero in a new bitmap: the same word is stored straight, without reading each pixel.
  // wmemset stores 32-bit words as fast as memset stores bytes; a plain loop of word stores
  // runs at a fraction of that speed.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  constexpr wchar_t kWhiteWord = 0x00FFFFFF;
  if (stride == width * 4) {
    std::wmemset(reinterpret_cast<wchar_t*>(row), kWhiteWord, size_t(width) * size_t(height));
  } else {
    for (int y = 0; y < height; ++y, row += stride) std::wmemset(reinterpret_cast<wchar_t*>(row), kWhiteWord, size_t(width));
  }
  cairo_surface_mark_dirty(surface);
}

void SetDeviceOrigin(Canvas& canvas, int x, int y) {
  CanvasDevice& d = *canvas.device;
  d.origin = POINT{x, y};
  if (d.dc) SetViewportOrgEx(d.dc, x, y, nullptr);
  if (d.surface) cairo_surface_set_device_offset(d.surface, x, y);
}

std::shared_ptr<Canvas> NewWindowCanvas(HWND window) {
  auto canvas = std::make_shared<Canvas>();
  canvas->window = window;
  RECT client{};
  if (window) {
    GetClientRect(window, &client);
    HDC windowDc = GetDC(window);
    const SIZE size = WindowBitmapSize(client, SIZE{0, 0});
    // The white fill below stores every pixel whole, so a kept bitmap comes out exactly as a
    // new one does.
    unsigned char* bits = nullptr;
    HBITMAP spare = TakeSpareWindowBitmap(size.cx, size.cy, &bits);
    const bool made = spare ? AttachBitmap(*canvas, windowDc, size.cx, size.cy, spare, bits)
                            : AttachDibBitmap(*canvas, windowDc, size.cx, size.cy);
    ReleaseDC(window, windowDc);
    if (!made) Failure(kErrNoWindowBitmap, 0);
    canvas->device->windowBuffer = true;
    PaintFreshBitmapWhite(*canvas);
  }
  const Rect r{0, 0, client.right << 16, client.bottom << 16};
  canvas->SetParms(0, 0, kFixedOne, kFixedOne, r, r);
  canvas->MakePenAndBrush();
  return canvas;
}

void FitWindowBitmap(Canvas& canvas) {
  CanvasDevice& d = *canvas.device;
  if (!d.windowBuffer || !d.surface || !d.dc || !canvas.window) return;
  RECT client{};
  if (!GetClientRect(canvas.window, &client)) return;
  const SIZE now{cairo_image_surface_get_width(d.surface), cairo_image_surface_get_height(d.surface)};
  const SIZE size = WindowBitmapSize(client, now);
  if (size.cx == now.cx && size.cy == now.cy) return;
  // The grown bitmap in a canvas of its own first, so that the old one stays whole when no
  // new one can be made (drawing is then clipped to the old one's area).
  Canvas grown;
  if (!AttachDibBitmap(grown, d.dc, size.cx, size.cy)) return;
  PaintFreshBitmapWhite(grown);
  cairo_surface_flush(d.surface);
  const unsigned char* from = cairo_image_surface_get_data(d.surface);
  unsigned char* to = cairo_image_surface_get_data(grown.device->surface);
  const int fromStride = cairo_image_surface_get_stride(d.surface);
  const int toStride = cairo_image_surface_get_stride(grown.device->surface);
  for (int y = 0; y < now.cy; ++y) std::memcpy(to + std::ptrdiff_t(y) * toStride, from + std::ptrdiff_t(y) * fromStride, size_t(now.cx) * 4);
  cairo_surface_mark_dirty(grown.device->surface);
  // The device keeps its DC (and the pen, brush and mapping selected into it); only the
  // bitmap and its Cairo view change hands.
  CanvasDevice& g = *grown.device;
  SelectObject(g.dc, g.displaced);
  SelectObject(d.dc, g.bitmap);
  DeleteObject(d.bitmap);
  cairo_surface_destroy(d.surface);
  d.bitmap = std::exchange(g.bitmap, nullptr);
  d.surface = std::exchange(g.surface, nullptr);
  SetDeviceOrigin(canvas, d.origin.x, d.origin.y);
}

}  // namespace ui::framework
