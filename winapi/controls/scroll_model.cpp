// The values and geometry of a scroll bar.
#include "winapi/controls/scroll_model.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "winapi/user.h"

namespace winapi::detail {

int MaxScrollPos(const ScrollValues& v) {
  // At the highest position the last page ends exactly at the maximum: 0 to 100 with page 10 stops
  // at 91. Pages 0 and 1 both allow the maximum itself. Widening keeps an unsigned page of 0 from
  // wrapping when 1 is taken off.
  const std::int64_t top = static_cast<std::int64_t>(v.max) - std::max<std::int64_t>(static_cast<std::int64_t>(v.page) - 1, 0);
  return static_cast<int>(std::max<std::int64_t>(top, v.min));
}

bool ScrollsNothing(const ScrollValues& v) {
  const std::int64_t span = static_cast<std::int64_t>(v.max) - v.min;
  // The range includes both ends, so 0 to 100 holds 101 values: page 100 still leaves positions 0
  // and 1, while page 101 shows everything.
  return span <= 0 || (v.page > 0 && static_cast<std::int64_t>(v.page) > span);
}

void ApplyScrollInfo(ScrollValues& v, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    const std::int64_t span = static_cast<std::int64_t>(info.nMax) - info.nMin;
    // Keeps max - min within an int: 0 to 2147483647 is accepted, one more is not.
    if (span < 0 || span >= 0x80000000LL) {
      v.min = 0;
      v.max = 0;
    } else {
      v.min = info.nMin;
      v.max = info.nMax;
    }
  }
  if (info.fMask & SIF_PAGE) v.page = info.nPage;
  if (info.fMask & SIF_POS) v.pos = info.nPos;
  // Range and page must be settled before the position, whose limit depends on both. This runs
  // whatever the mask names: with page 10 and position 91, a new range of 0 to 50 moves the
  // position to 41.
  const std::int64_t span = static_cast<std::int64_t>(v.max) - v.min + 1;
  if (static_cast<std::int64_t>(v.page) > span) v.page = static_cast<UINT>(span);
  v.pos = std::clamp(v.pos, v.min, MaxScrollPos(v));
}

ScrollLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollValues& v, int pos, bool hasThumb) {
  ScrollLayout l;
  l.vertical = vertical;
  l.bar = bar;
  const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  const int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  // Arrows are square, and share a bar too short for two squares.
  l.arrow = std::max(0, std::min(thickness, length / 2));
  const int origin = vertical ? bar.top : bar.left;
  l.trackStart = origin + l.arrow;
  l.trackEnd = origin + length - l.arrow;
  const int track = l.trackEnd - l.trackStart;
  // The layout is returned with thumbLength still 0, which the other functions read as no thumb.
  if (!hasThumb || track <= 0) return l;
  const std::int64_t span = static_cast<std::int64_t>(v.max) - v.min + 1;
  int thumb = thickness;
  // The thumb takes the page's share of the track: 168 pixels with page 25 in 0 to 99 gives 42.
  // Without a page it stays square.
  if (v.page > 0) thumb = static_cast<int>(track * static_cast<std::int64_t>(v.page) / span);
  thumb = std::max(thumb, std::min(kMinThumbLength, thickness));
  if (thumb > track) return l;  // no room for a thumb
  const std::int64_t steps = static_cast<std::int64_t>(MaxScrollPos(v)) - v.min;
  const int free = track - thumb;
  // Spreads the reachable positions over the free pixels: in that example 75 steps share 126
  // pixels, so position 30 lies 50 pixels along the track. With no steps the thumb stays at the
  // start.
  const std::int64_t along = steps > 0 ? (static_cast<std::int64_t>(std::clamp(pos, v.min, MaxScrollPos(v))) - v.min) * free / steps : 0;
  l.thumbStart = l.trackStart + static_cast<int>(along);
  l.thumbLength = thumb;
  return l;
}

RECT ScrollPartRect(const ScrollLayout& l, ScrollPart part) {
  int from = 0, to = 0;
  const int origin = l.vertical ? l.bar.top : l.bar.left;
  const int end = l.vertical ? l.bar.bottom : l.bar.right;
  const bool thumb = l.thumbLength > 0;
  // Without a thumb, PageUp is empty and PageDown covers the whole track.
  switch (part) {
    case ScrollPart::LineUp: from = origin; to = l.trackStart; break;
    case ScrollPart::LineDown: from = l.trackEnd; to = end; break;
    case ScrollPart::PageUp: from = l.trackStart; to = thumb ? l.thumbStart : l.trackStart; break;
    case ScrollPart::PageDown: from = thumb ? l.thumbStart + l.thumbLength : l.trackEnd; to = l.trackEnd; break;
    case ScrollPart::Thumb: from = l.thumbStart; to = l.thumbStart + l.thumbLength; break;
    case ScrollPart::None: return RECT{0, 0, 0, 0};
  }
  if (l.vertical) return RECT{l.bar.left, from, l.bar.right, to};
  return RECT{from, l.bar.top, to, l.bar.bottom};
}

ScrollPart ScrollPartAt(const ScrollLayout& l, POINT p) {
  for (ScrollPart part : {ScrollPart::LineUp, ScrollPart::LineDown, ScrollPart::Thumb, ScrollPart::PageUp,
                          ScrollPart::PageDown}) {
    const RECT r = ScrollPartRect(l, part);
    // PtInRect leaves out the right and bottom edges, so neighbouring parts never share a pixel
    // and an empty part is never hit.
    if (PtInRect(&r, p)) return part;
  }
  return ScrollPart::None;
}

int ScrollPosForThumb(const ScrollLayout& l, const ScrollValues& v, int thumbStart) {
  const int free = l.trackEnd - l.trackStart - l.thumbLength;
  if (free <= 0 || l.thumbLength == 0) return v.min;
  // A mouse dragged past either end of the track holds the thumb at that end.
  const int along = std::clamp(thumbStart - l.trackStart, 0, free);
  const std::int64_t steps = static_cast<std::int64_t>(MaxScrollPos(v)) - v.min;
  // Rounded to the nearest position, so that the thumb follows the mouse evenly.
  return v.min + static_cast<int>((along * steps + free / 2) / free);
}

}  // namespace winapi::detail
