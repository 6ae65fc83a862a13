// The thread's caret: its owner, rectangle and hide count, drawn by inverting pixels.
#include "winapi/caret.h"

#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

struct Caret {
  HWND owner = nullptr;
  RECT rect{};
  int hidden = 1;        // shown only at 0
  bool drawn = false;    // whether the pixels are inverted now
  bool painting = false; // taken off for the owner's paint
};

Caret& TheCaret() {
  thread_local Caret caret;
  return caret;
}

void Invert(Caret& c) {
  HDC dc = GetDC(c.owner);
  if (dc == nullptr) return;
  PatBlt(dc, c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, DSTINVERT);
  ReleaseDC(c.owner, dc);
  c.drawn = !c.drawn;
}

// Brings the pixels in line with the state: drawn exactly when shown and not painting.
void Sync(Caret& c) {
  if (c.owner != nullptr && !IsWindow(c.owner)) {
    c = Caret{};
    return;
  }
  const bool want = c.owner != nullptr && c.hidden == 0 && !c.painting && IsWindowVisible(c.owner);
  if (want != c.drawn) Invert(c);
}

bool OwnsCaret(HWND hwnd) {
  const Caret& c = TheCaret();
  return c.owner != nullptr && (hwnd == nullptr || hwnd == c.owner);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd) || (bitmap != nullptr && bitmap != reinterpret_cast<HBITMAP>(1))) return FALSE;
  DestroyCaret();
  Caret& c = TheCaret();
  c.owner = hwnd;
  if (width <= 0) width = GetSystemMetrics(SM_CXBORDER);
  if (height <= 0) height = GetSystemMetrics(SM_CYBORDER);
  c.rect = RECT{0, 0, width, height};
  c.hidden = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = TheCaret();
  if (c.owner == nullptr) return FALSE;
  c.hidden = 1;
  Sync(c);
  c = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!OwnsCaret(hwnd)) return FALSE;
  Caret& c = TheCaret();
  if (c.hidden > 0) --c.hidden;
  Sync(c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!OwnsCaret(hwnd)) return FALSE;
  Caret& c = TheCaret();
  ++c.hidden;
  Sync(c);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = TheCaret();
  if (c.owner == nullptr) return FALSE;
  if (c.rect.left == x && c.rect.top == y) return TRUE;
  const bool was = c.drawn;
  if (was) Invert(c);
  const int w = c.rect.right - c.rect.left;
  const int h = c.rect.bottom - c.rect.top;
  c.rect = RECT{x, y, x + w, y + h};
  Sync(c);
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (point == nullptr) return FALSE;
  const Caret& c = TheCaret();
  *point = POINT{c.rect.left, c.rect.top};
  return TRUE;
}

namespace winapi::detail {

void HideCaretForPaint(HWND hwnd) {
  Caret& c = TheCaret();
  if (c.owner == nullptr || c.owner != hwnd) return;
  c.painting = true;
  Sync(c);
}

void ShowCaretAfterPaint(HWND hwnd) {
  Caret& c = TheCaret();
  if (c.owner == nullptr || c.owner != hwnd || !c.painting) return;
  c.painting = false;
  Sync(c);
}

void ResetCaret() { TheCaret() = Caret{}; }

}  // namespace winapi::detail
