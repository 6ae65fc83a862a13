// The GDI+ subset drawn with Cairo: antialiased or aliased paths, alpha blending, scaled images.
#include "winapi/gdiplus.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "winapi/detail/cursor.h"
#include "winapi/detail/figures.h"
#include "winapi/detail/raster.h"

using namespace winapi::detail;

namespace Gdiplus {

namespace {

// The image hands out its surface untyped, and the cast back to Cairo's type is gathered here.
// `image` must not be null; an image without a surface gives null, which callers check first.
cairo_surface_t* SurfaceOf(const Image* image) { return static_cast<cairo_surface_t*>(image->surface()); }

// Cairo takes colour channels that are not premultiplied, in the range 0 to 1, so the bytes are
// just divided by 255 and alpha is left out of the red, green and blue values.
void SetColor(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

cairo_line_cap_t CapOf(LineCap cap) {
  switch (cap) {
    case LineCapSquare: return CAIRO_LINE_CAP_SQUARE;
    case LineCapRound: return CAIRO_LINE_CAP_ROUND;
    // Cairo has three caps; a LineCap without a counterpart ends flush with the line.
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t JoinOf(LineJoin join) {
  switch (join) {
    case LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

// Traces a unit circle under a temporary scale. The path keeps its shape after cairo_restore,
// while the scale is gone by the time of the stroke, so the pen has the same width all round. An
// empty or negative size adds nothing.
void Ellipse(cairo_t* cr, double x, double y, double w, double h) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  // Without a new sub-path, cairo_arc would draw a line from the current point to the start of the
  // arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Replays the stored points as Cairo calls. The low bits of a type choose the call and the close
// flag is handled apart from them, since it can accompany a line or a curve.
void AppendPath(cairo_t* cr, const GraphicsPath& path) {
  const auto& p = path.points();
  const auto& t = path.types();
  for (std::size_t i = 0; i < p.size(); ++i) {
    const BYTE kind = t[i] & PathPointTypePathTypeMask;
    if (kind == PathPointTypeStart) {
      cairo_move_to(cr, p[i].X, p[i].Y);
    } else if (kind == PathPointTypeBezier && i + 2 < p.size()) {
      cairo_curve_to(cr, p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
      // Moves `i` to the end point of the curve, so the close flag below is read from there, where
      // CloseFigure puts it.
      i += 2;
    } else {
      cairo_line_to(cr, p[i].X, p[i].Y);
    }
    if (t[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
  }
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  // Tokens count up from 1, so a token differs from zero and from those handed out before.
  static ULONG_PTR next = 1;
  *token = next++;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Status SolidBrush::GetColor(Color* color) const {
  if (color == nullptr) return InvalidParameter;
  *color = color_;
  return Ok;
}

Status SolidBrush::SetColor(const Color& color) {
  color_ = color;
  return Ok;
}

Status Pen::SetColor(const Color& color) {
  color_ = color;
  return Ok;
}

Status Pen::SetWidth(REAL width) {
  // Written as a negation so that NaN, for which each comparison is false, is refused too. Zero is
  // accepted; Stroke and Dashes raise it to one pixel.
  if (!(width >= 0)) return InvalidParameter;
  width_ = width;
  return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
  if (style < DashStyleSolid || style > DashStyleCustom) return InvalidParameter;
  dashStyle_ = style;
  return Ok;
}

// Checks all lengths before storing any, so a refused call leaves the old pattern and style in
// place. Success also switches the pen to the custom style.
Status Pen::SetDashPattern(const REAL* lengths, INT count) {
  if (lengths == nullptr || count <= 0 || count > 256) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    if (!(lengths[i] > 0)) return InvalidParameter;
  }
  pattern_.assign(lengths, lengths + count);
  dashStyle_ = DashStyleCustom;
  return Ok;
}

Status Pen::SetDashOffset(REAL offset) {
  dashOffset_ = offset;
  return Ok;
}

Status Pen::SetStartCap(LineCap cap) {
  startCap_ = cap;
  return Ok;
}

Status Pen::SetEndCap(LineCap cap) {
  endCap_ = cap;
  return Ok;
}

Status Pen::SetLineCap(LineCap start, LineCap end, DashCap) {
  startCap_ = start;
  endCap_ = end;
  return Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
  join_ = join;
  return Ok;
}

Status Pen::SetMiterLimit(REAL limit) {
  // Limits below 1 are raised to 1. The order of the arguments matters: with NaN as the second
  // one, std::max returns the first, 1.
  miterLimit_ = std::max(1.0f, limit);
  return Ok;
}

// Returns alternating dash and gap lengths ready for Cairo; an empty result means a solid line.
// DashStyleDash with width 2 gives {6, 2}, and with width 0.5 it gives {3, 1}, as the unit doesn't
// fall below 1. A custom style without a pattern also comes out empty.
std::vector<double> Pen::Dashes() const {
  // Lengths are multiples of the pen's width (at least one pixel).
  static const std::vector<double> kDash{3, 1}, kDot{1, 1}, kDashDot{3, 1, 1, 1}, kDashDotDot{3, 1, 1, 1, 1, 1};
  std::vector<double> base;
  switch (dashStyle_) {
    case DashStyleDash: base = kDash; break;
    case DashStyleDot: base = kDot; break;
    case DashStyleDashDot: base = kDashDot; break;
    case DashStyleDashDotDot: base = kDashDotDot; break;
    case DashStyleCustom: base.assign(pattern_.begin(), pattern_.end()); break;
    default: return {};
  }
  const double unit = std::max(1.0, static_cast<double>(width_));
  for (double& d : base) d *= unit;
  return base;
}

// Takes over ready-made points and types, one type per point. Null arrays are accepted with a
// count of zero; otherwise the path stays empty and status_ records the error.
GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode mode) : fillMode_(mode) {
  if (count < 0 || (count > 0 && (points == nullptr || types == nullptr))) {
    status_ = InvalidParameter;
    return;
  }
  points_.assign(points, points + count);
  types_.assign(types, types + count);
}

GraphicsPath::GraphicsPath(const Point* points, const BYTE* types, INT count, FillMode mode) : fillMode_(mode) {
  if (count < 0 || (count > 0 && (points == nullptr || types == nullptr))) {
    status_ = InvalidParameter;
    return;
  }
  for (INT i = 0; i < count; ++i) points_.emplace_back(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
  types_.assign(types, types + count);
}

// The methods that append shapes go through here, so the first point of a figure is stored as a
// start point whatever type the caller asked for. points_ and types_ grow together and must keep
// equal lengths, because AppendPath indexes both with one counter.
void GraphicsPath::Add(REAL x, REAL y, BYTE type) {
  if (newFigure_) {
    type = PathPointTypeStart;
    newFigure_ = false;
  }
  points_.emplace_back(x, y);
  types_.push_back(type);
}

// In an open figure the first point is stored as a line, which joins the new segment to the
// previous end. Call StartFigure first to keep them apart.
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  Add(x1, y1, PathPointTypeLine);
  Add(x2, y2, PathPointTypeLine);
  return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, INT count) {
  if (points == nullptr || count < 1) return InvalidParameter;
  for (INT i = 0; i < count; ++i) Add(points[i].X, points[i].Y, PathPointTypeLine);
  return Ok;
}

// Four points, of which the first is a line to the start of the curve, or the start of the figure
// if none is open. AppendPath then finds the three Bezier entries in a row.
Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
  Add(x1, y1, PathPointTypeLine);
  Add(x2, y2, PathPointTypeBezier);
  Add(x3, y3, PathPointTypeBezier);
  Add(x4, y4, PathPointTypeBezier);
  return Ok;
}

// Four corners are enough; the fourth side comes from the close flag. StartFigure keeps the
// rectangle from being joined to an earlier open figure, and closing makes the next shape begin a
// new one.
Status GraphicsPath::AddRectangle(const RectF& r) {
  StartFigure();
  Add(r.X, r.Y, PathPointTypeLine);
  Add(r.X + r.Width, r.Y, PathPointTypeLine);
  Add(r.X + r.Width, r.Y + r.Height, PathPointTypeLine);
  Add(r.X, r.Y + r.Height, PathPointTypeLine);
  return CloseFigure();
}

// Stores 13 points: the rightmost one, then three for each of four quarter curves, going first
// towards larger y.
Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
  StartFigure();
  const REAL cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
  // Length of the control handles as a share of the radius, at which one Bezier closely follows a
  // quarter of an ellipse. With a radius of 100 the handles are about 55.2 long.
  const REAL k = 0.5522847498f;
  Add(cx + rx, cy, PathPointTypeLine);
  const REAL quarters[4][6] = {{cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry},
                               {cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy},
                               {cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry},
                               {cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy}};
  for (const auto& q : quarters) {
    Add(q[0], q[1], PathPointTypeBezier);
    Add(q[2], q[3], PathPointTypeBezier);
    Add(q[4], q[5], PathPointTypeBezier);
  }
  return CloseFigure();
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
  // Refused before StartFigure, so a bad call doesn't break up the figure that is being built.
  if (points == nullptr || count < 3) return InvalidParameter;
  StartFigure();
  for (INT i = 0; i < count; ++i) Add(points[i].X, points[i].Y, PathPointTypeLine);
  return CloseFigure();
}

Status GraphicsPath::StartFigure() {
  newFigure_ = true;
  return Ok;
}

// Marks the last point with the close flag by OR, so its line or curve type survives and a second
// call changes nothing. On an empty path there is no point to mark, and the next one starts a
// figure anyway.
Status GraphicsPath::CloseFigure() {
  if (!types_.empty()) types_.back() |= PathPointTypeCloseSubpath;
  newFigure_ = true;
  return Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode) {
  fillMode_ = mode;
  return Ok;
}

// The image owns one reference to its surface and gives it up here.
Image::~Image() {
  if (surface_ != nullptr) cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

UINT Image::GetWidth() const {
  return surface_ != nullptr ? static_cast<UINT>(cairo_image_surface_get_width(SurfaceOf(this))) : 0;
}

UINT Image::GetHeight() const {
  return surface_ != nullptr ? static_cast<UINT>(cairo_image_surface_get_height(SurfaceOf(this))) : 0;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat) {
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
    status_ = InvalidParameter;
    return;
  }
  // The new surface starts out fully transparent. Cairo reports failure through the status of the
  // returned surface and not by a null pointer, hence the separate check.
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(SurfaceOf(this)) != CAIRO_STATUS_SUCCESS) status_ = OutOfMemory;
}

Bitmap::Bitmap(HBITMAP bitmap, void*) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
    status_ = InvalidParameter;
    return;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks for rows from the top down, the order in which the copy below walks the
  // surface.
  bi.bmiHeader.biHeight = -info.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  // At 32 bits per pixel the rows need no padding, so row y starts at index y * width.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight));
  GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.bmWidth, info.bmHeight);
  const Pixels p = PixelsOf(SurfaceOf(this));
  // A GDI bitmap is opaque.
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.At(x, y) = 0xFF000000u | (pixels[static_cast<std::size_t>(y * p.width + x)] & 0xFFFFFF);
  }
  Done(SurfaceOf(this));
}

// Reads the stream in chunks, then decodes the bytes as PNG. Gives null for a null stream or data
// that can't be decoded; otherwise the caller owns the new bitmap, and the bitmap owns the decoded
// surface.
Bitmap* Bitmap::FromStream(IStream* stream, BOOL) {
  if (stream == nullptr) return nullptr;
  std::vector<unsigned char> bytes;
  unsigned char chunk[4096];
  for (;;) {
    ULONG read = 0;
    stream->Read(chunk, sizeof chunk, &read);
    bytes.insert(bytes.end(), chunk, chunk + read);
    // A chunk that isn't full counts as the end of the stream. Reading also stops once more than
    // 64 MiB are held.
    if (read < sizeof chunk || bytes.size() > (64u << 20)) break;
  }
  cairo_surface_t* image = DecodePng(bytes.data(), bytes.size());
  if (image == nullptr) return nullptr;
  auto* b = new Bitmap();
  b->surface_ = image;
  return b;
}

// The surface holds premultiplied colours, so they are divided by alpha again on the way out, with
// rounding.
Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  if (surface_ == nullptr || color == nullptr || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
      y >= static_cast<INT>(GetHeight())) {
    return InvalidParameter;
  }
  const std::uint32_t v = PixelsOf(SurfaceOf(this)).At(x, y);
  const unsigned a = v >> 24;
  // Stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and
  // yields black, and std::min keeps a channel larger than its alpha from wrapping round in the
  // byte.
  auto un = [&](unsigned c) { return static_cast<BYTE>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a)); };
  *color = Color(static_cast<BYTE>(a), un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& c) {
  if (surface_ == nullptr || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) || y >= static_cast<INT>(GetHeight())) {
    return InvalidParameter;
  }
  const unsigned a = c.GetA();
  // Multiplies by alpha as the surface format requires: 128 at alpha 128 becomes (16384 + 127) /
  // 255 = 64, which GetPixel turns back into 128.
  auto pre = [&](unsigned v) { return (v * a + 127) / 255; };
  PixelsOf(SurfaceOf(this)).At(x, y) = (a << 24) | PackRgb(pre(c.GetR()), pre(c.GetG()), pre(c.GetB()));
  Done(SurfaceOf(this));
  return Ok;
}

// Hands out a copy of the rectangle in the asked format, not the surface itself; changes reach the
// bitmap in UnlockBits. One lock can be held at a time, and a second request gets WrongState.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  if (surface_ == nullptr || data == nullptr || lock_) return surface_ == nullptr ? InvalidParameter : WrongState;
  if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppRGB) {
    return NotImplemented;
  }
  const Rect r = rect != nullptr ? *rect : Rect(0, 0, static_cast<INT>(GetWidth()), static_cast<INT>(GetHeight()));
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > static_cast<INT>(GetWidth()) ||
      r.Y + r.Height > static_cast<INT>(GetHeight())) {
    return InvalidParameter;
  }
  lock_ = std::make_unique<Lock>();
  lock_->rect = r;
  lock_->flags = flags;
  lock_->format = format;
  for (INT y = 0; y < r.Height; ++y) {
    for (INT x = 0; x < r.Width; ++x) {
      Color c;
      GetPixel(r.X + x, r.Y + y, &c);
      std::uint32_t v = c.GetValue();
      // The surface is already premultiplied, so for this format its raw value replaces the
      // converted colour and no rounding is lost.
      if (format == PixelFormat32bppPARGB) v = PixelsOf(SurfaceOf(this)).At(r.X + x, r.Y + y);
      if (format == PixelFormat32bppRGB) v |= 0xFF000000u;
      lock_->pixels.push_back(v);
    }
  }
  data->Width = static_cast<UINT>(r.Width);
  data->Height = static_cast<UINT>(r.Height);
  // The copy is packed without padding: a rectangle 10 pixels wide has a stride of 40 bytes,
  // whatever the width of the bitmap.
  data->Stride = r.Width * 4;
  data->PixelFormat = format;
  // Taken after the last push_back, since growing the vector may move its storage. The pointer is
  // valid until UnlockBits frees the lock.
  data->Scan0 = lock_->pixels.data();
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  // Scan0 identifies the lock, so callers must pass it back unchanged.
  if (!lock_ || data == nullptr || data->Scan0 != lock_->pixels.data()) return WrongState;
  // Without the write flag the copy is dropped and changes to it are lost.
  if (lock_->flags & ImageLockModeWrite) {
    const Rect& r = lock_->rect;
    for (INT y = 0; y < r.Height; ++y) {
      for (INT x = 0; x < r.Width; ++x) {
        const std::uint32_t v = lock_->pixels[static_cast<std::size_t>(y * r.Width + x)];
        // Premultiplied values go back as they are, while the other formats pass through SetPixel,
        // which premultiplies them.
        if (lock_->format == PixelFormat32bppPARGB) {
          PixelsOf(SurfaceOf(this)).At(r.X + x, r.Y + y) = v;
          Done(SurfaceOf(this));
        } else {
          SetPixel(r.X + x, r.Y + y, Color(lock_->format == PixelFormat32bppRGB ? (v | 0xFF000000u) : v));
        }
      }
    }
  }
  lock_.reset();
  return Ok;
}

// Where a Graphics draws: a device context (through its surface, clip and mapping) or an image.
struct Graphics::Target {
  // Draw picks the device context if hdc is set and otherwise the image. The image is borrowed, so
  // it must outlive the Graphics.
  HDC hdc = nullptr;
  Image* image = nullptr;
};

Graphics::Graphics(HDC hdc) : target_(std::make_unique<Target>()) {
  target_->hdc = hdc;
  // A failure is kept in status_, and Draw returns it for each later drawing call.
  if (!FindDC(hdc)) status_ = InvalidParameter;
}

Graphics::Graphics(Image* image) : target_(std::make_unique<Target>()) {
  target_->image = image;
  if (image == nullptr || image->surface() == nullptr) status_ = InvalidParameter;
}

// Defined here, after Target, because destroying the owned Target needs the complete type.
Graphics::~Graphics() = default;

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  // The value just above SmoothingModeAntiAlias is accepted as well; Draw smooths for it too.
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias + 1) return InvalidParameter;
  smoothing_ = mode;
  return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  if (mode < PixelOffsetModeDefault || mode > PixelOffsetModeHalf) return InvalidParameter;
  pixelOffset_ = mode;
  return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  interpolation_ = mode;
  return Ok;
}

// The new step applies to coordinates before the steps already in matrix_. After ScaleTransform(2,
// 2), a translation by 10 therefore moves the drawing by 20. The six numbers are in the member
// order of cairo_matrix_t, which the aggregate initialisation relies on.
Status Graphics::TranslateTransform(REAL dx, REAL dy) {
  cairo_matrix_t m{matrix_[0], matrix_[1], matrix_[2], matrix_[3], matrix_[4], matrix_[5]};
  cairo_matrix_translate(&m, dx, dy);
  matrix_[0] = m.xx, matrix_[1] = m.yx, matrix_[2] = m.xy, matrix_[3] = m.yy, matrix_[4] = m.x0, matrix_[5] = m.y0;
  return Ok;
}

Status Graphics::ScaleTransform(REAL sx, REAL sy) {
  cairo_matrix_t m{matrix_[0], matrix_[1], matrix_[2], matrix_[3], matrix_[4], matrix_[5]};
  cairo_matrix_scale(&m, sx, sy);
  matrix_[0] = m.xx, matrix_[1] = m.yx, matrix_[2] = m.xy, matrix_[3] = m.yy, matrix_[4] = m.x0, matrix_[5] = m.y0;
  return Ok;
}

// Cairo wants radians, so 90 degrees becomes pi / 2. Positive angles turn from the x axis towards
// the y axis, which is clockwise where y points down.
Status Graphics::RotateTransform(REAL degrees) {
  cairo_matrix_t m{matrix_[0], matrix_[1], matrix_[2], matrix_[3], matrix_[4], matrix_[5]};
  cairo_matrix_rotate(&m, degrees * std::numbers::pi / 180.0);
  matrix_[0] = m.xx, matrix_[1] = m.yx, matrix_[2] = m.xy, matrix_[3] = m.yy, matrix_[4] = m.x0, matrix_[5] = m.y0;
  return Ok;
}

Status Graphics::ResetTransform() {
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, matrix_);
  return Ok;
}

Status Graphics::SetClip(const RectF& rect) {
  clipped_ = true;
  // Just stored; Draw applies it under the transform in force at that moment, so the rectangle is
  // in world coordinates.
  clip_ = rect;
  return Ok;
}

Status Graphics::ResetClip() {
  clipped_ = false;
  return Ok;
}

// Runs `paint(cr)` on a Cairo context set up for the target: clip, mapping, antialiasing,
// pixel offset and transform.
template <class F>
Status Graphics::Draw(F&& paint) {
  if (status_ != Ok) return status_;
  cairo_surface_t* surface = nullptr;
  std::shared_ptr<DeviceContext> dc;
  std::unique_ptr<DibSync> sync;
  if (target_->hdc != nullptr) {
    // Looked up again for each drawing, because the device context may be gone since construction.
    // The shared pointer then holds it until painting is done.
    dc = FindDC(target_->hdc);
    if (!dc) return InvalidParameter;
    // A device context without a surface has nothing to draw on, and this counts as success.
    if (dc->surface == nullptr) return Ok;
    surface = dc->surface;
    // Declared outside the branch so that it lives until Draw returns, after the painting and the
    // flush.
    sync = std::make_unique<DibSync>(*dc);
  } else {
    surface = SurfaceOf(target_->image);
  }
  cairo_t* cr = cairo_create(surface);
  if (dc) {
    // Clipping comes before the mapping is added, so ClipToDc works in the untransformed
    // coordinates of the surface.
    ClipToDc(cr, *dc);
    const cairo_matrix_t m = LogicalToSurface(*dc);
    cairo_transform(cr, &m);
  }
  // Without the half-pixel offset, pixel centres sit on whole coordinates.
  if (pixelOffset_ != PixelOffsetModeHalf && pixelOffset_ != PixelOffsetModeHighQuality) cairo_translate(cr, 0.5, 0.5);
  const cairo_matrix_t world{matrix_[0], matrix_[1], matrix_[2], matrix_[3], matrix_[4], matrix_[5]};
  // Each cairo_transform acts before those already set, so a point passes through the world
  // transform, then the half-pixel shift, then the mapping of the device context.
  cairo_transform(cr, &world);
  if (clipped_) {
    cairo_rectangle(cr, clip_.X, clip_.Y, clip_.Width, clip_.Height);
    cairo_clip(cr);
  }
  const bool smooth = smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality ||
                      smoothing_ == SmoothingModeAntiAlias + 1;
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  paint(cr);
  cairo_destroy(cr);
  // Pixels are also reached directly, outside Cairo: flushing finishes pending drawing, and
  // marking the surface dirty makes Cairo drop what it may have cached.
  cairo_surface_flush(surface);
  cairo_surface_mark_dirty(surface);
  return Ok;
}

namespace {

// Strokes the current path and clears it. The width is measured under the transform in force here,
// so a scaled Graphics also scales its lines, and it is at least one unit before scaling.
void Stroke(cairo_t* cr, const Pen* pen) {
  SetColor(cr, pen->color());
  cairo_set_line_width(cr, std::max(pen->GetWidth(), 1.0f));
  cairo_set_line_cap(cr, CapOf(pen->startCap()));
  cairo_set_line_join(cr, JoinOf(pen->lineJoin()));
  cairo_set_miter_limit(cr, pen->miterLimit());
  const std::vector<double> dashes = pen->Dashes();
  if (!dashes.empty()) {
    // The offset counts in pen widths like the pattern, so it is scaled by the same unit as in
    // Dashes: offset 2 with width 3 starts 6 units in.
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), pen->dashOffset() * std::max(pen->GetWidth(), 1.0f));
  }
  cairo_stroke(cr);
}

void Fill(cairo_t* cr, const Brush* brush, FillMode mode) {
  SetColor(cr, brush->Paint());
  cairo_set_fill_rule(cr, mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
}

// Lays down the open line through the points in order.
void AddPolyline(cairo_t* cr, const PointF* points, INT count) {
  for (INT i = 0; i < count; ++i) {
    if (i == 0) {
      cairo_move_to(cr, points[i].X, points[i].Y);
    } else {
      cairo_line_to(cr, points[i].X, points[i].Y);
    }
  }
}

}  // namespace

// Shared frame of the outline methods: `trace` lays down the path inside Draw and Stroke paints
// it. The pen is checked first, so a null one leaves the target untouched.
template <class Trace>
Status Graphics::StrokeTraced(const Pen* pen, Trace&& trace) {
  if (pen == nullptr) return InvalidParameter;
  return Draw([&](cairo_t* cr) {
    trace(cr);
    Stroke(cr, pen);
  });
}

// Counterpart of StrokeTraced for areas. A transform set by `trace` stays in force for the fill,
// which does no harm because the brush paints a single colour.
template <class Trace>
Status Graphics::FillTraced(const Brush* brush, FillMode mode, Trace&& trace) {
  if (brush == nullptr) return InvalidParameter;
  return Draw([&](cairo_t* cr) {
    trace(cr);
    Fill(cr, brush, mode);
  });
}

Status Graphics::Clear(const Color& color) {
  return Draw([&](cairo_t* cr) {
    SetColor(cr, color);
    // Replaces the pixels, alpha included. The default operator would blend, and clearing with a
    // transparent colour would then change nothing. The clip still limits the area.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  });
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  // Fills cover whole pixels: the half-pixel shift of outlines is undone for them.
  return FillTraced(brush, FillModeAlternate,
                    [&](cairo_t* cr) { cairo_rectangle(cr, x - 0.5, y - 0.5, w, h); });
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
  // The casts select the REAL overload; with plain INT arguments the call would resolve to this
  // method again and recurse without end. The other INT overloads follow the same pattern.
  return FillRectangle(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  return StrokeTraced(pen, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); });
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
  return DrawRectangle(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  return FillTraced(brush, FillModeAlternate,
                    [&](cairo_t* cr) { Ellipse(cr, x - 0.5, y - 0.5, w, h); });
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h) {
  return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  return StrokeTraced(pen, [&](cairo_t* cr) { Ellipse(cr, x, y, w, h); });
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT w, INT h) {
  return DrawEllipse(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  return StrokeTraced(pen, [&](cairo_t* cr) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
  });
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  if (points == nullptr || count < 2) return InvalidParameter;
  return StrokeTraced(pen, [&](cairo_t* cr) { AddPolyline(cr, points, count); });
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode) {
  if (points == nullptr || count < 3) return InvalidParameter;
  return FillTraced(brush, mode, [&](cairo_t* cr) {
    // Moves the whole path by one translation, where FillRectangle adjusts its coordinates one by
    // one.
    cairo_translate(cr, -0.5, -0.5);
    AddPolyline(cr, points, count);
    cairo_close_path(cr);
  });
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
  if (points == nullptr || count < 2) return InvalidParameter;
  return StrokeTraced(pen, [&](cairo_t* cr) {
    AddPolyline(cr, points, count);
    // Adds the side from the last point to the first, with a proper join there; this is the
    // difference from DrawLines.
    cairo_close_path(cr);
  });
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  if (path == nullptr) return InvalidParameter;
  // The fill rule comes from the path itself, unlike FillPolygon, where the caller passes it.
  return FillTraced(brush, path->GetFillMode(), [&](cairo_t* cr) {
    cairo_translate(cr, -0.5, -0.5);
    AppendPath(cr, *path);
  });
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (path == nullptr) return InvalidParameter;
  return StrokeTraced(pen, [&](cairo_t* cr) { AppendPath(cr, *path); });
}

// Maps the source rectangle onto `dest`, scaling as needed. The source size must be positive
// because it divides the destination size.
Status Graphics::DrawImage(Image* image, const RectF& dest, REAL sx, REAL sy, REAL sw, REAL sh, Unit) {
  if (image == nullptr || image->surface() == nullptr || sw <= 0 || sh <= 0) return InvalidParameter;
  return Draw([&](cairo_t* cr) {
    cairo_translate(cr, -0.5, -0.5);
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    // cairo_paint covers the entire clip area, so this clip is what confines the image to `dest`.
    // It is set before the scaling below, while coordinates still have the units of `dest`.
    cairo_clip(cr);
    cairo_translate(cr, dest.X, dest.Y);
    cairo_scale(cr, dest.Width / sw, dest.Height / sh);
    // After the move and the scale, one unit is one source pixel. The negative offset brings
    // source point (sx, sy) to the corner of `dest`: a 100-wide source drawn 200 wide has scale 2,
    // and its pixel sx + 10 begins 20 units from the left.
    cairo_set_source_surface(cr, SurfaceOf(image), -sx, -sy);
    // Filter and extend belong to the pattern that cairo_set_source_surface has just created, so
    // they must be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr), interpolation_ == InterpolationModeNearestNeighbor
                                                       ? CAIRO_FILTER_NEAREST
                                                       : CAIRO_FILTER_GOOD);
    // Repeats the border pixels outwards, so that filtering at the edge of the image doesn't mix
    // in transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
  });
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h) {
  // Needed before the size is read. An image without a surface reports size 0 and is refused by
  // the full overload.
  if (image == nullptr) return InvalidParameter;
  return DrawImage(image, RectF(x, y, w, h), 0, 0, static_cast<REAL>(image->GetWidth()),
                   static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT w, INT h) {
  return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  if (image == nullptr) return InvalidParameter;
  // Uses the image's own size as the destination, so the scale is 1 before the transform.
  return DrawImage(image, x, y, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

}  // namespace Gdiplus
