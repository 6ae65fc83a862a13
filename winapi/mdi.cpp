// The MDI client window and the default procedures of frames and document windows.
#include "winapi/mdi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "winapi/controls/scrollbar.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

constexpr UINT kMaxListed = 9;  // windows named in the Window menu

MdiClient* ClientOf(HWND client) {
  auto& s = GetState();
  auto it = s.mdiClients.find(client);
  return it == s.mdiClients.end() ? nullptr : &it->second;
}

HWND ClientOfChild(HWND child) { return GetParent(child); }

std::u16string TextOf(HWND hwnd) {
  char16_t buffer[256];
  const int n = GetWindowTextW(hwnd, buffer, 256);
  return std::u16string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

// The window list: a separator and "&n Title" for the first nine children, ids from the
// client's first id, a check at the active one.
void RefreshWindowMenu(HWND client) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr || c->windowMenu == nullptr || !IsMenu(c->windowMenu)) return;
  const HMENU menu = c->windowMenu;
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id >= c->firstChild && id <= c->firstChild + kMaxListed) RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
  // The separator the list put there goes too.
  const int count = GetMenuItemCount(menu);
  if (count > 0 && c->listSeparator && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR)) {
    RemoveMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
  }
  c->listSeparator = false;
  if (c->children.empty()) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  c->listSeparator = true;
  for (std::size_t i = 0; i < c->children.size() && i < kMaxListed; ++i) {
    const std::u16string label = u"&" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u" " + TextOf(c->children[i]);
    AppendMenuW(menu, MF_STRING | (c->children[i] == c->active ? MF_CHECKED : 0), c->firstChild + i, label.c_str());
  }
  if (c->children.size() > kMaxListed) AppendMenuW(menu, MF_STRING, c->firstChild + kMaxListed, u"&More Windows...");
}

// Children carry the ids of their place in the list.
void Renumber(MdiClient& c) {
  for (std::size_t i = 0; i < c.children.size(); ++i) {
    SetWindowLongPtrW(c.children[i], GWLP_ID, static_cast<LONG_PTR>(c.firstChild + i));
  }
}

HWND FrameOf(HWND client) { return GetParent(client); }

// The maximised child's items on the frame's menu bar: its system menu first, minimise,
// restore and close at the end.
void AddBarButtons(HWND client) {
  MdiClient* c = ClientOf(client);
  const HMENU bar = GetMenu(FrameOf(client));
  if (c == nullptr || bar == nullptr || c->barButtons) return;
  InsertMenuW(bar, 0, MF_BYPOSITION | MF_BITMAP | MF_POPUP, reinterpret_cast<UINT_PTR>(GetSystemMenu(c->active, FALSE)),
              reinterpret_cast<LPCWSTR>(HBMMENU_SYSTEM));
  AppendMenuW(bar, MF_BITMAP | MF_RIGHTJUSTIFY, SC_MINIMIZE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_MINIMIZE));
  AppendMenuW(bar, MF_BITMAP, SC_RESTORE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_RESTORE));
  AppendMenuW(bar, MF_BITMAP, SC_CLOSE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_CLOSE));
  c->barButtons = true;
  DrawMenuBar(FrameOf(client));
}

void RemoveBarButtons(HWND client) {
  MdiClient* c = ClientOf(client);
  const HMENU bar = GetMenu(FrameOf(client));
  if (c == nullptr || !c->barButtons) return;
  c->barButtons = false;
  if (bar == nullptr) return;
  RemoveMenu(bar, 0, MF_BYPOSITION);
  for (UINT id : {SC_MINIMIZE, SC_RESTORE, SC_CLOSE}) RemoveMenu(bar, id, MF_BYCOMMAND);
  DrawMenuBar(FrameOf(client));
}

// The frame's title shows the maximised child's: "Frame - [Child]".
void UpdateFrameTitle(HWND client) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr) return;
  const HWND frame = FrameOf(client);
  std::u16string title = c->frameTitle;
  if (c->active != nullptr && IsZoomed(c->active)) title += u" - [" + TextOf(c->active) + u"]";
  // The frame already showing this title keeps its caption as drawn (a frame that waits to be
  // drawn for another reason is drawn now, as setting the text would have drawn it).
  if (auto f = FindWindowObject(frame); f && f->text == title) {
    if ((f->style & WS_CAPTION) == WS_CAPTION) PaintFrameNow(frame);
    return;
  }
  c->settingTitle = true;
  DefWindowProcW(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
  c->settingTitle = false;
}

void Activate(HWND client, HWND child) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr || child == c->active) return;
  const HWND old = c->active;
  const bool maximized = old != nullptr && IsZoomed(old);
  c->active = child;
  if (old != nullptr && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (child != nullptr) {
    // A maximised child hands its maximised state to the next active one.
    if (maximized) {
      RemoveBarButtons(client);
      ShowWindow(old, SW_RESTORE);
      ShowWindow(child, SW_MAXIMIZE);
      AddBarButtons(client);
    }
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(child, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    if (c = ClientOf(client); c != nullptr && c->active == child) SetFocus(child);
  }
  RefreshWindowMenu(client);
  UpdateFrameTitle(client);
}

// The step between cascaded windows: a caption and a frame.
int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

std::vector<HWND> Arrangeable(const MdiClient& c, bool skipDisabled) {
  std::vector<HWND> out;
  for (HWND h : c.children) {
    if (!IsWindowVisible(h) || IsIconic(h)) continue;
    if (skipDisabled && !IsWindowEnabled(h)) continue;
    out.push_back(h);
  }
  return out;
}

void RestoreMaximized(HWND client) {
  MdiClient* c = ClientOf(client);
  if (c != nullptr && c->active != nullptr && IsZoomed(c->active)) {
    RemoveBarButtons(client);
    ShowWindow(c->active, SW_RESTORE);
    UpdateFrameTitle(client);
  }
}

// Windows one behind the other from the top left, the active one in front; each as large as
// leaves room for the steps of the others, and at least half the client area.
LRESULT Cascade(HWND client, UINT how) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr) return 0;
  RestoreMaximized(client);
  std::vector<HWND> order = Arrangeable(*c, (how & MDITILE_SKIPDISABLED) != 0);
  // Back to front: the window at the top of the z-order ends in front.
  std::vector<HWND> z;
  for (HWND h = GetWindow(client, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    if (std::find(order.begin(), order.end(), h) != order.end()) z.push_back(h);
  }
  std::reverse(z.begin(), z.end());
  RECT area;
  GetClientRect(client, &area);
  const int step = CascadeStep();
  const int n = static_cast<int>(z.size());
  const int width = std::max(area.right / 2, area.right - step * (n - 1));
  const int height = std::max(area.bottom / 2, area.bottom - step * (n - 1));
  const int fits = std::max(1, (area.bottom - height) / step + 1);
  for (int i = 0; i < n; ++i) {
    const int at = (i % fits) * step;
    SetWindowPos(z[static_cast<std::size_t>(i)], HWND_TOP, at, at, width, height, SWP_NOACTIVATE);
  }
  return n;
}

// Side by side in columns (vertical) or one above the other in rows (horizontal); with more
// windows, as many columns (rows) as the square root, the last ones taking the remainder.
LRESULT Tile(HWND client, UINT how) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr) return 0;
  RestoreMaximized(client);
  const std::vector<HWND> list = Arrangeable(*c, (how & MDITILE_SKIPDISABLED) != 0);
  const int n = static_cast<int>(list.size());
  if (n == 0) return 0;
  RECT area;
  GetClientRect(client, &area);
  const bool rows = (how & MDITILE_HORIZONTAL) != 0;
  const int lanes = n < 4 ? n : static_cast<int>(std::sqrt(static_cast<double>(n)));
  const int major = rows ? area.bottom : area.right, minor = rows ? area.right : area.bottom;
  int k = 0;
  for (int lane = 0; lane < lanes; ++lane) {
    // Earlier lanes hold n / lanes windows, the last ones one more when it does not divide.
    const int inLane = n / lanes + (lane >= lanes - n % lanes ? 1 : 0);
    const int laneStart = major * lane / lanes, laneEnd = major * (lane + 1) / lanes;
    for (int j = 0; j < inLane && k < n; ++j, ++k) {
      const int a = minor * j / inLane, b = minor * (j + 1) / inLane;
      if (rows) SetWindowPos(list[static_cast<std::size_t>(k)], nullptr, a, laneStart, b - a, laneEnd - laneStart, SWP_NOZORDER | SWP_NOACTIVATE);
      else SetWindowPos(list[static_cast<std::size_t>(k)], nullptr, laneStart, a, laneEnd - laneStart, b - a, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return n;
}

// Where a new child goes when it asks for the default place: the next cascade step.
POINT NextCascadePlace(HWND client, MdiClient& c) {
  RECT area;
  GetClientRect(client, &area);
  const int step = CascadeStep();
  const int fits = std::max(1, (area.bottom / 2) / step);
  const int at = (c.placed++ % fits) * step;
  return POINT{at, at};
}

LRESULT CreateChild(HWND client, const MDICREATESTRUCTW* mcs) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr || mcs == nullptr) return 0;
  const bool maximizeNew = c->active != nullptr && IsZoomed(c->active);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  RECT area;
  GetClientRect(client, &area);
  if (x == CW_USEDEFAULT) {
    const POINT p = NextCascadePlace(client, *c);
    x = p.x, y = p.y;
  }
  if (cx == CW_USEDEFAULT) cx = area.right * 3 / 4, cy = area.bottom * 3 / 4;
  // A client with MDIS_ALLCHILDSTYLES takes the child's style as given, and a child made without
  // WS_VISIBLE stays hidden (and inactive) until the program shows it; otherwise every child
  // has the document frame and is shown at once.
  const bool styleAsGiven = (GetWindowLongW(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES) != 0;
  const bool show = !styleAsGiven || (mcs->style & WS_VISIBLE);
  const DWORD style = styleAsGiven ? (mcs->style & ~(WS_POPUP | WS_VISIBLE | WS_MAXIMIZE)) | WS_CHILD
                                   : (mcs->style & ~(WS_POPUP | WS_VISIBLE | WS_MAXIMIZE)) | WS_CHILD |
                                         WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                         WS_MAXIMIZEBOX;
  const UINT id = c->firstChild + static_cast<UINT>(c->children.size());
  const HWND child = CreateWindowExW(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                     static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCTW*>(mcs));
  if (child == nullptr) return 0;
  c = ClientOf(client);
  if (c == nullptr) return 0;
  c->children.push_back(child);
  if (!show) {
    RefreshWindowMenu(client);
    return reinterpret_cast<LRESULT>(child);
  }
  ShowWindow(child, SW_SHOW);
  if (maximizeNew || (mcs->style & WS_MAXIMIZE)) {
    RemoveBarButtons(client);
    if (c->active != nullptr) ShowWindow(c->active, SW_RESTORE);
    ShowWindow(child, SW_MAXIMIZE);
  }
  Activate(client, child);
  if (IsZoomed(child)) {
    AddBarButtons(client);
    UpdateFrameTitle(client);
  }
  return reinterpret_cast<LRESULT>(child);
}

void DestroyChild(HWND client, HWND child) {
  MdiClient* c = ClientOf(client);
  if (c == nullptr) return;
  auto it = std::find(c->children.begin(), c->children.end(), child);
  if (it == c->children.end()) return;
  const bool wasActive = c->active == child;
  const bool maximized = IsZoomed(child);
  if (wasActive && maximized) RemoveBarButtons(client);
  c->children.erase(it);
  if (wasActive) {
    // The next window in the z-order becomes active, maximised if this one was.
    HWND next = nullptr;
    for (HWND h = GetWindow(client, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != child && std::find(c->children.begin(), c->children.end(), h) != c->children.end()) {
        next = h;
        break;
      }
    }
    c->active = nullptr;
    DestroyWindow(child);
    c = ClientOf(client);
    if (c == nullptr) return;
    Renumber(*c);
    if (next != nullptr) {
      if (maximized) ShowWindow(next, SW_MAXIMIZE);
      Activate(client, next);
      if (maximized) AddBarButtons(client);
    }
  } else {
    DestroyWindow(child);
    c = ClientOf(client);
    if (c == nullptr) return;
    Renumber(*c);
  }
  RefreshWindowMenu(client);
  UpdateFrameTitle(client);
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      MdiClient c;
      if (const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
        c.windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
        c.firstChild = ccs->idFirstChild;
      }
      c.frameTitle = TextOf(GetParent(hwnd));
      c.scrollStyles = cs->style & (WS_HSCROLL | WS_VSCROLL);
      GetState().mdiClients[hwnd] = c;
      UpdateMdiScrollBars(hwnd);
      return 0;
    }
    case WM_NCDESTROY:
      GetState().mdiClients.erase(hwnd);
      break;
    case WM_PARENTNOTIFY:
      // A press inside a document behind the active one (in any of its child windows) brings
      // that document in front: the topmost visible one under the point.
      if (const UINT event = LOWORD(wParam); event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN || event == WM_MBUTTONDOWN) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &at);
        for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
          RECT r;
          if (!IsWindowVisible(child) || !GetWindowRect(child, &r) || !PtInRect(&r, at)) continue;
          if (MdiClient* c = ClientOf(hwnd); c != nullptr && c->active != child &&
              std::find(c->children.begin(), c->children.end(), child) != c->children.end()) {
            Activate(hwnd, child);
          }
          break;
        }
      }
      return 0;
    case WM_MDICREATE:
      return CreateChild(hwnd, reinterpret_cast<const MDICREATESTRUCTW*>(lParam));
    case WM_MDIDESTROY:
      DestroyChild(hwnd, reinterpret_cast<HWND>(wParam));
      UpdateMdiScrollBars(hwnd);
      return 0;
    case WM_MDIACTIVATE: {
      const HWND child = reinterpret_cast<HWND>(wParam);
      if (GetParent(child) == hwnd) {
        if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
        Activate(hwnd, child);
      }
      return 0;
    }
    case WM_MDIGETACTIVE: {
      MdiClient* c = ClientOf(hwnd);
      const HWND active = c != nullptr ? c->active : nullptr;
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = active != nullptr && IsZoomed(active);
      return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDINEXT: {
      MdiClient* c = ClientOf(hwnd);
      if (c == nullptr || c->children.size() < 2) return 0;
      // In z-order: the next moves the active one to the back; the previous brings the last up.
      std::vector<HWND> z;
      for (HWND h = GetWindow(hwnd, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        if (std::find(c->children.begin(), c->children.end(), h) != c->children.end()) z.push_back(h);
      }
      const HWND from = wParam != 0 ? reinterpret_cast<HWND>(wParam) : c->active;
      if (lParam == 0) {
        auto it = std::find(z.begin(), z.end(), from);
        const HWND next = (it == z.end() || it + 1 == z.end()) ? z.front() : *(it + 1);
        Activate(hwnd, next);
        if (from != next) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      } else {
        Activate(hwnd, z.back());
      }
      return 0;
    }
    case WM_MDIMAXIMIZE: {
      const HWND child = reinterpret_cast<HWND>(wParam);
      if (GetParent(child) != hwnd) return 0;
      Activate(hwnd, child);
      RemoveBarButtons(hwnd);
      ShowWindow(child, SW_MAXIMIZE);
      AddBarButtons(hwnd);
      UpdateFrameTitle(hwnd);
      return 0;
    }
    case WM_MDIRESTORE: {
      const HWND child = reinterpret_cast<HWND>(wParam);
      if (GetParent(child) != hwnd) return 0;
      if (MdiClient* c = ClientOf(hwnd); c != nullptr && child == c->active) RemoveBarButtons(hwnd);
      ShowWindow(child, SW_RESTORE);
      UpdateFrameTitle(hwnd);
      return 0;
    }
    case WM_MDICASCADE:
      return Cascade(hwnd, static_cast<UINT>(wParam));
    case WM_MDITILE:
      return Tile(hwnd, static_cast<UINT>(wParam));
    case WM_MDIICONARRANGE: {
      // Minimised windows in a row along the bottom.
      MdiClient* c = ClientOf(hwnd);
      if (c == nullptr) return 0;
      RECT area;
      GetClientRect(hwnd, &area);
      const int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
      int x = 0;
      for (HWND child : c->children) {
        if (!IsIconic(child)) continue;
        SetWindowPos(child, nullptr, x, area.bottom - h, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        x += w;
      }
      return 0;
    }
    case WM_MDISETMENU: {
      MdiClient* c = ClientOf(hwnd);
      if (c == nullptr) return 0;
      const HWND frame = GetParent(hwnd);
      const HMENU old = GetMenu(frame);
      const bool buttons = c->barButtons;
      if (buttons) RemoveBarButtons(hwnd);
      if (wParam != 0) SetMenu(frame, reinterpret_cast<HMENU>(wParam));
      if (lParam != 0) {
        RefreshWindowMenu(hwnd);  // takes the list out of the old window menu
        if (MdiClient* again = ClientOf(hwnd)) {
          const std::vector<HWND> keep = again->children;
          again->children.clear();
          RefreshWindowMenu(hwnd);
          again->children = keep;
          again->windowMenu = reinterpret_cast<HMENU>(lParam);
          again->listSeparator = false;
        }
      }
      if (buttons) AddBarButtons(hwnd);
      RefreshWindowMenu(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu(hwnd);
      return reinterpret_cast<LRESULT>(GetMenu(GetParent(hwnd)));
    case WM_SIZE: {
      // A maximised child keeps filling the client area: showing it maximised again would
      // leave it at its old size, so it is placed anew.
      MdiClient* c = ClientOf(hwnd);
      if (c != nullptr && c->active != nullptr && IsZoomed(c->active)) {
        if (const auto child = FindWindowObject(c->active)) {
          const RECT r = MaximisedChildRect(*child);
          SetWindowPos(c->active, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      UpdateMdiScrollBars(hwnd);
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      ScrollMdiClient(hwnd, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_SETFOCUS: {
      MdiClient* c = ClientOf(hwnd);
      if (c != nullptr && c->active != nullptr) SetFocus(c->active);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace winapi::detail {

void RegisterMdiClientClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = MdiClientProc;
  wc.lpszClassName = u"MDICLIENT";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_APPWORKSPACE + 1));
  RegisterClassW(&wc);
}

}  // namespace winapi::detail

LRESULT DefFrameProcW(HWND hwnd, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  MdiClient* c = client != nullptr ? ClientOf(client) : nullptr;
  if (c != nullptr) {
    switch (message) {
      case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        if (id >= c->firstChild && id < c->firstChild + std::min<std::size_t>(c->children.size(), kMaxListed)) {
          SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c->children[id - c->firstChild]), 0);
          return 0;
        }
        if (id == c->firstChild + kMaxListed && c->children.size() > kMaxListed) {
          const std::vector<HWND> windows = c->children;  // the dialog may change the list
          SelectMdiWindow(client, windows, c->active);
          return 0;
        }
        // The maximised child's bar buttons act on it.
        if ((id == SC_MINIMIZE || id == SC_RESTORE || id == SC_CLOSE) && c->barButtons && c->active != nullptr) {
          SendMessageW(c->active, WM_SYSCOMMAND, id, 0);
          return 0;
        }
        break;
      }
      case WM_SIZE:
        MoveWindow(client, 0, 0, LOWORD(static_cast<ULONG_PTR>(lParam)), HIWORD(static_cast<ULONG_PTR>(lParam)), TRUE);
        return 0;
      case WM_SETFOCUS:
        SetFocus(client);
        return 0;
      case WM_SETTEXT:
        if (!c->settingTitle) {
          c->frameTitle = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
          UpdateFrameTitle(client);
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND client = ClientOfChild(hwnd);
  MdiClient* c = ClientOf(client);
  if (c != nullptr) {
    switch (message) {
      case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
          case SC_MAXIMIZE: SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
          case SC_RESTORE: SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
          case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
          case SC_MINIMIZE:
            if (IsZoomed(hwnd) && c->active == hwnd) RemoveBarButtons(client);
            ShowWindow(hwnd, SW_MINIMIZE);
            UpdateFrameTitle(client);
            return 0;
          default: break;
        }
        break;
      case WM_CLOSE:
        SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
        return 0;
      case WM_CHILDACTIVATE:
        if (c->active != hwnd) Activate(client, hwnd);
        return 0;
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        // A press on the caption or frame of a document behind brings it in front first, as a
        // press in its client area does; then the press does what it does there.
        if (c->active != hwnd) Activate(client, hwnd);
        break;
      case WM_SETFOCUS:
        if (c->active != hwnd) Activate(client, hwnd);
        break;
      case WM_WINDOWPOSCHANGED: {
        // Moved, sized, shown, hidden, maximised or restored: the client's bars follow.
        const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        UpdateMdiScrollBars(client);
        return r;
      }
      case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        RefreshWindowMenu(client);
        UpdateFrameTitle(client);
        return r;
      }
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
  // Ctrl+F4 closes and Ctrl+F6 (Ctrl+Tab) moves to the next document window.
  MdiClient* c = ClientOf(client);
  if (c == nullptr || msg == nullptr || c->active == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  if (!(GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
  if (msg->wParam == VK_F4) {
    PostMessageW(c->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (msg->wParam == VK_F6 || msg->wParam == VK_TAB) {
    SendMessageW(client, WM_MDINEXT, 0, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}
