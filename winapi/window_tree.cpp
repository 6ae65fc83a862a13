// The window tree: parents, owners, children in z-order, lookups and enumeration.
#include <algorithm>
#include <functional>

#include "winapi/backend/backend.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

// Answers questions about the window tree and changes its shape, with each window's parent handle
// and its parent's children list as the two linked records. The front of a children list is the
// top of the z-order, so sibling lookups, searches and enumeration all run from top to bottom.
// Handles are turned into window objects at each step, and a failed lookup ends the query or skips
// that entry. SetParent must keep both records in step, and it relies on IsDescendant to keep the
// tree free of cycles.
HWND GetParent(HWND hwnd) {
  auto w = OwnWindow(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

// GW_CHILD and GW_OWNER are answered from the window itself; the other relations need its place in
// the parent's list. With children [A, B, C], B's next is C and its previous is A, while C's next
// is null.
HWND GetWindow(HWND hwnd, UINT relation) {
  auto w = OwnWindow(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  auto p = FindWindowObject(w->parent);
  if (!p) return nullptr;
  const auto& kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), hwnd);
  if (it == kids.end() || kids.empty()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return kids.front();
    case GW_HWNDLAST: return kids.back();
    case GW_HWNDNEXT: return it + 1 == kids.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == kids.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = OwnWindow(child);
  if (!w) return nullptr;
  const HWND target = newParent != nullptr ? newParent : GetDesktopWindow();
  auto p = FindWindowObject(target);
  // IsDescendant does not count a window as its own descendant, so the target == child test is
  // needed as well. Either case would close a loop in the tree.
  if (!p || target == child || IsDescendant(child, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HWND old = w->parent;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // Hidden before the links and surface change and shown again only afterwards, so the window is
  // not marked visible halfway through the move.
  if (wasVisible) ShowWindow(child, SW_HIDE);
  if (auto op = FindWindowObject(old)) {
    auto& kids = op->children;
    kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
  }
  const bool wasTop = old == GetDesktopWindow();
  w->parent = target;
  p->children.insert(p->children.begin(), child);
  // A window that becomes top-level gets pixels (and a real window) of its own; one that
  // becomes a child draws into its new top-level window's pixels.
  auto& backend = winapi::backend::Current();
  if (target == GetDesktopWindow() && !wasTop) {
    ResizeSurface(*w);
    backend.TopLevelCreated(child);
  } else if (target != GetDesktopWindow() && wasTop) {
    backend.TopLevelDestroyed(child);
    if (w->surface != nullptr) cairo_surface_destroy(w->surface);
    // Cleared so that no later code draws to or destroys the released surface again.
    w->surface = nullptr;
  }
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

namespace winapi::detail {

// Climbs from hwnd through parent links while the window has WS_CHILD. The walk ends at the first
// window without that style, so an owned popup is not a descendant of its owner.
bool IsDescendant(HWND parent, HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return true;
    w = FindWindowObject(w->parent);
  }
  return false;
}

// The id and lParam always describe the original child, however far the notice climbs. Other
// events carry a point instead, converted from screen coordinates afresh for each parent: screen
// (150, 120) becomes (50, 20) for a client area starting at (100, 100).
void NotifyParents(HWND child, UINT event, POINT screen) {
  const bool lifecycle = event == WM_CREATE || event == WM_DESTROY;
  const WORD id = static_cast<WORD>(GetDlgCtrlID(child));
  const HWND desktop = GetDesktopWindow();
  // Each child without WS_EX_NOPARENTNOTIFY tells its parent, so the notice climbs until a
  // top-level window or a window that keeps quiet.
  for (HWND at = child;;) {
    auto w = FindWindowObject(at);
    if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    const HWND parent = w->parent;
    if (parent == desktop || !IsWindow(parent)) return;
    if (lifecycle) {
      Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), id), reinterpret_cast<LPARAM>(child));
    } else {
      POINT local = screen;
      ScreenToClient(parent, &local);
      Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), 0),
           MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
    }
    at = parent;
  }
}

}  // namespace winapi::detail

// Searches direct children only; if ids repeat, the topmost match wins.
HWND GetDlgItem(HWND parent, int id) {
  auto p = OwnWindow(parent);
  if (!p) return nullptr;
  for (HWND c : p->children) {
    auto cw = FindWindowObject(c);
    if (cw && static_cast<int>(cw->id) == id) return c;
  }
  return nullptr;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  auto p = FindWindowObject(parent != nullptr && parent != HWND_MESSAGE ? parent : GetDesktopWindow());
  if (!p) return nullptr;
  std::shared_ptr<WindowClass> cls;
  if (className != nullptr) {
    cls = FindClass(className);
    if (!cls) return nullptr;
  }
  // With childAfter given, matching begins just past it. If it is not a direct child of this
  // parent, the search finds nothing.
  bool started = childAfter == nullptr;
  for (HWND c : p->children) {
    if (!started) {
      started = c == childAfter;
      continue;
    }
    auto cw = FindWindowObject(c);
    if (!cw) continue;
    if (cls && cw->cls != cls) continue;
    if (windowName != nullptr && cw->text != windowName) continue;
    return c;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return FALSE;
  auto p = FindWindowObject(parent != nullptr ? parent : GetDesktopWindow());
  if (!p) return FALSE;
  // The list is taken first, so windows made or destroyed by the callback do not upset it.
  std::vector<HWND> all;
  // Each window is listed before its own children: A with child A1, followed by sibling B, gives
  // A, A1, B.
  std::function<void(const Window&)> collect = [&](const Window& w) {
    for (HWND c : w.children) {
      all.push_back(c);
      if (auto cw = FindWindowObject(c)) collect(*cw);
    }
  };
  collect(*p);
  for (HWND h : all) {
    if (!IsWindow(h)) continue;
    // A false result from the callback stops the walk, yet the function still returns TRUE.
    if (!proc(h, lParam)) break;
  }
  return TRUE;
}

