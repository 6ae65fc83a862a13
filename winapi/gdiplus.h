// The GDI+ subset on Cairo: graphics on device contexts and bitmaps with antialiasing and
// pixel offset modes, solid brushes, pens with dash styles, caps and joins, paths, bitmaps from
// streams and GDI bitmaps, and DrawImage with scaling. Colours carry alpha and blend.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "winapi/gdi.h"
#include "winapi/memory_stream.h"

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;

// Ok is 0, so a Status tested as a boolean is true on failure.
enum Status {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4, InsufficientBuffer = 5,
  NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9, FileNotFound = 10, ValueOverflow = 11,
  AccessDenied = 12, UnknownImageFormat = 13
};

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};
// The token written through the first parameter is the value to hand back to GdiplusShutdown.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

enum SmoothingMode { SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1,
                     SmoothingModeHighQuality = 2, SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
// In GDI+ terms, None puts pixel centres on whole coordinates, so pixel 0 covers -0.5 to 0.5,
// while Half shifts the grid so that it covers 0 to 1. The choice decides whether a one-pixel line
// at a whole coordinate is crisp or smeared over two pixels once antialiasing is on.
enum PixelOffsetMode { PixelOffsetModeInvalid = -1, PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1,
                       PixelOffsetModeHighQuality = 2, PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4 };
enum InterpolationMode { InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
                         InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3,
                         InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
                         InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7 };
// Alternate fills where a ray outwards crosses an odd number of edges, Winding where the signed
// crossings do not cancel. The centre of a five-pointed star drawn in one stroke has winding
// number 2, so it stays empty with the first and is filled with the second.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3,
                 DashStyleDashDotDot = 4, DashStyleCustom = 5 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
// The values line up with LineCap, which is why 1 is skipped: there is no square dash cap.
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
// These are bits to combine: reading and writing together is 1 | 2 = 3.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
// The low three bits hold the kind of point and 0x80 is a flag on top, so mask before comparing. A
// line point that closes its figure is 0x81, and 0x81 & 0x07 gives 1 again.
enum PathPointType : BYTE { PathPointTypeStart = 0, PathPointTypeLine = 1, PathPointTypeBezier = 3,
                            PathPointTypePathTypeMask = 0x07, PathPointTypeCloseSubpath = 0x80 };
using PixelFormat = INT;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
// ARGB keeps colour channels independent of alpha, whereas PARGB stores them already multiplied by
// it. Half-transparent red is 0x80FF0000 in the first and 0x80800000 in the second, so mixing the
// two up darkens or overflows translucent pixels.
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// A colour packed as 0xAARRGGBB. COLORREF has red in the lowest byte and no alpha, so the two must
// not be assigned to each other as plain integers.
class Color {
 public:
  Color() = default;
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // Explicit, so that a bare integer or a COLORREF does not turn into a colour unnoticed. The
  // alpha is taken as given: 0x00FF0000 is a fully transparent red.
  explicit Color(ARGB argb) : argb_(argb) {}
  BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
  // The cast cuts off the channels above: 0x80FF4020 shifted by 16 is 0x80FF, and its low byte is
  // 0xFF.
  BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(argb_); }
  ARGB GetValue() const { return argb_; }
  // A COLORREF has no alpha, so the result is made opaque: RGB(255, 0, 0), which is 0x000000FF,
  // becomes 0xFFFF0000.
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // Each byte is widened to ARGB before the shift. A plain BYTE would be promoted to a signed
    // int, which 255 << 24 does not fit.
    return (ARGB{a} << 24) | (ARGB{r} << 16) | (ARGB{g} << 8) | ARGB{b};
  }

 private:
  // Opaque black, not transparent, is the colour of a default-constructed object.
  ARGB argb_ = 0xFF000000;
};

struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct Point {
  INT X = 0, Y = 0;
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
};
// Holds a size, not a right and bottom edge as RECT does: a span from 10 to 30 is X = 10, Width =
// 20.
struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
};
struct Rect {
  INT X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
};

class Brush {
 public:
  virtual ~Brush() = default;
  // Takes no position and returns one colour, so this interface can express a uniform fill but not
  // a gradient or texture.
  virtual Color Paint() const = 0;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : color_(color) {}
  Status GetColor(Color* color) const;
  Status SetColor(const Color& color);
  Color Paint() const override { return color_; }

 private:
  Color color_;
};

class Pen {
 public:
  Pen(const Color& color, REAL width = 1.0f) : color_(color), width_(width) {}
  Status SetColor(const Color& color);
  Status SetWidth(REAL width);
  REAL GetWidth() const { return width_; }
  Status SetDashStyle(DashStyle style);
  DashStyle GetDashStyle() const { return dashStyle_; }
  // Dash and gap lengths in multiples of the pen's width.
  Status SetDashPattern(const REAL* lengths, INT count);
  Status SetDashOffset(REAL offset);
  Status SetStartCap(LineCap cap);
  Status SetEndCap(LineCap cap);
  Status SetLineCap(LineCap start, LineCap end, DashCap dash);
  Status SetLineJoin(LineJoin join);
  Status SetMiterLimit(REAL limit);

  // What the drawing uses.
  Color color() const { return color_; }
  // Returned by value as doubles, the element type Cairo's dash call takes, while the pattern is
  // stored as REAL.
  std::vector<double> Dashes() const;
  double dashOffset() const { return dashOffset_; }
  LineCap startCap() const { return startCap_; }
  LineJoin lineJoin() const { return join_; }
  REAL miterLimit() const { return miterLimit_; }

 private:
  Color color_;
  REAL width_;
  DashStyle dashStyle_ = DashStyleSolid;
  std::vector<REAL> pattern_;
  REAL dashOffset_ = 0;
  LineCap startCap_ = LineCapFlat, endCap_ = LineCapFlat;
  LineJoin join_ = LineJoinMiter;
  // The limit is the ratio of miter length to line width. At 10, a mitered corner sharper than
  // about 11.5 degrees goes over it, since 1 / sin(5.75°) is about 10.
  REAL miterLimit_ = 10;
};

// A path is a list of points with a parallel list of type bytes. Entry i of one belongs to entry i
// of the other, so both must grow and shrink together.
class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode mode = FillModeAlternate) : fillMode_(mode) {}
  // Both arrays are read by the same count, so each must hold at least that many entries.
  GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode mode = FillModeAlternate);
  GraphicsPath(const Point* points, const BYTE* types, INT count, FillMode mode = FillModeAlternate);
  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  Status AddLines(const PointF* points, INT count);
  Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
  Status AddRectangle(const RectF& rect);
  Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
  Status AddPolygon(const PointF* points, INT count);
  Status StartFigure();
  Status CloseFigure();
  Status SetFillMode(FillMode mode);
  FillMode GetFillMode() const { return fillMode_; }
  INT GetPointCount() const { return static_cast<INT>(points_.size()); }
  Status GetLastStatus() const { return status_; }

  // A reference to the live vector, not a copy: it follows later changes to the path, and element
  // pointers or iterators taken through it may not survive an addition.
  const std::vector<PointF>& points() const { return points_; }
  const std::vector<BYTE>& types() const { return types_; }

 private:
  void Add(REAL x, REAL y, BYTE type);
  std::vector<PointF> points_;
  std::vector<BYTE> types_;
  FillMode fillMode_;
  // Starts true because an empty path has no figure that a first point could continue.
  bool newFigure_ = true;
  Status status_ = Ok;
};

struct BitmapData {
  UINT Width = 0;
  UINT Height = 0;
  // Bytes from one row to the next: row y starts at Scan0 + y * Stride, whatever the width.
  INT Stride = 0;
  // The type is qualified because the member has the same name; unqualified, the name would change
  // its meaning within the struct.
  Gdiplus::PixelFormat PixelFormat = PixelFormat32bppARGB;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

// Holds the Cairo surface as a void pointer, so that users of this header need not include
// cairo.h. Constructors cannot return a Status, so GetLastStatus is where to look after creating
// an image.
class Image {
 public:
  virtual ~Image();
  UINT GetWidth() const;
  UINT GetHeight() const;
  Status GetLastStatus() const { return status_; }
  // The pixels: premultiplied ARGB32, owned.
  void* surface() const { return surface_; }

 protected:
  Image() = default;
  void* surface_ = nullptr;  // cairo_surface_t
  Status status_ = Ok;
};

class Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  Bitmap(HBITMAP bitmap, void* palette);
  // Decodes a PNG image from a stream; null when it is not one.
  static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  // The caller owns the result and must delete it. A failed conversion does not show as null here,
  // so check GetLastStatus.
  static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette) { return new Bitmap(bitmap, palette); }
  Status GetPixel(INT x, INT y, Color* color) const;
  Status SetPixel(INT x, INT y, const Color& color);
  // Pixels of a rectangle in 32-bit ARGB (not premultiplied) or PARGB; written back on
  // UnlockBits when locked for writing.
  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);

 private:
  // Private, so outside code must supply a size or a GDI bitmap, while the static factories can
  // still start from an empty object.
  Bitmap() = default;
  // What one lock has to remember until it is undone. The pixels need a buffer of their own
  // because the surface is premultiplied and a caller may ask for plain ARGB.
  struct Lock {
    Rect rect;
    UINT flags = 0;
    PixelFormat format = PixelFormat32bppARGB;
    std::vector<std::uint32_t> pixels;
  };
  // One slot, so a bitmap can record a single lock at a time; null means none.
  std::unique_ptr<Lock> lock_;
};

class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  // The caller owns the new object and must delete it.
  static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  // Defined elsewhere because destroying target_ needs the complete Target, which this header only
  // declares.
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const { return pixelOffset_; }
  Status SetInterpolationMode(InterpolationMode mode);
  Status TranslateTransform(REAL dx, REAL dy);
  Status ScaleTransform(REAL sx, REAL sy);
  Status RotateTransform(REAL degrees);
  Status ResetTransform();
  Status SetClip(const RectF& rect);
  Status ResetClip();

  Status Clear(const Color& color);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, const RectF& rect) { return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height); }
  // Beside the REAL overload, this makes calls that mix int and float arguments, or pass doubles,
  // ambiguous: give four of one type.
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
  Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
  Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  // The source rectangle is stretched onto dest: sw = 20 into a dest.Width of 40 doubles the
  // width.
  Status DrawImage(Image* image, const RectF& dest, REAL sx, REAL sy, REAL sw, REAL sh, Unit unit);
  Status GetLastStatus() const { return status_; }

 private:
  struct Target;
  std::unique_ptr<Target> target_;
  SmoothingMode smoothing_ = SmoothingModeNone;
  PixelOffsetMode pixelOffset_ = PixelOffsetModeNone;
  InterpolationMode interpolation_ = InterpolationModeBilinear;
  // The identity: four numbers for scaling and rotation, then two for translation.
  double matrix_[6] = {1, 0, 0, 1, 0, 0};
  // Kept apart from clip_, since an empty rectangle is a valid clip that hides everything and
  // cannot also mean no clip.
  bool clipped_ = false;
  RectF clip_;
  Status status_ = Ok;
  template <class F>
  Status Draw(F&& paint);
  // Draws the path `trace(cr)` lays down, stroked with `pen` or filled with `brush` by `mode`;
  // a null pen or brush is an invalid parameter.
  template <class Trace>
  Status StrokeTraced(const Pen* pen, Trace&& trace);
  template <class Trace>
  Status FillTraced(const Brush* brush, FillMode mode, Trace&& trace);
};

}  // namespace Gdiplus
