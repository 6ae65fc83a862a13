// The caret: the one text cursor of a thread, owned by the window that has the keyboard focus.
// It is drawn by inverting its rectangle in the owner's client area; painting the owner hides it
// for the time of BeginPaint … EndPaint.
#pragma once

#include "winapi/win_types.h"

// Makes a caret of `width` × `height` pixels (a width of 0 gives the system border width) for
// `hwnd`, replacing any caret the thread had; it starts hidden. The bitmap form is not offered:
// `bitmap` must be null or (HBITMAP)1 (grey, drawn as solid here).
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Hiding nests: ShowCaret undoes one HideCaret. A null window means the caret's owner.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// Client coordinates of the caret's owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);

namespace winapi::detail {
// Paint brackets of a window: the caret comes off before its owner paints and back after.
void HideCaretForPaint(HWND hwnd);
void ShowCaretAfterPaint(HWND hwnd);
// Forgets the caret without drawing (resetting the layer).
void ResetCaret();
}  // namespace winapi::detail
