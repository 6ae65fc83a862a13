// The MDI client's scroll bars: they show only while some document window reaches outside the
// client area, and scrolling moves the document windows instead of the client's pixels.
#include <algorithm>

#include "winapi/controls/scroll_state.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace {

// Updating a bar can resize the client, which asks for another update; and a scroll moves
// every child, each asking for one. Inner requests are left to the outermost update.
int updating = 0;

struct ScopedUpdate {
  ScopedUpdate() { ++updating; }
  ~ScopedUpdate() { --updating; }
};

// The part of the client's plane that the visible document windows and the client area cover,
// in client coordinates; false when a maximised window fills the client and nothing scrolls.
bool ContentExtent(HWND client, RECT* extent) {
  GetClientRect(client, extent);
  for (HWND child = GetWindow(client, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (IsZoomed(child)) return false;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    UnionRect(extent, extent, &r);
  }
  return true;
}

// True when setting the bar would leave it as it is: its values stay, it is already shown or
// hidden as they ask, and its arrows stay as they are.
bool BarAlreadyHolds(HWND client, int bar, const SCROLLINFO& info) {
  const ScrollState* s = FindScrollState(client, bar, false);
  if (s == nullptr) return false;
  ScrollValues wanted = s->values;
  ApplyScrollInfo(wanted, info);
  const ScrollValues& now = s->values;
  if (wanted.min != now.min || wanted.max != now.max || wanted.page != now.page || wanted.pos != now.pos) return false;
  const bool nothing = ScrollsNothing(now);
  if (!nothing && s->disabledForNoScroll) return false;
  const bool shown = (GetWindowLongW(client, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
  return shown == !nothing;
}

void SetBarRange(HWND client, int bar, int low, int high, int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = low;
  info.nMax = high - 1;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = 0;
  // Every move of a document window asks for the bars again, mostly with what they hold: an
  // unchanged bar is not drawn again (a frame that waits to be drawn for another reason is).
  if (BarAlreadyHolds(client, bar, info)) {
    PaintFrameNow(client);
    return;
  }
  SetScrollInfo(client, bar, &info, TRUE);
}

void UpdateBars(HWND client, DWORD scrollStyles) {
  // Showing or hiding one bar changes the room for the other: settle in a few rounds.
  for (int round = 0; round < 3; ++round) {
    RECT area, extent;
    GetClientRect(client, &area);
    if (!ContentExtent(client, &extent)) extent = area;
    if (scrollStyles & WS_HSCROLL) SetBarRange(client, SB_HORZ, extent.left, extent.right, area.right);
    if (scrollStyles & WS_VSCROLL) SetBarRange(client, SB_VERT, extent.top, extent.bottom, area.bottom);
    RECT after;
    GetClientRect(client, &after);
    if (EqualRect(&after, &area)) return;
  }
}

}  // namespace

namespace winapi::detail {

void UpdateMdiScrollBars(HWND client) {
  auto& clients = GetState().mdiClients;
  const auto it = clients.find(client);
  if (updating > 0 || it == clients.end() || it->second.scrollStyles == 0) return;
  const DWORD scrollStyles = it->second.scrollStyles;
  ScopedUpdate scope;
  UpdateBars(client, scrollStyles);
}

void ScrollMdiClient(HWND client, int bar, WORD code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(client, bar, &info)) return;
  const int page = static_cast<int>(info.nPage);
  const int line = std::max(page / 10, 1);
  int position = info.nPos;
  switch (code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
  }
  position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1));
  const int delta = position - info.nPos;
  if (delta == 0) return;
  {
    ScopedUpdate scope;
    for (HWND child = GetWindow(client, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT r;
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
      const int dx = bar == SB_HORZ ? -delta : 0, dy = bar == SB_VERT ? -delta : 0;
      SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  UpdateMdiScrollBars(client);
}

}  // namespace winapi::detail
