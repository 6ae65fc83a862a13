// Bitmap drawing through GDI: thick lines, copies between bitmaps with raster operations,
// the transformed image (PlgBlt), pictures converted to bitmaps, and drawing a bitmap onto a
// device context. InstallBitmapDrawing hands the first four to the bitmap messages.
//
// Inside GDI a monochrome bitmap shows a set bit as white, so an inked pixel is white there.
// Device column 0 is the bitmap's left column and device row 0 its top row.
#pragma once

#include "model/bitmaps/bitmap_transform.h"
#include "winapi/gdi.h"

namespace bitmaps {

// Raster operation of the GDI drawing modes: 1 OR, 2 exclusive or, 3 AND, else copy.
DWORD RasterOpOfMode(int mode);

// A memory DC holding a monochrome GDI bitmap made from the pixel rows; End copies the
// rows back (GetBitmapBits) and frees the GDI objects. Raises -108 when GDI cannot make them.
class GdiDraw {
 public:
  explicit GdiDraw(MonoBitmap& pixels);
  ~GdiDraw();
  GdiDraw(const GdiDraw&) = delete;
  GdiDraw& operator=(const GdiDraw&) = delete;
  HDC Dc() const { return dc_; }
  // Device position of a glyph-space pixel.
  POINT Device(Fixed x, Fixed y) const;
  void End();

 private:
  MonoBitmap& pixels_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A memory DC with a 32-bit colour DIB section selected into it, like the screen's (a memory
// DC's compatible bitmap would be monochrome). A positive height puts the bottom row first, a
// negative one the top row. When GDI cannot make it, `dc` is null and nothing is left behind.
struct ColourSurface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;  // what the DC held before the bitmap
  void* bits = nullptr;
};
ColourSurface NewColourSurface(int width, int height);
// Puts the DC's first object back and frees the bitmap and the DC.
void FreeColourSurface(ColourSurface& surface);

// Installs this drawing as the bitmap messages' drawing service (start-up calls it after
// RegisterBitmapClasses).
void InstallBitmapDrawing();

// Thick line of `width` from (x1, y1) to (x2, y2); the bitmap grows to hold the stroke.
void BitmapWidthLine(ObjRef bitmap, Fixed width, Fixed x1, Fixed y1, Fixed x2, Fixed y2, int mode);
// Copies the source's pixels in `from` into the destination's rectangle `to`, stretched;
// the source may be the destination.
void BitmapCopyBits(ObjRef source, ObjRef destination, const GlyphRect& from, const GlyphRect& to, int mode);
// The pixels rendered through the transform (PlgBlt), minimised, in a new object of the class.
ObjRef BitmapRenderTransformedByGdi(ObjRef bitmap, const XformRecord& transform);

// A new bitmap of the class from a GDI picture (pixels that come out black are inked),
// placed so that its lower-left corner and height match the target when one is given.
ObjRef BitmapFromPicture(ClassId cls, HBITMAP picture, const GlyphRect* target);

// The colour inked pixels are drawn in (16-bit components); black by default.
struct BitmapColour {
  uint16_t red = 0, green = 0, blue = 0;
};
void SetBitmapColour(const BitmapColour& colour);
BitmapColour CurrentBitmapColour();

// A smoothing stretch of the bitmap selected into `source` onto `dest` with the raster
// operation (the window layer's antialiased route); false when it could not be done.
using SmoothStretch = bool (*)(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
                               int sh, DWORD rop);

// Draws the source rectangle of the bitmap's effective image (all of it when null) into the
// device rectangle of `dc`: inked pixels in the bitmap colour, clear pixels leave the DC.
// A coloured drawing goes through `smooth` when one is given. Falls back to 2 x 2 and then
// 4 x 4 tiles when a stretch runs out of memory.
bool BitmapDrawToDC(ObjRef bitmap, HDC dc, const GlyphRect* source, const RECT& device,
                    SmoothStretch smooth = nullptr);

}  // namespace bitmaps
