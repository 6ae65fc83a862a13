// The symbols of message boxes, drawn with the layer's own GDI: a red disc with a white cross
// (stop), blue discs with a white question mark or "i", and a yellow triangle with a "!".
#include "winapi/detail/dialog_internal.h"
#include "winapi/gdi.h"

namespace {

// Draws a message box symbol from a table that maps each icon kind to its shape, colours and
// glyph. DrawMessageBoxIcon looks up the row, then DrawShape fills the background and DrawMark
// paints over it, so their order matters. Both work in a square of kMessageBoxIconSize whose top
// left corner is the given point.
struct Symbol {
  UINT kind;
  bool triangle;
  COLORREF fill;
  COLORREF mark;
  const char16_t* glyph;  // null: a cross
};
constexpr Symbol kSymbols[] = {
    {MB_ICONHAND, false, RGB(200, 30, 30), RGB(255, 255, 255), nullptr},
    {MB_ICONQUESTION, false, RGB(30, 90, 200), RGB(255, 255, 255), u"?"},
    {MB_ICONEXCLAMATION, true, RGB(250, 200, 30), RGB(0, 0, 0), u"!"},
    {MB_ICONASTERISK, false, RGB(30, 90, 200), RGB(255, 255, 255), u"i"},
};

void DrawShape(HDC dc, int x, int y, const Symbol& s) {
  constexpr int n = winapi::detail::kMessageBoxIconSize;
  HBRUSH brush = CreateSolidBrush(s.fill);
  // The outline takes the fill colour, so no border in the DC's previous pen shows.
  HPEN pen = CreatePen(PS_SOLID, 1, s.fill);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (s.triangle) {
    const POINT corners[] = {{x + n / 2, y + 1}, {x + n - 1, y + n - 2}, {x, y + n - 2}};
    Polygon(dc, corners, 3);
  } else {
    Ellipse(dc, x, y, x + n, y + n);
  }
  // The old objects go back first, because a pen or brush must not be deleted while selected into
  // a DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawMark(HDC dc, int x, int y, const Symbol& s) {
  constexpr int n = winapi::detail::kMessageBoxIconSize;
  if (s.glyph == nullptr) {
    HPEN pen = CreatePen(PS_SOLID, 4, s.mark);
    HGDIOBJ old = SelectObject(dc, pen);
    // Two diagonals, each ending 10 pixels inside the square.
    MoveToEx(dc, x + 10, y + 10, nullptr);
    LineTo(dc, x + n - 10, y + n - 10);
    MoveToEx(dc, x + n - 10, y + 10, nullptr);
    LineTo(dc, x + 10, y + n - 10);
    SelectObject(dc, old);
    DeleteObject(pen);
    return;
  }
  // A negative height asks for the character height, not the cell height.
  HFONT font = CreateFontW(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, u"Sans");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.mark);
  // DT_CENTER centres only horizontally, so the top offset sets the height: the "!" starts 4
  // pixels lower, where the triangle is wider.
  RECT r{x, y + (s.triangle ? 6 : 2), x + n, y + n};
  DrawTextW(dc, s.glyph, 1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

namespace winapi::detail {

void DrawMessageBoxIcon(HDC dc, int x, int y, UINT iconKind) {
  // An unlisted kind, 0 included, draws nothing.
  for (const Symbol& s : kSymbols) {
    if (s.kind != iconKind) continue;
    DrawShape(dc, x, y, s);
    DrawMark(dc, x, y, s);
    return;
  }
}

}  // namespace winapi::detail
