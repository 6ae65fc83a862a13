// What a scroll bar is, apart from any window: its range, page and position with their rules,
// and the geometry of its parts (arrows, page areas, thumb) in a rectangle.
#pragma once

#include "winapi/controls/scrollbar.h"

namespace winapi::detail {

// The values of one bar. Invariants kept by ApplyScrollInfo: min <= max, with max − min below
// 2^31; 0 <= page <= max − min + 1; min <= pos <= max − max(page − 1, 0).
struct ScrollValues {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
};

// Applies the parts of `info` its mask names, then clamps page and position. An inverted or
// too large range becomes 0 to 0.
void ApplyScrollInfo(ScrollValues& v, const SCROLLINFO& info);
// The highest position the thumb can reach.
int MaxScrollPos(const ScrollValues& v);
// True when the bar has nothing to scroll: an empty range, or a page that shows all of it.
bool ScrollsNothing(const ScrollValues& v);

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Where the parts of a bar lie in its rectangle. Up and down mean left and right for a
// horizontal bar.
struct ScrollLayout {
  bool vertical = false;
  RECT bar{};
  int arrow = 0;       // length of each arrow button along the bar
  int trackStart = 0;  // first pixel of the track (after the first arrow), along the bar
  int trackEnd = 0;    // one past its last pixel
  int thumbStart = 0;  // the thumb, along the bar; thumbLength 0 when there is none
  int thumbLength = 0;
};

// The smallest thumb, in pixels along the bar.
constexpr int kMinThumbLength = 8;

// Lays out a bar showing `pos` (the position, or the track position while the thumb is dragged).
// With `hasThumb` false (a disabled bar) no thumb is placed.
ScrollLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollValues& v, int pos, bool hasThumb);
// The rectangle of one part.
RECT ScrollPartRect(const ScrollLayout& layout, ScrollPart part);
// The part under a point, or None outside the bar.
ScrollPart ScrollPartAt(const ScrollLayout& layout, POINT point);
// The position a thumb whose first pixel lies at `thumbStart` (along the bar) stands for.
int ScrollPosForThumb(const ScrollLayout& layout, const ScrollValues& v, int thumbStart);

}  // namespace winapi::detail
