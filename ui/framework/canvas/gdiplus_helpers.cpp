/*
 * Wraps GDI+ for the canvases: it decodes and draws resource images, scales bitmaps, draws simple
 * shapes and lines, and fills or strokes screen paths. One process-wide state holds whether GDI+
 * is running and whether outlines are snapped to pixels; StartGdiplus must come before the drawing
 * calls, and its token goes back to StopGdiplus. Paths pass through OutlineToGdiplusPath, which
 * turns them into point and type arrays, then through MakePath into a GDI+ path that is painted.
 * Antialiasing is read from the graphics state at each drawing call, so a change takes effect with
 * the next shape.
 */
#include "ui/framework/canvas/gdiplus_helpers.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "postscript/graphics/graphics_state.h"
#include "ui/framework/canvas/screen_path.h"
#include "winapi/gdi.h"
#include "winapi/memory_stream.h"
#include "winapi/resources.h"

namespace ui::framework {
namespace {

struct GdiplusState {
  bool running = false;
  bool snapping = true;
};
// A function-local static, built on first use, so it is ready even if called during static
// initialisation elsewhere.
GdiplusState& State() {
  static GdiplusState state;
  return state;
}

Gdiplus::SmoothingMode Smoothing() {
  return graphics::GGetGlobal() ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone;
}

Gdiplus::Color Opaque(COLORREF rgb) {
  return Gdiplus::Color(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
Gdiplus::Color FromArgb(uint32_t argb) {
  return Gdiplus::Color(BYTE(argb >> 24), BYTE(argb >> 16), BYTE(argb >> 8), BYTE(argb));
}
// Truncates, so 0.5 gives 127 and 1.0 gives 255. The component must lie in 0..1, as nothing is
// clamped here.
BYTE Byte(double c) { return BYTE(int(c * 255)); }

// Negative values are mirrored first so that halves move away from zero on both sides: 2.5 gives 3
// and -2.5 gives -3, where a plain floor(v + 0.5) would give -2.
float HalfAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

// Rounds the shared x (or y) of a segment's points when they all have it.
void Snap(std::vector<Gdiplus::PointF>& points, size_t from) {
  // Works on the points from `from` to the end, compared exactly. A vertical segment (10.4,
  // 0.3)-(10.4, 20.6) becomes x = 10 with both y values kept; a slanted one is left alone, because
  // rounding its ends would change its slope.
  if (!State().snapping || from >= points.size()) return;
  bool sameX = true, sameY = true;
  for (size_t i = from + 1; i < points.size(); ++i) {
    sameX = sameX && points[i].X == points[from].X;
    sameY = sameY && points[i].Y == points[from].Y;
  }
  for (size_t i = from; i < points.size(); ++i) {
    if (sameX) points[i].X = HalfAway(points[i].X);
    if (sameY) points[i].Y = HalfAway(points[i].Y);
  }
}

// Null when the path yields nothing drawable, which callers treat as nothing to paint. The GDI+
// path copies the arrays, so `data` may go out of scope on return.
std::unique_ptr<Gdiplus::GraphicsPath> MakePath(ObjRef path, Gdiplus::FillMode mode) {
  GdiplusPathData data;
  if (!OutlineToGdiplusPath(path, data)) return nullptr;
  return std::make_unique<Gdiplus::GraphicsPath>(data.points.data(), data.types.data(),
                                                 int(data.points.size()), mode);
}

}  // namespace

ULONG_PTR StartGdiplus() {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  State().running = true;
  return token;
}

void StopGdiplus(ULONG_PTR token) {
  // Cleared before the shutdown, so that code asking GdiplusRunning falls back to plain GDI. GDI+
  // objects must be gone by then.
  State().running = false;
  Gdiplus::GdiplusShutdown(token);
}

bool GdiplusRunning() { return State().running; }

// The caller owns the returned bitmap and frees it with DeleteGdiplusImage.
Gdiplus::Bitmap* LoadResourceImageW(std::u16string_view name, std::u16string_view type) {
  // A string_view need not end in a zero, which the resource functions require, hence the copies.
  const std::u16string n(name), t(type);
  HRSRC found = FindResourceW(nullptr, n.c_str(), t.c_str());
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  const void* bytes = size ? LockResource(LoadResource(nullptr, found)) : nullptr;
  if (!bytes) return nullptr;
  // CreateStreamOnHGlobal needs a movable global block, so the resource bytes are copied into one.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release. When no stream was
  // made the block is still ours and is freed here.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
    GlobalFree(block);
    return nullptr;
  }
  Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromStream(stream);
  // Drops only our own reference; GDI+ holds the stream for as long as the bitmap needs it.
  stream->Release();
  // Data that cannot be decoded can still give an object, with a failed status, so that object is
  // deleted and reported as null.
  if (image && image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    return nullptr;
  }
  return image;
}

void DeleteGdiplusImage(Gdiplus::Bitmap* image) {
  delete image;
}
UINT ImageWidth(Gdiplus::Bitmap* image) {
  return image ? image->GetWidth() : 0;
}
UINT ImageHeight(Gdiplus::Bitmap* image) {
  return image ? image->GetHeight() : 0;
}

Gdiplus::Status DrawGdiplusImage(HDC dc, Gdiplus::Bitmap* image, float x, float y) {
  if (!image) return Gdiplus::InvalidParameter;
  Gdiplus::Graphics g(dc);
  return g.DrawImage(image, Gdiplus::REAL(HalfAway(x)), Gdiplus::REAL(y));
}

Gdiplus::Status DrawResourceImage(HDC dc, std::u16string_view name, std::u16string_view type,
                                  float x, float y) {
  Gdiplus::Bitmap* image = LoadResourceImageW(name, type);
  if (!image) return Gdiplus::FileNotFound;
  const Gdiplus::Status s = DrawGdiplusImage(dc, image, HalfAway(x), HalfAway(y));
  delete image;
  return s;
}

Gdiplus::Status InvertImageColours(Gdiplus::Bitmap* image) {
  if (image == nullptr) return Gdiplus::InvalidParameter;
  Gdiplus::Rect all(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
  Gdiplus::BitmapData data;
  // Asking for 32-bit ARGB makes GDI+ convert other pixel formats for the loop; UnlockBits then
  // writes the changed pixels back to the image.
  const Gdiplus::Status locked =
      image->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data);
  if (locked != Gdiplus::Ok) return locked;
  for (UINT y = 0; y < data.Height; ++y) {
    // Stride counts bytes and is divided by 4 for the uint32_t pointer. The signed arithmetic also
    // serves bitmaps stored bottom-up, whose stride is negative.
    auto* row = static_cast<uint32_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * (data.Stride / 4);
    // The mask spares the top byte: 0x80102030 becomes 0x80EFDFCF. A second pass restores the
    // image.
    for (UINT x = 0; x < data.Width; ++x) row[x] ^= 0x00FFFFFFu;
  }
  return image->UnlockBits(&data);
}

bool ScaledBlitGdiplus(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                       DWORD rop) {
  if (width <= 0 || height <= 0) return false;
  // The source bitmap is taken out of its context while GDI+ reads it, and put back.
  HBITMAP sourceBitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
  HBITMAP placeholder = CreateCompatibleBitmap(source, 1, 1);
  if (!sourceBitmap || !placeholder) {
    if (placeholder) DeleteObject(placeholder);
    return false;
  }
  // FromHBITMAP must not be given a bitmap that is selected into a context. From here on the
  // function runs through to the clean-up at its end, which puts the source bitmap back.
  SelectObject(source, placeholder);
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromHBITMAP(sourceBitmap, nullptr));
  HDC memory = CreateCompatibleDC(dest);
  HBITMAP scaled = CreateCompatibleBitmap(dest, width, height);
  bool done = false;
  if (memory && scaled && picture) {
    HGDIOBJ previous = SelectObject(memory, scaled);
    const RECT all{0, 0, width, height};
    // White shows wherever the scaled picture leaves pixels uncovered or only partly covered.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
      Gdiplus::Graphics g(memory);
      g.DrawImage(picture.get(), Gdiplus::RectF(0, 0, Gdiplus::REAL(width), Gdiplus::REAL(height)), Gdiplus::REAL(sx),
                  Gdiplus::REAL(sy), Gdiplus::REAL(sw), Gdiplus::REAL(sh), Gdiplus::UnitPixel);
    }
    // The block above has closed by now, so the Graphics object is destroyed and its drawing has
    // reached the bitmap that is copied here.
    done = BitBlt(dest, x, y, width, height, memory, 0, 0, rop) != FALSE;
    SelectObject(memory, previous);
  }
  if (scaled) DeleteObject(scaled);
  if (memory) DeleteDC(memory);
  // GDI+ must let go of the bitmap before it is selected into its own context again; that in turn
  // frees the placeholder for deletion.
  picture.reset();
  SelectObject(source, sourceBitmap);
  DeleteObject(placeholder);
  return done;
}

void FillRectGdiplus(HDC dc, int left, int top, int right, int bottom, uint32_t argb, bool keepAlpha) {
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
  // Without keepAlpha the top byte is forced to 255, so 0x00336699 paints as opaque 0xFF336699.
  Gdiplus::SolidBrush brush(FromArgb(keepAlpha ? argb : argb | 0xFF000000u));
  g.FillRectangle(&brush, left, top, right - left, bottom - top);
}

void FrameRectGdiplus(HDC dc, int left, int top, int right, int bottom, COLORREF rgb, float width, bool dotted) {
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
  Gdiplus::Pen pen(Opaque(rgb), width);
  if (dotted) pen.SetDashStyle(Gdiplus::DashStyleDot);
  g.DrawRectangle(&pen, left, top, right - left, bottom - top);
}

void FrameEllipseGdiplus(HDC dc, int left, int top, int right, int bottom, COLORREF rgb, float width, bool dotted) {
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Smoothing());
  Gdiplus::Pen pen(Opaque(rgb), width);
  if (dotted) pen.SetDashStyle(Gdiplus::DashStyleDot);
  g.DrawEllipse(&pen, left, top, right - left, bottom - top);
}

void FillEllipseGdiplus(HDC dc, int left, int top, int right, int bottom, COLORREF rgb) {
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Smoothing());
  Gdiplus::SolidBrush brush(Opaque(rgb));
  g.FillEllipse(&brush, left, top, right - left, bottom - top);
}

void DrawLineGdiplus(HDC dc, int x1, int y1, int x2, int y2, uint32_t argb, float width, bool dotted) {
  Gdiplus::Graphics g(dc);
  // Horizontal and vertical lines stay sharp without smoothing; antialiasing would only blur their
  // edges.
  g.SetSmoothingMode(x1 == x2 || y1 == y2 ? Gdiplus::SmoothingModeNone : Smoothing());
  Gdiplus::Pen pen(FromArgb(argb), width);
  pen.SetLineCap(Gdiplus::LineCapFlat, Gdiplus::LineCapFlat, Gdiplus::DashCapFlat);
  pen.SetLineJoin(Gdiplus::LineJoinMiter);
  if (dotted) pen.SetDashStyle(Gdiplus::DashStyleDot);
  g.DrawLine(&pen, x1, y1, x2, y2);
}

void DrawOpaqueLineGdiplus(HDC dc, int x1, int y1, int x2, int y2, COLORREF rgb, float width, bool dotted) {
  // COLORREF keeps red in the low byte and ARGB keeps blue there, so the colour is rebuilt channel
  // by channel rather than passed on.
  DrawLineGdiplus(dc, x1, y1, x2, y2, ArgbFromComponents(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)), width,
                  dotted);
}

void SetOutlineSnapping(bool on) { State().snapping = on; }

// Collects into local arrays and moves them to `out` only on success, so a false result leaves
// `out` as it was.
bool OutlineToGdiplusPath(ObjRef path, GdiplusPathData& out) {
  if (!path) return false;
  std::vector<Gdiplus::PointF> points;
  std::vector<BYTE> types;
  size_t lastSegment = 0;  // where the last line or curve starts (its previous point)
  bool lastWasCurve = false;
  const auto F = [](Fixed v) { return float(v / 65536.0); };
  // True when the last thing recorded is a start point with no segment after it. Such a point
  // draws nothing and is replaced or dropped below.
  const auto loneStart = [&] {
    return !types.empty() && types.back() == Gdiplus::PathPointTypeStart;
  };
  PathVisitor v;
  v.move = [&](Fixed x, Fixed y) {
    // Of several moves in a row only the last counts, so it overwrites the waiting start point.
    if (loneStart()) {
      points.back() = Gdiplus::PointF(F(x), F(y));
      return;
    }
    points.push_back(Gdiplus::PointF(F(x), F(y)));
    types.push_back(Gdiplus::PathPointTypeStart);
  };
  v.line = [&](Fixed x, Fixed y) {
    // The segment begins at the point already recorded, so snapping may shift the end of the
    // segment before it. That keeps the two joined: at a corner one segment rounds x and the next
    // rounds y.
    lastSegment = points.empty() ? 0 : points.size() - 1;
    points.push_back(Gdiplus::PointF(F(x), F(y)));
    types.push_back(Gdiplus::PathPointTypeLine);
    lastWasCurve = false;
    std::vector<Gdiplus::PointF> seg(points.begin() + long(lastSegment), points.end());
    Snap(seg, 0);
    std::copy(seg.begin(), seg.end(), points.begin() + long(lastSegment));
  };
  v.curve = [&](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    // As for a line, but the segment is four points: the current point, two control points and the
    // end. It is snapped only if all four share an x or a y.
    lastSegment = points.empty() ? 0 : points.size() - 1;
    for (Gdiplus::PointF p : {Gdiplus::PointF(F(x1), F(y1)), Gdiplus::PointF(F(x2), F(y2)),
                              Gdiplus::PointF(F(x3), F(y3))}) {
      points.push_back(p);
      types.push_back(Gdiplus::PathPointTypeBezier);
    }
    lastWasCurve = true;
    std::vector<Gdiplus::PointF> seg(points.begin() + long(lastSegment), points.end());
    Snap(seg, 0);
    std::copy(seg.begin(), seg.end(), points.begin() + long(lastSegment));
  };
  v.close = [&] {
    if (types.empty()) return;
    if (loneStart()) {
      points.pop_back();
      types.pop_back();
      return;
    }
    // The figure's start: the last start point before the end.
    size_t start = types.size() - 1;
    // The mask strips the close flag, so the walk back compares bare point types and stops at the
    // start of the current figure.
    while (start > 0 &&
           (types[start] & Gdiplus::PathPointTypePathTypeMask) != Gdiplus::PathPointTypeStart)
      --start;
    if (!lastWasCurve) {
      // The closing line is implied and has no points of its own, so its two ends are snapped as a
      // pair: from (10.4, 20) to (10.4, 5), both get x = 10.
      std::vector<Gdiplus::PointF> seg{points.back(), points[start]};
      Snap(seg, 0);
      points.back() = seg[0];
      points[start] = seg[1];
    } else {
      std::vector<Gdiplus::PointF> seg(points.begin() + long(lastSegment), points.end());
      Snap(seg, 0);
      std::copy(seg.begin(), seg.end(), points.begin() + long(lastSegment));
    }
    // Closing is a flag on the last point, not a point: a line's type 1 becomes 0x81.
    types.back() |= Gdiplus::PathPointTypeCloseSubpath;
  };
  MPathForAll(path, nullptr, v);
  // A move at the very end of the path leaves a start point that begins no figure.
  if (loneStart()) {
    points.pop_back();
    types.pop_back();
  }
  if (points.size() < 2) return false;
  out.points = std::move(points);
  out.types = std::move(types);
  return true;
}

void StrokeOutlineGdiplus(HDC dc, HDC fallback, ObjRef path, double r, double g, double b, double a, float width,
                          int cap, int join, const float* dashes, int dashCount) {
  std::unique_ptr<Gdiplus::GraphicsPath> p = MakePath(path, Gdiplus::FillModeWinding);
  if (!p) return;
  Gdiplus::Graphics gr(dc ? dc : fallback);
  gr.SetSmoothingMode(Smoothing());
  Gdiplus::Pen pen(Gdiplus::Color(Byte(a), Byte(r), Byte(g), Byte(b)), width);
  // GDI+ reads dash lengths as multiples of the pen width, not as pixels.
  if (dashes && dashCount > 0) pen.SetDashPattern(dashes, dashCount);
  const Gdiplus::LineCap caps[] = {Gdiplus::LineCapFlat, Gdiplus::LineCapRound,
                                   Gdiplus::LineCapSquare};
  const Gdiplus::LineJoin joins[] = {Gdiplus::LineJoinMiter, Gdiplus::LineJoinRound,
                                     Gdiplus::LineJoinBevel};
  // A cap number outside 0..2 falls back to flat, and a join number likewise to miter, so the
  // tables are never indexed out of range.
  const Gdiplus::LineCap c = caps[cap >= 0 && cap <= 2 ? cap : 0];
  // GDI+ has no square dash cap, so square caps apply to the line's ends while its dashes are cut
  // flat.
  pen.SetLineCap(c, c, cap == 1 ? Gdiplus::DashCapRound : Gdiplus::DashCapFlat);
  pen.SetLineJoin(joins[join >= 0 && join <= 2 ? join : 0]);
  gr.DrawPath(&pen, p.get());
}

void FillOutlineGdiplus(HDC dc, HDC fallback, ObjRef path, double r, double g, double b, bool evenOdd) {
  std::unique_ptr<Gdiplus::GraphicsPath> p =
      MakePath(path, evenOdd ? Gdiplus::FillModeAlternate : Gdiplus::FillModeWinding);
  if (!p) return;
  Gdiplus::Graphics gr(dc ? dc : fallback);
  gr.SetSmoothingMode(Smoothing());
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, Byte(r), Byte(g), Byte(b)));
  gr.FillPath(&brush, p.get());
}

}  // namespace ui::framework
