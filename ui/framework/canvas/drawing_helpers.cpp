/*
 * Draws drag lines, point markers and point labels straight onto the focused canvas's device
 * context. The drawing functions fetch that context first, map 16.16 user coordinates to whole
 * pixels through the current transformation, and draw nothing when there is no context. Lines and
 * markers go through GDI+ while it runs and through plain GDI otherwise. The marker and label
 * functions fill their `out` rectangle even when nothing could be drawn. DrawBegin and DrawEnd
 * must be paired, since one saves the graphics state the other restores.
 */
#include "ui/framework/canvas/drawing_helpers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/text_helpers.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr COLORREF kMarkerGrey = RGB(127, 127, 127);
constexpr int kLabelOffset = 9;

// Null when the current canvas is missing or is not a Canvas, so callers test the result before
// drawing. The handle is borrowed and must not be released by them.
HDC CanvasDc() {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  return canvas ? canvas->Dc() : nullptr;
}

POINT Device(Fixed x, Fixed y) {
  FixedPoint p{};
  graphics::GTransformPoint(x, y, p);
  return POINT{FixedRound(p.x), FixedRound(p.y)};
}

void Line(HDC dc, POINT a, POINT b, int width, COLORREF color) {
  if (GdiplusRunning()) {
    DrawOpaqueLineGdiplus(dc, a.x, a.y, b.x, b.y, color, float(width), false);
    return;
  }
  // Width 0 gives GDI's one-pixel pen. The previous pen is selected back before DeleteObject,
  // because a pen still selected into a context must not be deleted.
  HPEN pen = CreatePen(PS_SOLID, width, color);
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

}  // namespace

void DrawBegin() {
  graphics::GSave();
  graphics::GNewPath();
}

void DrawEnd() { graphics::GRestore(); }

void OutsetRectByHandle(Rect& r) {
  FixedPoint d{};
  // 0x48000 is 4.5 in 16.16 (4.5 × 65536 = 294912). A flipping or rotating transformation can
  // return negative distances, hence the absolute values below, taken in 64 bits so that even the
  // most negative Fixed has one.
  graphics::GITransformDistance(0x48000, 0x48000, d);
  // Held in the range: a rectangle dragged far out of a zoomed-out view already lies near its end.
  const int64_t dx = std::abs(int64_t{d.x}), dy = std::abs(int64_t{d.y});
  r.left = FixedHeld(r.left - dx);
  r.top = FixedHeld(r.top - dy);
  r.right = FixedHeld(r.right + dx);
  r.bottom = FixedHeld(r.bottom + dy);
}

void DrawDragLine(Fixed x0, Fixed y0, Fixed x1, Fixed y1, bool highlight) {
  HDC dc = CanvasDc();
  if (!dc) return;
  const POINT p = Device(x0, y0), q = Device(x1, y1);
  if (highlight) Line(dc, POINT{p.x - 1, p.y - 1}, POINT{q.x - 1, q.y - 1}, 3, RGB(255, 255, 255));
  // The packed colour has red in its high byte while COLORREF has it in the low one, so the
  // channels are taken apart: 0xFF8000 becomes RGB(255, 128, 0). This line comes after the white
  // one so that it stays on top.
  const uint32_t rgb = graphics::GGetRGB24();
  Line(dc, p, q, 0, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

void DrawPointMarker(Fixed x, Fixed y, int style, Rect* out) {
  HDC dc = CanvasDc();
  int r = style == 0 ? 5 : 12;
  if (dc) {
    const POINT c = Device(x, y);
    HPEN pen = CreatePen(style == 0 ? PS_DOT : PS_SOLID, 1, kMarkerGrey);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // For style 0 around (100, 50) the box is 95..105 by 45..55. Rectangle and Ellipse leave out
    // the right and bottom edges, so the GDI calls below add 1 to both.
    RECT box{c.x - r, c.y - r, c.x + r, c.y + r};
    if (GdiplusRunning()) {
      if (style == 0) {
        FrameRectGdiplus(dc, box.left, box.top, box.right, box.bottom, kMarkerGrey, 1, true);
      } else {
        FrameEllipseGdiplus(dc, box.left, box.top, box.right, box.bottom, kMarkerGrey, 1, false);
        if (style == 2) {
          InflateRect(&box, 4, 4);
          FrameEllipseGdiplus(dc, box.left, box.top, box.right, box.bottom, kMarkerGrey, 1, false);
        }
      }
    } else if (style == 0) {
      // Transparent mode keeps the gaps of the dotted pen from being painted in the background
      // colour.
      const int mode = SetBkMode(dc, TRANSPARENT);
      Rectangle(dc, box.left, box.top, box.right + 1, box.bottom + 1);
      SetBkMode(dc, mode);
    } else {
      Ellipse(dc, box.left, box.top, box.right + 1, box.bottom + 1);
      if (style == 2) {
        InflateRect(&box, 4, 4);
        Ellipse(dc, box.left, box.top, box.right + 1, box.bottom + 1);
      }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // Done outside the drawing branch so that `out` covers the larger circle with or without a
  // context: 12 + 4 = 16 pixels.
  if (style == 2) r += 4;
  if (out) {
    const Fixed d = CanvasDeviceToUserWidth(Fixed(r) << 16);
    *out = Rect{x - d, y - d, x + d, y + d};
  }
}

std::string PointLabelText(Fixed x, Fixed y, int kind, int16_t index, bool showIndex, bool showCoordinates) {
  char buffer[96] = "";
  const double fx = FixedToDouble(x), fy = FixedToDouble(y);
  const char* handle = kind == kLabelHandleA ? "a" : "b";
  if (showIndex && showCoordinates) {
    // Indexes count from 0 but are shown from 1, so index 11 reads "12".
    if (kind == kLabelPoint) std::snprintf(buffer, sizeof buffer, "%d: (%.1lf,%.1lf)", index + 1, fx, fy);
    else std::snprintf(buffer, sizeof buffer, "%s: (%.1lf,%.1lf)", handle, fx, fy);
  } else if (showIndex) {
    if (kind == kLabelPoint) std::snprintf(buffer, sizeof buffer, "%d", index + 1);
    else std::snprintf(buffer, sizeof buffer, "%s", handle);
  } else if (showCoordinates) {
    std::snprintf(buffer, sizeof buffer, "(%.1lf,%.1lf)", fx, fy);
  }
  return buffer;
}

void DrawPointLabel(Fixed x, Fixed y, int kind, int16_t index, bool showIndex, bool showCoordinates, Rect* out) {
  const std::string text = PointLabelText(x, y, kind, index, showIndex, showCoordinates);
  HDC dc = CanvasDc();
  RECT size{0, 0, 0, 0};
  if (dc) {
    POINT at = Device(x, y);
    OffsetPoint(&at, kLabelOffset, kLabelOffset);
    // DT_CALCRECT draws nothing and only stores the text's extent in `size`, which stays zero when
    // there is no context.
    DrawTextA(dc, text.c_str(), int(text.size()), &size, DT_CALCRECT);
    HFONT font = CreateFontA(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    DrawTextXor(dc, at.x, at.y, size.right, size.bottom, text, font);
    DeleteObject(font);
  }
  if (out) {
    const Fixed nine = Fixed(kLabelOffset) << 16;
    *out = Rect{x + nine, y - nine, x + nine + (Fixed(size.right) << 16), y - nine + (Fixed(size.bottom) << 16)};
  }
}

}  // namespace ui::framework
