// Drawing pieces the standard controls share.
#include "winapi/controls/control_drawing.h"

#include "winapi/detail/cursor.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {

std::u16string ControlText(HWND control) {
  const auto length = static_cast<int>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  // One extra character leaves room for the terminator. The reported length may exceed what is
  // copied, so the string is then cut to the count GetWindowTextW returns, or to empty on 0.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void DrawControlText(HDC dc, const std::u16string& text, RECT rect, UINT format, bool enabled) {
  // The background must be transparent, or the second copy of disabled text would wipe out the
  // light one beneath it. The mode and the text colour are both put back for the caller.
  const int mode = SetBkMode(dc, TRANSPARENT);
  if (enabled) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  } else {
    const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SetTextColor(dc, old);
  }
  SetBkMode(dc, mode);
}

SIZE PictureSize(UINT type, HANDLE picture) {
  SIZE size{0, 0};
  if (picture == nullptr) return size;
  if (type == IMAGE_ICON) {
    if (!IconSize(static_cast<HICON>(picture), &size)) size = SIZE{0, 0};
  } else if (type == IMAGE_BITMAP) {
    BITMAP bm{};
    // GetObjectW returns the number of bytes it stored, which matches a BITMAP only for a bitmap
    // handle. Anything else leaves the size at 0 × 0, and DrawPicture then draws nothing.
    if (GetObjectW(picture, sizeof bm, &bm) == sizeof bm) size = SIZE{bm.bmWidth, bm.bmHeight};
  }
  return size;
}

void DrawPicture(HDC dc, UINT type, HANDLE picture, const RECT& where) {
  const int width = where.right - where.left, height = where.bottom - where.top;
  if (type == IMAGE_ICON) {
    DrawIconEx(dc, where.left, where.top, static_cast<HICON>(picture), width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  const SIZE size = PictureSize(IMAGE_BITMAP, picture);
  if (size.cx == 0 || size.cy == 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture);
  if (size.cx == width && size.cy == height) {
    BitBlt(dc, where.left, where.top, width, height, memory, 0, 0, SRCCOPY);
  } else {
    StretchBlt(dc, where.left, where.top, width, height, memory, 0, 0, size.cx, size.cy, SRCCOPY);
  }
  // The bitmap belongs to the caller and can be selected into only one context at a time, so it is
  // released before the memory context goes.
  SelectObject(memory, old);
  DeleteDC(memory);
}

RECT PlaceBox(const RECT& area, SIZE size, Place horizontal, Place vertical) {
  auto start = [](LONG from, LONG to, LONG length, Place place) {
    switch (place) {
      case Place::Start: return from;
      // An area from 10 to 50 and a length of 16 give 10 + 24 / 2 = 22, so the box covers 22 to
      // 38. A box longer than the area is not clipped: 16 in an area from 0 to 10 starts at -3 and
      // sticks out on both sides.
      case Place::Middle: return from + (to - from - length) / 2;
      case Place::End: return to - length;
    }
    return from;
  };
  const LONG x = start(area.left, area.right, size.cx, horizontal);
  const LONG y = start(area.top, area.bottom, size.cy, vertical);
  return RECT{x, y, x + size.cx, y + size.cy};
}

}  // namespace winapi::detail
