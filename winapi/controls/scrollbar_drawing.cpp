// Drawing of scroll bars: two arrow buttons, the track with its page areas, and the thumb.
#include "winapi/controls/scrollbar_drawing.h"

#include <algorithm>
#include <initializer_list>

#include "winapi/controls/scroll_state.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// Paints scroll bars as plain GDI shapes: a filled track, two arrow buttons and a thumb, at
// positions taken from LayOutScrollBar. DrawWindowScrollBars turns the state of a window's bars
// into a ScrollBarLook and hands it to DrawScrollBar, which does the painting. The focus rectangle
// comes last there, because it goes on the finished thumb. Nothing is kept between calls; the
// helpers delete the pens, brushes and bitmap they create.
enum class Direction { Up, Down, Left, Right };

// A small solid triangle pointing in `direction`, centred in `box`.
void DrawArrowGlyph(HDC dc, const RECT& box, Direction direction, COLORREF color) {
  // A quarter of the shorter side, at least 2 so that a tiny button still shows an arrow. A 17 by
  // 17 box at the origin gives size 4 and centre 8,8; Up then has its tip at 8,5 and its base from
  // 4,10 to 12,10.
  const int size = std::max(2, std::min(box.right - box.left, box.bottom - box.top) / 4);
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  POINT p[3];
  switch (direction) {
    case Direction::Up: p[0] = {cx, cy - size / 2 - 1}; p[1] = {cx - size, cy + size / 2}; p[2] = {cx + size, cy + size / 2}; break;
    case Direction::Down: p[0] = {cx, cy + size / 2 + 1}; p[1] = {cx - size, cy - size / 2}; p[2] = {cx + size, cy - size / 2}; break;
    case Direction::Left: p[0] = {cx - size / 2 - 1, cy}; p[1] = {cx + size / 2, cy - size}; p[2] = {cx + size / 2, cy + size}; break;
    case Direction::Right: p[0] = {cx + size / 2 + 1, cy}; p[1] = {cx - size / 2, cy - size}; p[2] = {cx - size / 2, cy + size}; break;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Polygon(dc, p, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// A raised button (flat with a shadow line while pressed) over the face colour.
RECT DrawButtonFace(HDC dc, RECT r, bool pressed) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (pressed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    // DrawArrowGlyph centres on the returned box, so moving its left and top by one shifts the
    // arrow of a 17-pixel button from 8 to 9 and makes it look pushed in.
    r.left += 1;
    r.top += 1;
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  }
  return r;
}

void DrawArrowButton(HDC dc, const RECT& r, Direction direction, bool pressed, bool enabled) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const RECT glyph = DrawButtonFace(dc, r, pressed);
  if (enabled) {
    DrawArrowGlyph(dc, glyph, direction, GetSysColor(COLOR_BTNTEXT));
    return;
  }
  // A disabled arrow looks engraved: the highlight copy goes one pixel down and right, and the
  // shadow copy drawn after it covers all but that rim.
  const RECT shifted{glyph.left + 1, glyph.top + 1, glyph.right + 1, glyph.bottom + 1};
  DrawArrowGlyph(dc, shifted, direction, GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawArrowGlyph(dc, glyph, direction, GetSysColor(COLOR_BTNSHADOW));
}

// The classic track: a fine checker of the highlight and face colours.
void FillTrack(HDC dc, const RECT& r, HBRUSH brush) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (brush != nullptr) {
    FillRect(dc, &r, brush);
    return;
  }
  static const WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, kRows);
  HBRUSH checker = CreatePatternBrush(bits);
  // A monochrome pattern takes the DC's text colour for its 0 bits and the background colour for
  // its 1 bits, so both are set before the fill and put back after it.
  const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  const COLORREF back = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillRect(dc, &r, checker);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  DeleteObject(checker);
  DeleteObject(bits);
}

}  // namespace

void DrawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollBarLook& look) {
  ScrollValues v;
  // Range and page go through ApplyScrollInfo; the position to draw reaches LayOutScrollBar
  // separately, straight from look.info.nPos.
  SCROLLINFO clamp = look.info;
  clamp.fMask = SIF_RANGE | SIF_PAGE;
  ApplyScrollInfo(v, clamp);
  const bool enabled = look.arrowsDisabled != ESB_DISABLE_BOTH;
  const ScrollLayout l = LayOutScrollBar(bar, vertical, v, look.info.nPos, enabled && !ScrollsNothing(v));
  for (ScrollPart page : {ScrollPart::PageUp, ScrollPart::PageDown}) {
    FillTrack(dc, ScrollPartRect(l, page), look.pressed == page ? GetSysColorBrush(COLOR_3DDKSHADOW) : look.track);
  }
  if (l.thumbLength == 0) {
    // No thumb: the whole track shows.
    const RECT r = vertical ? RECT{bar.left, l.trackStart, bar.right, l.trackEnd}
                            : RECT{l.trackStart, bar.top, l.trackEnd, bar.bottom};
    FillTrack(dc, r, look.track);
  }
  DrawArrowButton(dc, ScrollPartRect(l, ScrollPart::LineUp), vertical ? Direction::Up : Direction::Left,
                  look.pressed == ScrollPart::LineUp, enabled && !(look.arrowsDisabled & ESB_DISABLE_LTUP));
  DrawArrowButton(dc, ScrollPartRect(l, ScrollPart::LineDown), vertical ? Direction::Down : Direction::Right,
                  look.pressed == ScrollPart::LineDown, enabled && !(look.arrowsDisabled & ESB_DISABLE_RTDN));
  if (l.thumbLength > 0) {
    RECT thumb = ScrollPartRect(l, ScrollPart::Thumb);
    DrawButtonFace(dc, thumb, false);
    // DrawFocusRect inverts pixels, so it needs the freshly drawn thumb under it; a second call on
    // the same pixels would erase it.
    if (look.focused) {
      InflateRect(&thumb, -3, -3);
      DrawFocusRect(dc, &thumb);
    }
  }
}

void DrawWindowScrollBars(HWND hwnd, HDC dc, const RECT& client) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  for (int bar : {SB_HORZ, SB_VERT}) {
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
    const ScrollState* s = FindScrollState(hwnd, bar, false);
    const ScrollState fallback;
    if (s == nullptr) s = &fallback;
    ScrollBarLook look;
    GetScrollState(*s, &look.info);
    look.info.nPos = ShownScrollPos(*s);
    look.pressed = s->pressed;
    look.arrowsDisabled = s->arrowsDisabled;
    // The bars lie just outside the client area. For a 200 by 100 client at the origin and a
    // thickness of 17, the vertical bar covers x 200 to 217 and the horizontal one y 100 to 117,
    // which leaves the corner square filled below.
    const RECT r = bar == SB_VERT ? RECT{client.right, client.top, client.right + cx, client.bottom}
                                  : RECT{client.left, client.bottom, client.right, client.bottom + cy};
    DrawScrollBar(dc, r, bar == SB_VERT, look);
  }
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    const RECT corner{client.right, client.bottom, client.right + cx, client.bottom + cy};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

}  // namespace winapi::detail
