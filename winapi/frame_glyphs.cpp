// The layer's own small pictures, drawn with the drawing layer's pens and brushes.
#include "winapi/detail/frame_glyphs.h"

#include <algorithm>

#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// A pen and a brush of one colour selected for the life of the object.
class Ink {
 public:
  Ink(HDC dc, COLORREF color, int width)
      : dc_(dc), pen_(CreatePen(PS_SOLID, width, color)), brush_(CreateSolidBrush(color)) {
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
  }
  ~Ink() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_;
  HGDIOBJ oldBrush_;
};

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// An outlined window: a frame one pixel wide with a thicker top, as the maximise picture.
void WindowOutline(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  FillBox(dc, left, top, right, top + 2, color);
  FillBox(dc, left, top, left + 1, bottom, color);
  FillBox(dc, right - 1, top, right, bottom, color);
  FillBox(dc, left, bottom - 1, right, bottom, color);
}

}  // namespace

void FillSysColor(HDC dc, const RECT& rect, int colorIndex) { FillRect(dc, &rect, GetSysColorBrush(colorIndex)); }

void DrawRaisedButton(HDC dc, const RECT& box) {
  FillSysColor(dc, box, COLOR_BTNFACE);
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
}

void DrawFrameGlyph(HDC dc, const RECT& box, FrameGlyph glyph, COLORREF color) {
  // A square in the middle of the box, a quarter of its size away from the edges.
  const int side = std::min(box.right - box.left, box.bottom - box.top);
  const int inset = std::max(2, side / 4);
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const int half = side / 2 - inset;
  const int l = cx - half, t = cy - half, r = cx + half, b = cy + half;
  switch (glyph) {
    case FrameGlyph::Close: {
      Ink ink(dc, color, 2);
      Line(dc, l, t, r, b);
      Line(dc, l, b, r, t);
      break;
    }
    case FrameGlyph::Minimize: FillBox(dc, l, b - 2, r - 1, b, color); break;
    case FrameGlyph::Maximize: WindowOutline(dc, l, t, r + 1, b + 1, color); break;
    case FrameGlyph::Restore: {
      const int step = std::max(2, half / 2);
      WindowOutline(dc, l + step, t, r + 1, b + 1 - step, color);
      FillBox(dc, l, t + step, r + 1 - step, b + 1, GetSysColor(COLOR_BTNFACE));
      WindowOutline(dc, l, t + step, r + 1 - step, b + 1, color);
      break;
    }
    case FrameGlyph::Check: {
      Ink ink(dc, color, 2);
      const POINT points[] = {{l, cy}, {l + half * 2 / 3, b - 1}, {r, t + 1}};
      Polyline(dc, points, 3);
      break;
    }
    case FrameGlyph::Bullet: {
      Ink ink(dc, color, 1);
      const int radius = std::max(2, half / 2 + 1);
      Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
      break;
    }
    case FrameGlyph::Arrow: {
      Ink ink(dc, color, 1);
      const int size = std::max(2, half / 2 + 1);
      const POINT points[] = {{cx - size / 2, cy - size}, {cx - size / 2 + size, cy}, {cx - size / 2, cy + size}};
      Polygon(dc, points, 3);
      break;
    }
    case FrameGlyph::Window: {
      FillBox(dc, l, t, r + 1, b + 1, GetSysColor(COLOR_WINDOW));
      WindowOutline(dc, l, t, r + 1, b + 1, color);
      FillBox(dc, l, t, r + 1, t + 3, GetSysColor(COLOR_ACTIVECAPTION));
      break;
    }
  }
}

}  // namespace winapi::detail
