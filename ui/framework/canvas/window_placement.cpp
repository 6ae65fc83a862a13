#include "ui/framework/canvas/window_placement.h"

#include <algorithm>

#include "bytes/reader.h"
#include "runtime/core/preferences.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr int kEntryBytes = 6;

// The table of remembered positions: 16-bit key (0: free), left and top, little-endian.
uint8_t* PositionTable() { return static_cast<uint8_t*>(GetPrefPtr(kPrefWindowPositions)); }

void StoreI16LE(uint8_t* p, int v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

void RememberWindowPosition(HWND window, int16_t key) {
  RECT frame;
  if (!IsWindow(window) || !GetWindowRect(window, &frame)) return;
  uint8_t* table = PositionTable();
  if (!table) return;
  for (int i = 0; i < kRememberedPositions; ++i) {
    uint8_t* entry = table + i * kEntryBytes;
    const int16_t stored = bytes::Reader(entry, 2).I16LE();
    if (stored != 0 && stored != key) continue;
    StoreI16LE(entry, key);
    StoreI16LE(entry + 2, frame.left);
    StoreI16LE(entry + 4, frame.top);
    return;
  }
}

void PlaceWindow(HWND window, int16_t key) {
  if (GetPref(kPrefRestorePositions)) {
    if (const uint8_t* table = PositionTable()) {
      bytes::Reader r(table, kRememberedPositions * kEntryBytes);
      for (int i = 0; i < kRememberedPositions; ++i) {
        const int16_t stored = r.I16LE();
        const int16_t left = r.I16LE(), top = r.I16LE();
        if (stored != 0 && stored == key) {
          MoveWindowIfVisible(window, left, top);
          return;
        }
      }
    }
  }
  CentreWindowOver(window, GetParent(window));
}

void MoveWindowIfVisible(HWND window, int x, int y) {
  RECT frame, desktop;
  if (!GetWindowRect(window, &frame) || !GetWindowRect(GetDesktopWindow(), &desktop)) return;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int across = std::min(x + width, int(desktop.right)) - std::max(x, int(desktop.left));
  const int down = std::min(y + height, int(desktop.bottom)) - std::max(y, int(desktop.top));
  if (across > 10 && down > 10) SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

BOOL CentreWindowOver(HWND window, HWND other) {
  if (!IsWindow(window)) return 0;
  if (!IsWindow(other)) other = GetDesktopWindow();
  RECT frame, over;
  GetWindowRect(window, &frame);
  GetWindowRect(other, &over);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int x = over.left + (over.right - over.left) / 2 - width / 2;
  const int y = over.top + (over.bottom - over.top) / 2 - height / 2;
  return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int ScrollPositionForCode(const ScrollState& s, int code) {
  switch (code) {
    case kScrollLineUp: return s.pos - 1;
    case kScrollLineDown: return s.pos + 1;
    case kScrollPageUp: return s.pos - s.page;
    case kScrollPageDown: return s.pos + s.page;
    case kScrollThumbTrack: return s.trackPos;
    case kScrollTop: return s.min;
    case kScrollBottom: return s.max;
    default: return s.pos;
  }
}

BOOL ScrollBarStep(HWND control, int16_t code) {
  if (!IsWindowEnabled(control)) return 0;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(control, SB_CTL, &info);
  const ScrollState state{info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos, info.nTrackPos};
  info.fMask = SIF_POS;
  info.nPos = ScrollPositionForCode(state, code);
  return SetScrollInfo(control, SB_CTL, &info, TRUE);
}

int TextWidthInDC(HDC dc, const char* text) {
  if (!text) return 0;
  RECT r{0, 0, 0, 0};
  if (DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE) == 0) return 0;
  return r.right - r.left;
}

void ApplyListNotification(ListItemChanges& changes, ListNotification code, uint32_t newState,
                           uint32_t oldState, bool itemUnderCursor) {
  switch (code) {
    case ListNotification::kDeleteItem:
      changes.removed = 1;
      break;
    case ListNotification::kInsertItem:
      changes.added = 1;
      break;
    case ListNotification::kItemChanged:
      if (newState & kListItemSelected) changes.selected = changes.selectionChanged = 1;
      if (oldState & kListItemSelected) {
        changes.deselected = changes.selectionChanged = 1;
        if (!itemUnderCursor) changes.selectionChanged = 1;  // a click beside every item
      }
      break;
    case ListNotification::kOther:
      break;
  }
}

LRESULT ListItemNotify(HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
  if (message != WM_NOTIFY || lParam == 0) return 0;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  auto* changes = reinterpret_cast<ListItemChanges*>(GetWindowLongPtrW(header->hwndFrom, GWLP_USERDATA));
  if (changes == nullptr) return 0;
  const auto* item = reinterpret_cast<const NMLISTVIEW*>(lParam);
  const ListNotification code = header->code == LVN_DELETEITEM    ? ListNotification::kDeleteItem
                                : header->code == LVN_INSERTITEM  ? ListNotification::kInsertItem
                                : header->code == LVN_ITEMCHANGED ? ListNotification::kItemChanged
                                                                  : ListNotification::kOther;
  if (code == ListNotification::kOther) return 0;
  bool underCursor = true;
  if (code == ListNotification::kItemChanged && (item->uOldState & LVIS_SELECTED)) {
    LVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(header->hwndFrom, &hit.pt);
    underCursor = SendMessageW(header->hwndFrom, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0;
  }
  ApplyListNotification(*changes, code, item->uNewState, item->uOldState, underCursor);
  return 0;
}

}  // namespace ui::framework
