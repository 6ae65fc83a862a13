// System metrics, system colours and rectangle helpers.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/detail/rect.h"
#include "winapi/user.h"

namespace {

// Answers size and colour queries from fixed tables and does the arithmetic on rectangles.
// GetSystemMetrics works out the values that depend on the backend's current screen size first and
// searches the metric table for the rest, while GetSysColor uses its argument as a position in the
// colour table. The rectangle functions keep no state: they take pointers, treat null as failure
// and write results only through their first argument.
struct Metric {
  int index;
  int value;
};
// Plain classic sizes in pixels.
constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16},   {SM_CYCAPTION, 19},   {SM_CXBORDER, 1},      {SM_CYBORDER, 1},
    {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3},   {SM_CXICON, 32},      {SM_CYICON, 32},       {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},  {SM_CYMENU, 19},      {SM_CXMIN, 112},      {SM_CYMIN, 27},        {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},    {SM_CXDOUBLECLK, 4},  {SM_CYDOUBLECLK, 4},  {SM_CXSMICON, 16},     {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 15}, {SM_CXMINIMIZED, 160}, {SM_CYMINIMIZED, 24},
};

// The position is the COLOR_ index, so entries can't be reordered or dropped: entry 5 is
// COLOR_WINDOW (white) and entry 15 is COLOR_BTNFACE (212, 208, 200).
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
};

}  // namespace

int GetSystemMetrics(int index) {
  const SIZE screen = winapi::backend::Current().ScreenSize();
  switch (index) {
    case SM_CXSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CXFULLSCREEN: return screen.cx;
    // The nested call ends in the table search, so a screen 768 high gives 768 - 19 = 749.
    case SM_CYFULLSCREEN: return screen.cy - GetSystemMetrics(SM_CYCAPTION);
    // A screen 1024 wide gives 1024 + 2 * 4 + 12 = 1044.
    case SM_CXMAXTRACK: return screen.cx + 2 * GetSystemMetrics(SM_CXFRAME) + 12;
    case SM_CYMAXTRACK: return screen.cy + 2 * GetSystemMetrics(SM_CYFRAME) + 12;
    case SM_CXMAXIMIZED: return screen.cx + 2 * GetSystemMetrics(SM_CXFRAME);
    case SM_CYMAXIMIZED: return screen.cy + 2 * GetSystemMetrics(SM_CYFRAME);
    default: break;
  }
  // An index found neither above nor in the table yields 0.
  for (const auto& m : kMetrics) {
    if (m.index == index) return m.value;
  }
  return 0;
}

DWORD GetSysColor(int index) {
  // An index out of range gives 0, which is also the value of black, so a caller can't tell the
  // two apart.
  if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

// The right and bottom edges are outside, so a point on the line shared by two adjoining
// rectangles belongs to just one of them.
BOOL PtInRect(const RECT* rect, POINT p) {
  return (rect != nullptr && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom) ? TRUE
                                                                                                               : FALSE;
}

// Negative amounts shrink the rectangle, and nothing stops the edges crossing: 0..10 with dx = -6
// becomes left 6, right 4.
BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Built in a local, so out may be the same rectangle as a or b. Spans 0..10 and 6..20 give
  // 6..10.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (winapi::detail::RectEmpty(r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  const bool aEmpty = winapi::detail::RectEmpty(*a), bEmpty = winapi::detail::RectEmpty(*b);
  if (aEmpty && bEmpty) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  // An empty rectangle is left out, since its coordinates would otherwise stretch the result
  // towards a place that covers nothing.
  if (aEmpty || bEmpty) {
    *out = aEmpty ? *b : *a;
    return TRUE;
  }
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

// Compares coordinates only, so two empty rectangles at different places differ, and null equals
// nothing, not even another null.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                 a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

