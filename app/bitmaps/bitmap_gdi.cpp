/*
 * Does the pixel work on monochrome bitmap objects by way of GDI. LoadPixels gives a MonoBitmap,
 * GdiDraw lends its pixels to a memory DC, a blit or pen stroke changes them there, and
 * StorePixels writes the outcome into an object. The pixels come back from GDI only in GdiDraw's
 * End, so the block that holds a GdiDraw has to close before its result is used. A set bit is ink.
 * BitmapDrawToDC goes the other way and paints a bitmap on a DC in the colour last set.
 */
#include "app/bitmaps/bitmap_gdi.h"

#include <algorithm>
#include <cmath>

#include "app/bitmaps/bitmap_screen.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "winapi/user.h"

namespace bitmaps {
namespace {

constexpr Fixed kOne = 0x10000;
// Leaves the DC alone where the source bit is 0 and turns it black where the bit is 1, so ink is
// painted and blank pixels stay transparent.
constexpr DWORD kDestAndNotSource = 0x00220326;

BitmapColour& Colour() {
  static BitmapColour colour;
  return colour;
}

[[noreturn]] void OutOfMemory() {
  Failure(kErrNotEnoughMemory, 0);
  throw FailureRaised{kErrNotEnoughMemory, 0};
}

// The shift rounds down for negative values too: -0.5 gives -1, not 0.
int32_t FloorPixel(Fixed v) { return v >> 16; }

Fixed RoundToWhole(Fixed v) { return static_cast<Fixed>(FixedRound(v)) * kOne; }

}  // namespace

DWORD RasterOpOfMode(int mode) {
  switch (mode) {
    case 1: return SRCPAINT;
    case 2: return SRCINVERT;
    case 3: return SRCAND;
    default: return SRCCOPY;
  }
}

GdiDraw::GdiDraw(MonoBitmap& pixels) : pixels_(pixels) {
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) OutOfMemory();
  // A bitmap without pixels still gets a size of 1 by 1, so that there is something to select; End
  // then copies nothing back.
  bitmap_ = CreateBitmap(std::max(pixels.Columns(), 1), std::max(pixels.Rows(), 1), 1, 1,
                         pixels.HasNoPixels() ? nullptr : pixels.Bits().data());
  if (bitmap_ == nullptr) {
    // A constructor that throws never reaches its destructor, so the DC has to be deleted here.
    DeleteDC(dc_);
    OutOfMemory();
  }
  previous_ = SelectObject(dc_, bitmap_);
}

POINT GdiDraw::Device(Fixed x, Fixed y) const {
  // GDI counts rows downward from the top: with left -2 and top 7, the pixel (0, 5) is column 2,
  // row 2.
  return {FloorPixel(x) - FloorPixel(pixels_.Bounds().left), FloorPixel(pixels_.Bounds().top) - FloorPixel(y)};
}

void GdiDraw::End() {
  if (dc_ == nullptr) return;
  // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes back
  // first. The null dc_ at the end makes a second call, such as the destructor's, do nothing.
  SelectObject(dc_, previous_);
  if (!pixels_.HasNoPixels()) GetBitmapBits(bitmap_, static_cast<LONG>(pixels_.Bits().size()), pixels_.Bits().data());
  DeleteObject(bitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
}

GdiDraw::~GdiDraw() { End(); }

void InstallBitmapDrawing() {
  BitmapDrawingService service;
  service.width_line = BitmapWidthLine;
  service.copy_bits = BitmapCopyBits;
  service.render_transformed = BitmapRenderTransformedByGdi;
  service.from_picture = [](ClassId cls, void* picture, const GlyphRect* target) {
    return BitmapFromPicture(cls, static_cast<HBITMAP>(picture), target);
  };
  InstallScreenDrawing(service);
  SetBitmapDrawingService(service);
}

void BitmapWidthLine(ObjRef bitmap, Fixed width, Fixed x1, Fixed y1, Fixed x2, Fixed y2, int mode) {
  UnpackBitmap(bitmap, true);
  MonoBitmap pixels = LoadPixels(bitmap);
  pixels.ExtendToInclude(x1, y1, x2 + width, y2 + width);
  // Copied after the extension, so both have the same bounds and one device offset serves them
  // both.
  MonoBitmap copy = pixels;
  {
    GdiDraw target(pixels), stroke(copy);
    const int w = FixedRound(width);
    HPEN pen = CreatePen(PS_SOLID, w, RGB(0, 0, 0));
    if (pen == nullptr) OutOfMemory();
    HGDIOBJ old_pen = SelectObject(stroke.Dc(), pen);
    // The pen's centre sits floor(w / 2) columns right of and w - 1 - floor(w / 2) rows
    // above the point, so the stroke covers the square from the point to (x + w, y + w).
    const int32_t x0 = FixedRound(pixels.Bounds().left) - w / 2;
    const int32_t y0 = FixedRound(pixels.Bounds().top) - w + 1 + w / 2;
    // With left 0, top 9 and w = 4, x0 is -2 and y0 is 8, so the point (2, 3) goes to column 4,
    // row 5. Its own pixel is column 2, row 6, which puts the centre 2 to the right and 1 up.
    MoveToEx(stroke.Dc(), FixedRound(x1) - x0, y0 - FixedRound(y1), nullptr);
    LineTo(stroke.Dc(), FixedRound(x2) - x0, y0 - FixedRound(y2));
    const int cols = pixels.Columns(), rows = pixels.Rows();
    // The black pen has written 0 bits into a copy that otherwise equals the target, so ANDing or
    // copying it takes the ink away under the stroke and leaves the rest.
    BitBlt(target.Dc(), 0, 0, cols, rows, stroke.Dc(), 0, 0, RasterOpOfMode(mode));
    SelectObject(stroke.Dc(), old_pen);
    DeleteObject(pen);
  }
  StorePixels(bitmap, pixels);
}

void BitmapCopyBits(ObjRef source, ObjRef destination, const GlyphRect& from, const GlyphRect& to, int mode) {
  MonoBitmap clone = LoadPixels(source);  // a copy: the source may be the destination
  UnpackBitmap(destination, true);
  MonoBitmap target = LoadPixels(destination);
  clone.ExtendToInclude(from.left, from.bottom, from.right, from.top);
  target.ExtendToInclude(to.left, to.bottom, to.right, to.top);
  {
    GdiDraw s(clone), d(target);
    const POINT s0 = s.Device(from.left, from.top), s1 = s.Device(from.right, from.bottom);
    const POINT d0 = d.Device(to.left, to.top), d1 = d.Device(to.right, to.bottom);
    // The sides are inclusive, hence the + 1: 2 to 5 is 4 columns. Rectangles of different sizes
    // stretch the pixels. A failure leaves before StorePixels, so the new pixels never reach the
    // destination object.
    if (!StretchBlt(d.Dc(), d0.x, d0.y, d1.x - d0.x + 1, d1.y - d0.y + 1, s.Dc(), s0.x, s0.y, s1.x - s0.x + 1,
                    s1.y - s0.y + 1, RasterOpOfMode(mode))) {
      OutOfMemory();
    }
  }
  StorePixels(destination, target);
}

ObjRef BitmapRenderTransformedByGdi(ObjRef bitmap, const XformRecord& transform) {
  MonoBitmap source = LoadPixels(bitmap);
  if (source.HasNoPixels()) return NewBitmapObject(ClassOf(bitmap), nullptr);
  const GlyphRect box = source.BBox(false);
  FixedPoint c[4];  // top-left, top-right, bottom-left, bottom-right after mapping
  XformPoint(transform, box.left, box.top, c[0]);
  XformPoint(transform, box.right, box.top, c[1]);
  XformPoint(transform, box.left, box.bottom, c[2]);
  XformPoint(transform, box.right, box.bottom, c[3]);
  GlyphRect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const FixedPoint& p : c) {
    out.left = std::min(out.left, p.x), out.right = std::max(out.right, p.x);
    out.bottom = std::min(out.bottom, p.y), out.top = std::max(out.top, p.y);
  }
  // Two spare pixels on each side leave room for the rounding of slanted edges; Minimize trims
  // what stays blank.
  out = {RoundToWhole(out.left - 2 * kOne), RoundToWhole(out.bottom - 2 * kOne), RoundToWhole(out.right + 2 * kOne),
         RoundToWhole(out.top + 2 * kOne)};
  MonoBitmap rendered(&out);
  {
    GdiDraw s(source), d(rendered);
    // Device corners: column x - left, row top - y, for the outer edges of the pixels.
    auto device = [&](const FixedPoint& p) {
      // With out.left -2 and out.top 10 the corner (0, 8) goes to column 2, row 3, which is the
      // row of the pixels between 7 and 8, just below that edge.
      return POINT{FixedRound(p.x) - FixedRound(out.left), FixedRound(out.top) + 1 - FixedRound(p.y)};
    };
    const POINT corners[3] = {device(c[0]), device(c[1]), device(c[2])};
    // PlgBlt takes three corners and works out the fourth itself, so c[3] serves only to find the
    // bounds.
    if (!PlgBlt(d.Dc(), corners, s.Dc(), 0, 0, source.Columns(), source.Rows(), nullptr, 0, 0)) OutOfMemory();
  }
  rendered.Minimize();
  const ObjRef image = NewBitmapObject(ClassOf(bitmap), nullptr);
  StorePixels(image, rendered);
  StoreInstanceI32(image, 28, static_cast<int32_t>(BitmapFlags(bitmap) & 0xFFFF));
  return image;
}

ObjRef BitmapFromPicture(ClassId cls, HBITMAP picture, const GlyphRect* target) {
  BITMAP info{};
  if (picture == nullptr || GetObjectW(picture, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
    return NewBitmapObject(cls, nullptr);
  }
  const int w = info.bmWidth, h = info.bmHeight;
  const GlyphRect bounds{0, 0, (w - 1) * kOne, (h - 1) * kOne};
  MonoBitmap pixels(&bounds);
  {
    GdiDraw d(pixels);
    HDC picture_dc = CreateCompatibleDC(nullptr);
    if (picture_dc == nullptr) OutOfMemory();
    HGDIOBJ old = SelectObject(picture_dc, picture);
    // Through a monochrome copy: black pixels of the picture become 0, white ones 1, and
    // NOTSRCCOPY turns black into ink.
    MonoBitmap mono(&bounds);
    {
      GdiDraw m(mono);
      // GDI sets a bit only where the source has its DC's background colour, white by default, so
      // grey and coloured pixels become ink as well.
      BitBlt(m.Dc(), 0, 0, w, h, picture_dc, 0, 0, SRCCOPY);
      StretchBlt(d.Dc(), 0, 0, w, h, m.Dc(), 0, 0, w, h, NOTSRCCOPY);
    }
    SelectObject(picture_dc, old);
    DeleteDC(picture_dc);
  }
  const ObjRef bitmap = NewBitmapObject(cls, nullptr);
  StorePixels(bitmap, pixels);
  if (target != nullptr && !target->IsEmpty()) {
    const Fixed box_w = bounds.right - bounds.left + kOne, box_h = bounds.top - bounds.bottom + kOne;
    const Fixed target_w = target->right - target->left, target_h = target->top - target->bottom;
    const Fixed s = FixedDivide(target_h, box_h);
    const Fixed tx = FixedMultiply(box_w, FixedDivide(target->left, target_w));
    // The offset is in picture pixels because the move comes before the scale: box_h 20, target_h
    // 10 and bottom 5 give ty = 10, which s = 0.5 turns into 5. The one scale, taken from the
    // heights, serves both directions and keeps the proportions.
    const Fixed ty = FixedMultiply(box_h, FixedDivide(target->bottom, target_h));
    XformRecord move, scale;
    XformSetTranslate(move, tx, ty);
    XformSetScale(scale, s, s);
    XformConcat(move, scale);
    BitmapTransformBy(bitmap, scale);
  }
  MonoBitmap placed = LoadPixels(bitmap);
  placed.Minimize();
  StorePixels(bitmap, placed);
  return bitmap;
}

void SetBitmapColour(const BitmapColour& colour) { Colour() = colour; }
BitmapColour CurrentBitmapColour() { return Colour(); }

bool BitmapDrawToDC(ObjRef bitmap, HDC dc, const GlyphRect* source, const RECT& device, SmoothStretch smooth) {
  const ObjRef image = TransformedImage(bitmap);
  MonoBitmap pixels = LoadPixels(image != kNullObject ? image : bitmap);
  if (pixels.HasNoPixels()) return true;
  const GlyphRect from = source != nullptr ? *source : pixels.Bounds();
  GdiDraw s(pixels);
  const POINT s0 = s.Device(from.left, from.top);
  const int sw = FixedRound(from.right - from.left) + 1, sh = FixedRound(from.top - from.bottom) + 1;
  const int dw = device.right - device.left, dh = device.bottom - device.top;
  const BitmapColour colour = Colour();
  HDC src = s.Dc();
  HDC tinted = nullptr;
  HBITMAP tinted_bitmap = nullptr;
  HGDIOBJ tinted_old = nullptr;
  DWORD rop = kDestAndNotSource;
  int sx = s0.x, sy = s0.y;
  // Black needs no coloured copy. If the copy for another colour cannot be made, src stays the
  // monochrome DC and the bitmap is drawn in black.
  if (colour.red != 0 || colour.green != 0 || colour.blue != 0) {
    // Ink in the colour, the rest white, then AND onto the DC.
    tinted = CreateCompatibleDC(dc);
    tinted_bitmap = tinted != nullptr ? CreateCompatibleBitmap(dc, sw, sh) : nullptr;
    if (tinted_bitmap != nullptr) {
      tinted_old = SelectObject(tinted, tinted_bitmap);
      HBRUSH brush = CreateSolidBrush(RGB(colour.red >> 8, colour.green >> 8, colour.blue >> 8));
      const RECT all{0, 0, sw, sh};
      FillRect(tinted, &all, brush);
      DeleteObject(brush);
      // MERGEPAINT ORs the inverted source onto the brush colour: blank pixels turn white and ink
      // keeps the colour. The later AND leaves the DC unchanged under the white.
      BitBlt(tinted, 0, 0, sw, sh, src, sx, sy, MERGEPAINT);
      src = tinted;
      sx = sy = 0;
      rop = SRCAND;
    }
  }
  if (src != tinted) smooth = nullptr;  // only the coloured copy is smoothed
  auto stretch = [&](int x, int y, int w, int h, int from_x, int from_y, int from_w, int from_h) {
    if (smooth != nullptr) return smooth(dc, x, y, w, h, src, from_x, from_y, from_w, from_h, rop);
    return StretchBlt(dc, x, y, w, h, src, from_x, from_y, from_w, from_h, rop) != FALSE;
  };
  bool drawn = stretch(device.left, device.top, dw, dh, sx, sy, sw, sh);
  // When memory runs out, the drawing is tried again in 2 by 2 and then 4 by 4 parts, each of them
  // a smaller stretch. Another error ends the attempts, and the answer is false.
  for (int n = 2; !drawn && n <= 4 && GetLastError() == ERROR_NOT_ENOUGH_MEMORY; n *= 2) {
    drawn = true;
    for (int i = 0; i < n && drawn; ++i) {
      for (int j = 0; j < n && drawn; ++j) {
        drawn = stretch(device.left + j * dw / n, device.top + i * dh / n, dw / n, dh / n, sx + j * sw / n,
                        sy + i * sh / n, sw / n, sh / n);
      }
    }
  }
  if (tinted != nullptr) {
    if (tinted_bitmap != nullptr) {
      SelectObject(tinted, tinted_old);
      DeleteObject(tinted_bitmap);
    }
    DeleteDC(tinted);
  }
  return drawn;
}

ColourSurface NewColourSurface(int width, int height) {
  ColourSurface surface;
  surface.dc = CreateCompatibleDC(nullptr);
  if (surface.dc == nullptr) return surface;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  // A positive height makes the rows run from the bottom up, so surface.bits starts with the
  // lowest row.
  header.bmiHeader.biHeight = height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  surface.bitmap = CreateDIBSection(surface.dc, &header, DIB_RGB_COLORS, &surface.bits, nullptr, 0);
  // A failure answers a surface whose dc is null, which FreeColourSurface accepts and ignores.
  if (surface.bitmap == nullptr) {
    DeleteDC(surface.dc);
    return ColourSurface{};
  }
  surface.old = SelectObject(surface.dc, surface.bitmap);
  return surface;
}

void FreeColourSurface(ColourSurface& surface) {
  if (surface.dc == nullptr) return;
  SelectObject(surface.dc, surface.old);
  DeleteObject(surface.bitmap);
  DeleteDC(surface.dc);
  surface = ColourSurface{};
}

}  // namespace bitmaps
