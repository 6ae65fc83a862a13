// The window tree: parents, owners, children in z-order, lookups and enumeration.
#include <algorithm>
#include <functional>

#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

HWND GetParent(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = OwnWindow(child);
  if (!w) return nullptr;
  const HWND target = newParent != nullptr ? newParent : GetDesktopWindow();
  auto p = FindWindowObject(target);
  if (!p || target == child || IsChild(child, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HWND old = w->parent;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) ShowWindow(child, SW_HIDE);
  if (auto op = FindWindowObject(old)) {
    auto& kids = op->children;
    kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
  }
  w->parent = target;
  p->children.insert(p->children.begin(), child);
  if (target == GetDesktopWindow()) ResizeSurface(*w);
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = FindWindowObject(hwnd);
  if (!w || hwnd == GetState().desktop) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = TopLevelOf(hwnd);
      for (auto t = FindWindowObject(h); t && t->owner != nullptr; t = FindWindowObject(t->owner)) h = t->owner;
      return h;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT command) {
  auto w = FindWindowObject(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_OWNER) return w->owner;
  auto p = FindWindowObject(w->parent);
  if (!p) return nullptr;
  const auto& sibs = p->children;
  auto it = std::find(sibs.begin(), sibs.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST: return sibs.front();
    case GW_HWNDLAST: return sibs.back();
    case GW_HWNDNEXT: return (it == sibs.end() || it + 1 == sibs.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sibs.begin() || it == sibs.end()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd != nullptr ? hwnd : GetDesktopWindow(), GW_CHILD); }

BOOL IsChild(HWND parent, HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = FindWindowObject(w->parent);
  }
  return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
  auto p = FindWindowObject(parent);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND c : p->children) {
    auto cw = FindWindowObject(c);
    if (cw && static_cast<int>(cw->id) == id) return c;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  auto p = FindWindowObject(parent != nullptr && parent != HWND_MESSAGE ? parent : GetDesktopWindow());
  if (!p) return nullptr;
  std::shared_ptr<WindowClass> cls;
  if (className != nullptr) {
    cls = FindClass(className);
    if (!cls) return nullptr;
  }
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
  std::function<void(const Window&)> collect = [&](const Window& w) {
    for (HWND c : w.children) {
      all.push_back(c);
      if (auto cw = FindWindowObject(c)) collect(*cw);
    }
  };
  collect(*p);
  for (HWND h : all) {
    if (!IsWindow(h)) continue;
    if (!proc(h, lParam)) break;
  }
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return FALSE;
  auto desk = FindWindowObject(GetDesktopWindow());
  std::vector<HWND> tops;
  for (HWND t : desk->children) {
    auto w = FindWindowObject(t);
    if (w && w->thread == threadId) tops.push_back(t);
  }
  for (HWND h : tops) {
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  }
  return TRUE;
}
