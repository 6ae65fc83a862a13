// Where a new document window opens: the first window of a kind at its remembered position,
// each further one a caption height lower and to the right, wrapping inside a square of the
// frame's client area; minimised children kept along the bottom of the frame; and windows
// pulled back when their top or left edge has gone off the screen.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/framework/windows/placement_record.h"
#include "winapi/win_types.h"

namespace ui::framework {

// The cascade state of one window kind, kept by its owner for the life of the process.
struct CascadeState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t wrapped = 0;
};

// The side of the square the cascade wraps in: the largest multiple of the caption height
// not above the smaller client dimension less one caption height.
int32_t CascadeSpan(int32_t captionHeight, int32_t clientWidth, int32_t clientHeight);
// The origin of the window with that index (the number of windows of its kind already open)
// for a valid record, updating the kind's state and the span last used. None when the frame
// is too small to give a span: the window then keeps where it was made.
std::optional<POINT> CascadeOrigin(const WindowPlacementRecord& record, int32_t index, int32_t captionHeight,
                                   int32_t span, CascadeState& state, int32_t& lastSpan);

// Places a newly made child of the kind; `index` counts the windows of the kind already open.
void ArrangeMDIChild(HWND child, WindowKind kind, int32_t index, CascadeState& state);
// EnumChildWindows callback: gives a minimisable child of the MDI client its minimised
// position along the bottom of the frame client rectangle passed in lParam. Always continues.
BOOL CALLBACK PlaceMinimizedChild(HWND child, LPARAM frameClientRect);
// Moves a normally shown window whose normal position starts above or left of the screen
// origin to (0, 0), keeping its size.
void EnsureWindowOnScreen(HWND window);

// The span last used by any kind (process-wide; 0 at start).
int32_t& LastCascadeSpan();

}  // namespace ui::framework
