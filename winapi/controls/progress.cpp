// The progress bar: a range, a position and a step, drawn as a sunken box filled from the
// start (the left, or the bottom when vertical) in blocks or smoothly; with PBS_MARQUEE, a
// block that runs along the bar on a timer while the marquee is on.
#include "winapi/controls/progress.h"

#include <algorithm>
#include <utility>

#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

constexpr int kBlockGap = 2;
constexpr UINT_PTR kMarqueeTimer = 1;
constexpr int kMarqueeSteps = 40;  // steps of one run along the bar

struct Progress {
  int min = 0, max = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT;
  int marqueeStep = 0;
};

// The window's extra bytes at offset 0 hold the only pointer to its Progress. WM_NCCREATE stores
// it and WM_NCDESTROY clears it, so outside that span this answers null.
Progress* DataOf(HWND hwnd) { return reinterpret_cast<Progress*>(GetWindowLongPtrW(hwnd, 0)); }

// Moves to `pos` within the range, repainting on a change; answers the previous position.
int MoveTo(HWND hwnd, Progress& p, long long pos) {
  const int previous = p.pos;
  // std::clamp needs its upper bound not below its lower one, so an inverted range pins the
  // position to its minimum: with min 50 and max 10 the result is 50.
  p.pos = static_cast<int>(std::clamp<long long>(pos, p.min, std::max(p.min, p.max)));
  if (p.pos != previous) InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

LRESULT SetRange(HWND hwnd, Progress& p, int min, int max) {
  // Each bound is cut to 16 bits to fit the answer, so an old maximum of 70000 comes back as 4464.
  // PBM_GETRANGE gives the full values.
  const LRESULT previous = MAKELONG(static_cast<WORD>(p.min), static_cast<WORD>(p.max));
  p.min = min;
  p.max = max;
  // Clamps the current position to the new range: 80 becomes 50 when the range shrinks to 0 to 50.
  MoveTo(hwnd, p, p.pos);
  // MoveTo repaints only when the position changes, but a new range alters the filled share even
  // if the position stays.
  InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

void Paint(HWND hwnd, const Progress& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  InflateRect(&r, -2, -2);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const bool vertical = (style & PBS_VERTICAL) != 0;
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  const long long span = static_cast<long long>(p.max) - p.min;
  // The product is taken in 64 bits before dividing: a length of 200 with position 20 in 0 to 50
  // fills 80 pixels. An empty or inverted range fills nothing and avoids a division by zero.
  const int filled = span <= 0 ? 0 : static_cast<int>(length * (static_cast<long long>(p.pos) - p.min) / span);
  // CLR_DEFAULT is resolved at each paint, so the bar picks up the current system colour. The
  // brush is owned here and must be deleted on both ways out.
  HBRUSH brush = CreateSolidBrush(p.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.bar);
  if (style & PBS_MARQUEE) {
    // A quarter of the bar, entering at the start and leaving at the end.
    const int block = length / 4;
    // With length 200 the block is 50: step 0 puts it at -50, just before the bar, step 20 at 75,
    // and step 40 at 200, just past the end. The clipping below keeps the visible part.
    const int at = (length + block) * p.marqueeStep / kMarqueeSteps - block;
    const int from = std::max(0, at), to = std::min(length, at + block);
    if (to > from) {
      const RECT piece = vertical ? RECT{r.left, r.bottom - to, r.right, r.bottom - from}
                                  : RECT{r.left + from, r.top, r.left + to, r.bottom};
      FillRect(dc, &piece, brush);
    }
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return;
  }
  // Blocks as wide as two thirds of the bar's thickness, unless smooth.
  const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
  // A thickness of 15 gives blocks of 10 starting at 0, 12, 24 and so on. The minimum of 2 keeps a
  // very thin bar's loop advancing. A smooth bar is a single piece of the filled length.
  const int block = (style & PBS_SMOOTH) ? filled : std::max(2, thickness * 2 / 3);
  for (int at = 0; at < filled; at += block + ((style & PBS_SMOOTH) ? 0 : kBlockGap)) {
    const int end = std::min(filled, at + block);
    const RECT piece = vertical ? RECT{r.left, r.bottom - end, r.right, r.bottom - at}
                                : RECT{r.left + at, r.top, r.left + end, r.bottom};
    FillRect(dc, &piece, brush);
    if (block <= 0) break;
  }
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Progress* p = DataOf(hwnd);
  // Messages can arrive before WM_NCCREATE or after WM_NCDESTROY. Sending them on here lets the
  // other cases use `p` without a check.
  if (p == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Progress));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      // The pointer is cleared before the delete, so a later message finds null rather than freed
      // memory.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete p;
      return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *p); return 0;
    case PBM_SETRANGE: return SetRange(hwnd, *p, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32: return SetRange(hwnd, *p, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (lParam != 0) *reinterpret_cast<PBRANGE*>(lParam) = {p->min, p->max};
      return wParam ? p->min : p->max;
    case PBM_SETPOS: return MoveTo(hwnd, *p, static_cast<int>(wParam));
    // The sum is widened first, so a large step near the limits of int is clamped by MoveTo
    // instead of overflowing.
    case PBM_DELTAPOS: return MoveTo(hwnd, *p, static_cast<long long>(p->pos) + static_cast<int>(wParam));
    case PBM_GETPOS: return p->pos;
    case PBM_SETSTEP: return std::exchange(p->step, static_cast<int>(wParam));
    case PBM_STEPIT: {
      long long next = static_cast<long long>(p->pos) + p->step;
      const long long span = std::max(1LL, static_cast<long long>(p->max) - p->min);
      // Wraps in either direction: in 0 to 100, a step of 10 from 95 lands on 5, and a step of -10
      // from 3 lands on 93. Landing exactly on the maximum stays there. The span of at least 1
      // avoids a modulo by zero.
      if (next > p->max || next < p->min) next = p->min + ((next - p->min) % span + span) % span;
      return MoveTo(hwnd, *p, next);
    }
    case PBM_SETMARQUEE:
      if (wParam) {
        // Setting a timer with the same id replaces the running one, so a repeated call only
        // changes the pace. Stopping leaves marqueeStep alone, and a restart goes on from there.
        SetTimer(hwnd, kMarqueeTimer, lParam > 0 ? static_cast<UINT>(lParam) : 30, nullptr);
      } else {
        KillTimer(hwnd, kMarqueeTimer);
      }
      return TRUE;
    case WM_TIMER:
      if (wParam != kMarqueeTimer) return 0;
      // The count runs from 0 to kMarqueeSteps inclusive, so both ends of the run, where the block
      // is out of sight, are included.
      p->marqueeStep = (p->marqueeStep + 1) % (kMarqueeSteps + 1);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case PBM_SETBARCOLOR: {
      const COLORREF previous = std::exchange(p->bar, static_cast<COLORREF>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void RegisterProgressClass() { RegisterControlClass(u"msctls_progress32", ProgressProc); }

}  // namespace winapi::detail
