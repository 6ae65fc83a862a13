#include "ui/framework/windows/mdi_child_placement.h"

#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/windows/frame_placement.h"
#include "ui/framework/windows/mdi_client.h"
#include "winapi/user.h"

namespace ui::framework {

int32_t& LastCascadeSpan() { return FrameworkGlobals().lastCascadeSpan; }

int32_t CascadeSpan(int32_t captionHeight, int32_t clientWidth, int32_t clientHeight) {
  if (captionHeight <= 0) return 0;
  const int32_t m = clientWidth <= clientHeight ? clientWidth : clientHeight;
  const int32_t span = ((m - captionHeight) / captionHeight) * captionHeight;
  return span > 0 ? span : 0;
}

std::optional<POINT> CascadeOrigin(const WindowPlacementRecord& r, int32_t index, int32_t c, int32_t span,
                                   CascadeState& state, int32_t& lastSpan) {
  // A frame smaller than two caption heights leaves no square to cascade in.
  if (span <= 0) return std::nullopt;
  const int32_t d = index * c;
  const bool fits = r.top + d < span && r.left + d < span;
  if (!state.wrapped) {
    if (!fits) {
      state = {-d, -d, 1};
      lastSpan = span;
    } else {
      state.x = r.left;
      state.y = r.top;
    }
  } else {
    if (lastSpan != span) {
      state.x = state.y = -d;
      lastSpan = span;
    }
    if (fits) state = {r.left, r.top, 0};
    if (d + state.x < 0) state.x = state.y = -d;
  }
  return POINT{(state.x + d) % span, (state.y + d) % span};
}

void ArrangeMDIChild(HWND child, WindowKind kind, int32_t index, CascadeState& state) {
  const WindowPlacementRecord record = ReadPlacementRecord(kind);
  if (record.valid) {
    const int32_t c = GetSystemMetrics(SM_CYCAPTION);
    RECT client{};
    GetClientRect(MainFrameWindowHandle(), &client);
    const int32_t span = CascadeSpan(c, client.right - client.left, client.bottom - client.top);
    if (const std::optional<POINT> origin = CascadeOrigin(record, index, c, span, state, LastCascadeSpan())) {
      HWND active = index == 0 ? nullptr : ActiveDocumentWindow();
      const bool maximised = index == 0 ? record.zoomed != 0 : (active && IsZoomed(active));
      if (maximised) SetMaximizeWhenFirstShown(child, true);
      RECT frame{};
      GetWindowRect(child, &frame);
      MoveWindow(child, origin->x, origin->y, frame.right - frame.left, frame.bottom - frame.top, FALSE);
    }
  }
  EnsureWindowOnScreen(child);
}

BOOL CALLBACK PlaceMinimizedChild(HWND child, LPARAM frameClientRect) {
  const RECT* frameClient = reinterpret_cast<const RECT*>(frameClientRect);
  const bool minimisable = (GetWindowLongW(child, GWL_STYLE) & WS_MINIMIZEBOX) != 0;
  HWND client = MDIClientWindowHandle();
  if (minimisable && client && GetParent(child) == client) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(child, &placement)) {
      placement.ptMinPosition.y = (frameClient->bottom - frameClient->top) - GetSystemMetrics(SM_CYMINIMIZED);
      placement.flags = WPF_SETMINPOSITION;
      SetWindowPlacement(child, &placement);
    }
  }
  return TRUE;
}

void EnsureWindowOnScreen(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement) || placement.showCmd != SW_SHOWNORMAL) return;
  const RECT& r = placement.rcNormalPosition;
  if (r.left >= 0 && r.top >= 0) return;
  MoveWindow(window, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace ui::framework
