// Drawing with GDI+ into a device context: images from the program's "PNG" resources,
// rectangles, ellipses and lines with optional antialiasing (the graphics state's antialias
// switch), and screen paths filled or stroked with PostScript line caps, joins and dashes.
// GDI+ is started once at program start (`StartGdiplus`) and stopped at exit; the canvases
// take the GDI+ route for rectangle and oval fills while it runs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"
#include "winapi/gdiplus.h"

namespace ui::framework {

ULONG_PTR StartGdiplus();
void StopGdiplus(ULONG_PTR token);
bool GdiplusRunning();

inline uint32_t ArgbFromComponents(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// An image decoded from a resource of the given type; null when it is missing or empty.
Gdiplus::Bitmap* LoadResourceImageW(std::u16string_view name, std::u16string_view type);
void DeleteGdiplusImage(Gdiplus::Bitmap* image);
UINT ImageWidth(Gdiplus::Bitmap* image);
UINT ImageHeight(Gdiplus::Bitmap* image);
// Draws the image at its own size; status 2 for a null image.
Gdiplus::Status DrawGdiplusImage(HDC dc, Gdiplus::Bitmap* image, float x, float y);
// Loads, draws and deletes a resource image; status 10 when it cannot be loaded.
Gdiplus::Status DrawResourceImage(HDC dc, std::u16string_view name, std::u16string_view type, float x, float y);

// Inverts the three colour bytes of every 32-bit pixel, leaving alpha; status 2 for null.
Gdiplus::Status InvertImageColours(Gdiplus::Bitmap* image);
// Draws the bitmap selected into `source` (source rectangle sx, sy, sw, sh) scaled into a white
// width × height memory bitmap and copies that to (x, y) of `dest` with the raster operation;
// false when a bitmap cannot be made.
bool ScaledBlitGdiplus(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                       DWORD rop);

void FillRectGdiplus(HDC dc, int left, int top, int right, int bottom, uint32_t argb, bool keepAlpha);
void FrameRectGdiplus(HDC dc, int left, int top, int right, int bottom, COLORREF rgb, float width, bool dotted);
void FrameEllipseGdiplus(HDC dc, int left, int top, int right, int bottom, COLORREF rgb, float width, bool dotted);
void FillEllipseGdiplus(HDC dc, int left, int top, int right, int bottom, COLORREF rgb);
// Flat caps and miter joins; antialiased only when slanted and the switch is on.
void DrawLineGdiplus(HDC dc, int x1, int y1, int x2, int y2, uint32_t argb, float width, bool dotted);
void DrawOpaqueLineGdiplus(HDC dc, int x1, int y1, int x2, int y2, COLORREF rgb, float width, bool dotted);

// GDI+ path data of a screen path: points, types (0 start, 1 line, 3 Bézier, 0x80 closes).
struct GdiplusPathData {
  std::vector<Gdiplus::PointF> points;
  std::vector<BYTE> types;
};
// Whole-pixel coordinates for horizontal and vertical segments (on at start).
void SetOutlineSnapping(bool on);
bool OutlineToGdiplusPath(ObjRef path, GdiplusPathData& out);
// cap and join: 0 butt/miter, 1 round, 2 square/bevel. Colour components 0..1.
void StrokeOutlineGdiplus(HDC dc, HDC fallback, ObjRef path, double r, double g, double b, double a, float width,
                          int cap, int join, const float* dashes, int dashCount);
void FillOutlineGdiplus(HDC dc, HDC fallback, ObjRef path, double r, double g, double b, bool evenOdd);

}  // namespace ui::framework
