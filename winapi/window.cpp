// Windows: creation and destruction with their message sequences, window longs with
// pointer-sized extra slots, properties and text.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"
#include "winapi/menu.h"

using namespace winapi::detail;

namespace winapi::detail {

// Returns null with ERROR_INVALID_WINDOW_HANDLE recorded, so a public call can simply return its
// own failure value. Despite the name no thread is compared. The shared pointer keeps the object
// alive while the caller holds it, even after the window is destroyed, so holding it does not
// prove that the handle still exists.
std::shared_ptr<Window> OwnWindow(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w;
}

// A handle that no longer resolves gives 0, the same value a procedure may return itself.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  return CallProcOf(*w, hwnd, message, wParam, lParam);
}

// The procedure is read before the call, so one installed while the message is handled applies
// from the next message on. A window without a procedure falls back to DefWindowProcW.
LRESULT CallProcOf(const Window& w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = w.proc;
  if (proc == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return proc(hwnd, message, wParam, lParam);
}

// The parent link decides, not WS_CHILD: an owned popup is top-level because its owner sits in a
// separate field, and a WS_CHILD window created directly on the desktop is top-level too.
bool IsTopLevel(const Window& w) { return w.parent == GetState().desktop; }

// Climbs the parent links with the mutex held, since the peeked pointers are borrowed. If the
// chain breaks before a top-level window, the highest window reached is returned; an unknown
// handle gives null.
HWND TopLevelOf(HWND hwnd) {
  std::lock_guard lock(GetState().mutex);
  const Window* w = PeekWindowLocked(hwnd);
  while (w && !IsTopLevel(*w)) {
    const Window* p = PeekWindowLocked(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : nullptr;
}

// Adds up the thickness of the frame on each side. One border kind counts: sizing border before
// dialog frame before thin border. If the sizing border were 4 and the caption 19, a WS_THICKFRAME
// window with WS_EX_CLIENTEDGE would get 4 + 2 = 6 on each side and 6 + 19 = 25 at the top.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
  RECT r{0, 0, 0, 0};
  int edge = 0;
  if (style & WS_THICKFRAME) edge = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) edge = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) edge = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  r.left = r.right = r.top = r.bottom = edge;
  // WS_CAPTION is the two bits WS_BORDER and WS_DLGFRAME together, so the whole mask is compared;
  // a nonzero test would give a caption to a window that merely has a border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  }
  if (menu) r.top += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

// Both rectangles must be in the same coordinates. A window of 100,100,500,400 with the client
// area 104,123,496,396 gives the insets 4,23,4,4. A client edge outside the window counts as 0, so
// insets are not negative.
RECT InsetsOfClient(const RECT& window, const RECT& client) {
  return RECT{std::max<LONG>(0, client.left - window.left), std::max<LONG>(0, client.top - window.top),
              std::max<LONG>(0, window.right - client.right), std::max<LONG>(0, window.bottom - client.bottom)};
}

// Lets the procedure choose the client area and keeps the answer as frame insets. False means the
// window did not exist or was destroyed while it handled the message.
bool AskClientArea(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return false;
  RECT client = w->rect;
  // With FALSE as wParam the lParam is a single rectangle, which the handler shrinks in place. It
  // starts as the full window rectangle, so a handler that leaves it alone gets a window without a
  // frame.
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  w = FindWindowObject(hwnd);
  if (!w) return false;
  w->frame = InsetsOfClient(w->rect, client);
  return true;
}

// The result starts at 0,0 and has the window's size less its insets, with a floor of zero. A 400
// by 300 window with the insets 4,23,4,4 has a client area of 392 by 273.
RECT ClientRectOf(const Window& w) {
  if (w.show == ShowState::Minimized) return RECT{0, 0, 0, 0};  // an icon has no client area
  const LONG width = std::max<LONG>(0, (w.rect.right - w.rect.left) - w.frame.left - w.frame.right);
  const LONG height = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - w.frame.top - w.frame.bottom);
  return RECT{0, 0, width, height};
}

// A child's rectangle is relative to its parent's client area, so the position and left and top
// insets of each ancestor below the desktop are added. A child at 10,10 without a frame, in a
// top-level window at 100,100 with insets 4 and 23, has its origin at 114,133.
POINT ClientOriginOnScreen(const Window& w) {
  POINT p{w.rect.left + w.frame.left, w.rect.top + w.frame.top};
  std::lock_guard lock(GetState().mutex);
  const Window* parent = PeekWindowLocked(w.parent);
  while (parent && parent->handle != GetState().desktop) {
    p.x += parent->rect.left + parent->frame.left;
    p.y += parent->rect.top + parent->frame.top;
    parent = PeekWindowLocked(parent->parent);
  }
  return p;
}

// The window and its ancestors up to the top-level one must all have WS_VISIBLE. A chain that
// breaks before a top-level window counts as hidden.
bool IsVisibleChain(HWND hwnd) {
  std::lock_guard lock(GetState().mutex);
  const Window* w = PeekWindowLocked(hwnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (IsTopLevel(*w)) return true;
    w = PeekWindowLocked(w->parent);
  }
  return false;
}

namespace {

// The window and its descendants, parents before their children, in each list's order.
void WalkWindowsOfThread(HWND h, DWORD thread, const std::function<void(Window&)>& visit) {
  auto w = FindWindowObject(h);
  if (!w) return;
  // The thread decides which windows are visited, not where the walk goes: a window of another
  // thread is still descended into, because its children may belong to the wanted one.
  if (w->thread == thread) visit(*w);
  // The list is copied because the visitor may destroy or restack windows. A handle that has gone
  // by the time its turn comes is dropped by the lookup at the top.
  const auto kids = w->children;
  for (HWND c : kids) WalkWindowsOfThread(c, thread, visit);
}

// Whether the walk down the desktop's lists of children reaches the window. Call with the
// mutex held.
bool InDesktopTreeLocked(HWND hwnd) {
  const HWND desktop = GetState().desktop;
  for (HWND h = hwnd; h != desktop;) {
    const Window* w = PeekWindowLocked(h);
    const Window* parent = w != nullptr ? PeekWindowLocked(w->parent) : nullptr;
    // The link must hold both ways. A window can name a parent whose list does not contain it, as
    // between the creation of its handle and InsertIntoParent, and a walk from the desktop would
    // not meet it then.
    if (parent == nullptr ||
        std::find(parent->children.begin(), parent->children.end(), h) == parent->children.end()) {
      return false;
    }
    h = w->parent;
  }
  return true;
}

// The first window of the thread at or under `h` in the walk's order that `wanted` accepts,
// the windows borrowed with the mutex held.
HWND FirstWindowOfThreadLocked(HWND h, DWORD thread,
                               const std::function<bool(const Window&)>& wanted) {
  const Window* w = PeekWindowLocked(h);
  if (w == nullptr) return nullptr;
  // The predicate gets a window borrowed under the mutex, so it must not keep the reference after
  // it returns.
  if (w->thread == thread && wanted(*w)) return w->handle;
  for (HWND c : w->children) {
    if (const HWND found = FirstWindowOfThreadLocked(c, thread, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

// Starts with the desktop's children, so the desktop itself is not visited. This function holds no
// lock during a visit and works from a copy of the list, which lets the visitor change the window
// tree.
void ForEachWindowOfThread(DWORD thread, const std::function<void(Window&)>& visit) {
  auto desk = FindWindowObject(GetDesktopWindow());
  if (!desk) return;
  const auto tops = desk->children;
  for (HWND t : tops) WalkWindowsOfThread(t, thread, visit);
}

// Gives the first match in walk order, or null. For the desktop it goes through the unlocked walk
// and the desktop is no candidate; for another root the search runs under the mutex and the root
// itself may match. A root outside the desktop's tree yields null, in line with what a walk from
// the desktop would find.
HWND FirstWindowOfThreadUnder(HWND root, DWORD thread,
                              const std::function<bool(const Window&)>& wanted) {
  HWND found = nullptr;
  if (root == GetDesktopWindow()) {
    ForEachWindowOfThread(thread, [&](Window& w) {
      // The walk cannot be stopped from here, so the null test keeps the first match from being
      // replaced by later ones.
      if (found == nullptr && wanted(w)) found = w.handle;
    });
    return found;
  }
  std::lock_guard lock(GetState().mutex);
  return InDesktopTreeLocked(root) ? FirstWindowOfThreadLocked(root, thread, wanted) : nullptr;
}

// Reports the client area's size and then its origin, which for a child is relative to the
// parent's client area. The kind in WM_SIZE comes from the show state, so that state must be up to
// date before the call.
void SendSizeAndMove(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  const RECT client = ClientRectOf(*w);
  const WPARAM kind = w->show == ShowState::Maximized   ? SIZE_MAXIMIZED
                      : w->show == ShowState::Minimized ? SIZE_MINIMIZED
                                                        : SIZE_RESTORED;
  // Width goes in the low word and height in the high word: 392 by 273 travels as 0x01110188.
  Send(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  // The WM_SIZE handler may have moved or destroyed the window, so it is looked up again before
  // its position is read.
  w = FindWindowObject(hwnd);
  if (!w) return;
  // Negative coordinates survive the 16-bit packing: -5 becomes 0xFFFB, which GET_X_LPARAM extends
  // back to -5.
  Send(hwnd, WM_MOVE, 0,
       MAKELPARAM(static_cast<WORD>(w->rect.left + w->frame.left), static_cast<WORD>(w->rect.top + w->frame.top)));
}

}  // namespace winapi::detail

namespace {

// The default place and size of a top-level window: cascaded from the screen's corner.
void DefaultPlacement(bool childStyle, int& x, int& y, int& cx, int& cy) {
  // The counter is shared by the whole process and advances once for each cascaded window.
  static int cascade = 0;
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  // A default x decides for both coordinates, so the value passed in y is overwritten.
  if (x == CW_USEDEFAULT) {
    if (childStyle) {
      x = y = 0;
    } else {
      // The offset runs 0, 26, 52 up to 182 and then returns to 0 for the ninth window.
      x = 26 * (cascade % 8);
      y = 26 * (cascade % 8);
      ++cascade;
    }
  }
  // Width likewise decides for height. On a 1920 by 1080 screen a top-level window gets 1440 by
  // 810.
  if (cx == CW_USEDEFAULT) {
    if (childStyle) {
      cx = cy = 0;
    } else {
      cx = sw * 3 / 4;
      cy = sh * 3 / 4;
    }
  }
}

// The front of a parent's list is the top of the z-order. With topmost windows T1 and T2 above A,
// an ordinary window B inserted at the top gives T1, T2, B, A, while a topmost B goes in front of
// T1.
void InsertIntoParent(Window& parent, HWND child, bool atTop) {
  auto& kids = parent.children;
  if (atTop) {
    // Topmost windows stay above the others.
    auto it = kids.begin();
    auto cw = FindWindowObject(child);
    if (cw && !(cw->exStyle & WS_EX_TOPMOST)) {
      while (it != kids.end()) {
        auto k = FindWindowObject(*it);
        if (!k || !(k->exStyle & WS_EX_TOPMOST)) break;
        ++it;
      }
    }
    kids.insert(it, child);
  } else {
    kids.push_back(child);
  }
}

// Does nothing when the parent is gone or does not list the window. The window's own parent field
// stays as it was.
void RemoveFromParent(Window& w) {
  auto parent = FindWindowObject(w.parent);
  if (!parent) return;
  auto& kids = parent->children;
  kids.erase(std::remove(kids.begin(), kids.end(), w.handle), kids.end());
}

// Pre-order WM_DESTROY over a tree.
void SendDestroy(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  // The parent hears WM_DESTROY while its children still exist, so its handler can still read
  // their contents.
  Send(hwnd, WM_DESTROY, 0, 0);
  w = FindWindowObject(hwnd);
  if (!w) return;
  // Copied because a WM_DESTROY handler may remove children from the list.
  const auto kids = w->children;
  for (HWND c : kids) {
    // Marked first, so a DestroyWindow call on the child from its own handler returns at once
    // instead of starting a second teardown.
    if (auto cw = FindWindowObject(c)) cw->destroying = true;
    SendDestroy(c);
  }
}

// Post-order WM_NCDESTROY and release of a tree.
void ReleaseTree(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  // Releasing a child erases it from this window's list through RemoveFromParent, so the loop
  // needs a copy.
  const auto kids = w->children;
  for (HWND c : kids) ReleaseTree(c);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w = FindWindowObject(hwnd);
  if (!w) return;
  // A window takes its menu bar and its system menu with it.
  if (!(w->style & WS_CHILD) && w->id != 0 && IsMenu(reinterpret_cast<HMENU>(w->id))) {
    DestroyMenu(reinterpret_cast<HMENU>(w->id));
  }
  GetSystemMenu(hwnd, TRUE);
  ForgetWindowInInput(hwnd);
  RemoveWindowFromQueues(hwnd);
  if (w->ownDC != nullptr) FreeDC(w->ownDC);
  const bool top = IsTopLevel(*w);
  RemoveFromParent(*w);
  // Matches the increment in CreateWindowExW. UnregisterClassW refuses a class while this count is
  // above zero.
  w->cls->windowCount--;
  if (top) winapi::backend::Current().TopLevelDestroyed(hwnd);
  // The handle goes last, so the steps above can still resolve it. The object itself lives on
  // until the last shared pointer to it is dropped.
  RemoveObject(hwnd);
}

}  // namespace

// Creates the desktop on first use. The mutex is released while the object is built and the
// backend is asked for the screen size, so two threads may both get that far.
HWND GetDesktopWindow() {
  auto& s = GetState();
  {
    std::lock_guard lock(s.mutex);
    if (s.desktop != nullptr) return s.desktop;
  }
  auto desk = std::make_shared<Window>();
  desk->cls = std::make_shared<WindowClass>();
  desk->cls->name = u"#32769";
  desk->style = WS_VISIBLE | WS_CLIPCHILDREN;
  const SIZE screen = winapi::backend::Current().ScreenSize();
  desk->rect = RECT{0, 0, screen.cx, screen.cy};
  std::lock_guard lock(s.mutex);
  // Another thread may have stored its desktop meanwhile. That one wins, and the object built here
  // is dropped without ever having had a handle.
  if (s.desktop != nullptr) return s.desktop;
  desk->handle = MakeHandle<HWND>(s.handles.Add(Kind::Window, desk));
  s.desktop = desk->handle;
  return s.desktop;
}

// Works in a fixed order: arguments checked, object given a handle and linked to its parent, then
// WM_GETMINMAXINFO for a top-level window, WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE, and showing
// last. A handler may destroy the window in the course of a message, so the handle is looked up
// again before the object is used further. Null is returned on failure.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parentArg, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const HWND desktop = GetDesktopWindow();
  const bool child = (style & WS_CHILD) != 0;
  HWND parent = desktop;
  HWND owner = nullptr;
  if (child) {
    auto p = FindWindowObject(parentArg);
    // A child needs an existing window as its parent, so null and HWND_MESSAGE are refused.
    if (!p || parentArg == HWND_MESSAGE) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    parent = parentArg;
  } else if (parentArg != nullptr && parentArg != HWND_MESSAGE) {
    if (!FindWindowObject(parentArg)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // An owner is itself top-level: given a button in a dialog, the dialog becomes the owner.
    // Naming the desktop means no owner.
    owner = parentArg == desktop ? nullptr : TopLevelOf(parentArg);
  }
  DefaultPlacement(child, x, y, width, height);
  // A top-level window made without a menu gets the menu its class names, when there is one.
  if (!child && menu == nullptr && cls->menuName != nullptr) menu = LoadMenuW(cls->instance, cls->menuName);
  // A top-level window's menu argument must be a menu: anything else would be drawn as a bar.
  if (!child && menu != nullptr && !IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  // The window starts hidden and in its normal state, and ShowWindow applies the requested state
  // from the untouched argument at the end. Were WS_VISIBLE kept here, ShowWindow would take the
  // window for already visible and skip WM_SHOWWINDOW.
  w->style = style & ~WS_VISIBLE & ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (!child && !(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;  // overlapped windows
  w->exStyle = exStyle;
  w->parent = parent;
  w->owner = owner;
  w->extra.assign(static_cast<std::size_t>(cls->windowSlots), 0);
  w->instance = instance;
  w->thread = GetCurrentThreadId();
  // A child's "menu" is its identifier; a top-level window keeps the menu handle it was given.
  w->id = reinterpret_cast<UINT_PTR>(menu);
  // A provisional frame worked out from the styles. QueryMinMax reads its left inset before the
  // procedure has answered WM_NCCALCSIZE.
  w->frame = FrameInsets(w->style, exStyle, !child && w->id != 0);
  w->rect = RECT{x, y, x + width, y + height};
  w->normalRect = w->rect;
  w->handle = MakeHandle<HWND>(AddObject(Kind::Window, w));
  if (w->handle == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const HWND hwnd = w->handle;
  // Counted once the handle exists; from here on ReleaseTree takes the count back.
  cls->windowCount++;
  // A top-level window goes to the top of the stack, a child to the end of its parent's list,
  // beneath the siblings created before it.
  if (auto p = FindWindowObject(parent)) InsertIntoParent(*p, hwnd, !child);
  if (!child) {
    ResizeSurface(*w);
    winapi::backend::Current().TopLevelCreated(hwnd);
  }

  if (!child) {
    // Only the largest tracking size is applied here: if the limit is 1936, a window asked to be
    // 3000 wide becomes 1936 wide.
    const MINMAXINFO mm = QueryMinMax(hwnd);
    if (auto ww = FindWindowObject(hwnd)) {
      const LONG cx = std::min<LONG>(ww->rect.right - ww->rect.left, mm.ptMaxTrackSize.x);
      const LONG cy = std::min<LONG>(ww->rect.bottom - ww->rect.top, mm.ptMaxTrackSize.y);
      ww->rect.right = ww->rect.left + cx;
      ww->rect.bottom = ww->rect.top + cy;
    }
  }
  // The fields run height, width, y, x. WM_NCCREATE and WM_CREATE get the same structure, so what
  // the first handler changes in it is seen by the second.
  CREATESTRUCTW cs{param, instance, menu, parentArg, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // Zero refuses the window. It is marked as destroying first, so a DestroyWindow call made while
  // it is released does nothing, and it hears WM_NCDESTROY without a WM_DESTROY.
  if (Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    if (auto ww = FindWindowObject(hwnd)) ww->destroying = true;
    ReleaseTree(hwnd);
    return nullptr;
  }
  // The procedure decides its client area between WM_NCCREATE and WM_CREATE.
  if (!AskClientArea(hwnd)) return nullptr;
  // By now the window is fully set up, so a refusal with -1 goes through the whole of
  // DestroyWindow, WM_DESTROY included.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  auto ww = FindWindowObject(hwnd);
  if (!ww) return nullptr;
  ww->created = true;
  // Neither bit set means an overlapped window. ShowWindow clears needSize and sends the delayed
  // messages; children and popups get theirs at once.
  if (!(style & (WS_CHILD | WS_POPUP))) {
    ww->needSize = true;  // an overlapped window hears its size when it is first shown
  } else {
    SendSizeAndMove(hwnd);
    if (!FindWindowObject(hwnd)) return nullptr;
  }
  if (child) {
    NotifyParents(hwnd, WM_CREATE);
    if (!FindWindowObject(hwnd)) return nullptr;
  }
  if (style & WS_VISIBLE) {
    // Reads the style argument, because the stored style has lost these bits. WS_MAXIMIZE wins
    // when both states are asked for.
    ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  } else if (style & WS_MAXIMIZE) {
    ShowWindow(hwnd, SW_MAXIMIZE);
  }
  // Showing the window runs its handlers too, so it may be gone by now.
  return FindWindowObject(hwnd) ? hwnd : nullptr;
}

// Converts the UTF-8 arguments and forwards. An atom in the class name passes through unconverted,
// and a null title stays null instead of becoming an empty string. The converted strings are
// locals that outlive the call, since the creation messages point into them.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::u16string cls;
  LPCWSTR clsArg = reinterpret_cast<LPCWSTR>(className);
  if (className != nullptr && !IS_INTRESOURCE(className)) {
    cls = Utf8ToUtf16(className);
    clsArg = cls.c_str();
  }
  std::u16string name = windowName != nullptr ? Utf8ToUtf16(windowName) : std::u16string();
  return CreateWindowExW(exStyle, clsArg, windowName != nullptr ? name.c_str() : nullptr, style, x, y, width,
                         height, parent, menu, instance, param);
}

// Takes the window out of use step by step: parents told, owned windows destroyed, hidden,
// capture, activation and focus given up, then WM_DESTROY down the tree and WM_NCDESTROY up it.
// The desktop is refused.
BOOL DestroyWindow(HWND hwnd) {
  auto w = OwnWindow(hwnd);
  if (!w || hwnd == GetState().desktop) return FALSE;
  // A handler may call this again for a window that is already going; that counts as success and
  // sends nothing.
  if (w->destroying) return TRUE;
  w->destroying = true;
  const bool top = IsTopLevel(*w);
  // The parents hear of it before anything of the window goes.
  if (!top) NotifyParents(hwnd, WM_DESTROY);

  // Owned windows go first.
  if (top) {
    // Handles are gathered first and destroyed after the walk. Each of those calls deals with the
    // windows owned by its own window in turn. Windows of other threads are not gathered.
    std::vector<HWND> owned;
    ForEachWindowOfThread(w->thread, [&](Window& other) {
      if (other.owner == hwnd && IsTopLevel(other)) owned.push_back(other.handle);
    });
    for (HWND o : owned) DestroyWindow(o);
  }
  if (w->style & WS_VISIBLE) {
    // A child is hidden as ShowWindow hides it (its focus goes to the parent); a top-level
    // window leaves the screen without a show notice.
    if (top) {
      SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      ShowWindow(hwnd, SW_HIDE);
    }
  }
  auto& in = GetState().input;
  if (in.capture != nullptr && (in.capture == hwnd || IsDescendant(hwnd, in.capture))) ReleaseCapture();
  if (top && in.active == hwnd) ActivateOtherWindow(hwnd);
  // Whatever focus remains in the tree is cleared directly, without a message, before the handles
  // disappear.
  if (in.focus != nullptr && (in.focus == hwnd || IsDescendant(hwnd, in.focus))) in.focus = nullptr;
  SendDestroy(hwnd);
  ReleaseTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard lock(GetState().mutex);
  return PeekWindowLocked(hwnd) != nullptr ? TRUE : FALSE;
}

// Runs the procedure given here, not the window's current one, which is how a replacement
// procedure passes a message on to the one it replaced. The handle is not checked.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(hwnd, message, wParam, lParam);
}

// Indexes from 0 up address the extra slots in steps of four bytes, though each slot holds a
// pointer-sized value. With 10 extra bytes there are 3 slots: index 8 reads the third, while 12
// and 6 fail with ERROR_INVALID_INDEX. A returned 0 can also be a stored value.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto w = OwnWindow(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if (index % 4 != 0 || static_cast<std::size_t>(index / 4) >= w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    return w->extra[static_cast<std::size_t>(index / 4)];
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(IsTopLevel(*w) ? w->owner : w->parent);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    // The cast through LONG keeps the sign a 32-bit caller expects: a style with WS_POPUP, the top
    // bit, comes back negative.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

// Returns the previous value. Indexes follow the rules of GetWindowLongPtrW, which also supplies
// the old value for the negative ones.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto w = OwnWindow(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if (index % 4 != 0 || static_cast<std::size_t>(index / 4) >= w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    auto& slot = w->extra[static_cast<std::size_t>(index / 4)];
    const LONG_PTR old = slot;
    slot = value;
    return old;
  }
  const LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      if (IsTopLevel(*w)) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The handler of WM_STYLECHANGING may edit styleNew; the edited value is what gets stored
      // and then reported by WM_STYLECHANGED. No frame is recalculated here, so a style that
      // alters the frame needs a SetWindowPos with SWP_FRAMECHANGED afterwards.
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      w = FindWindowObject(hwnd);
      if (!w) return 0;
      if (index == GWL_STYLE) w->style = ss.styleNew;
      else w->exStyle = ss.styleNew;
      Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_USERDATA: w->userData = value; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

// Keeps the low 32 bits. That is enough for styles, identifiers and handles, but a procedure or
// data pointer on a 64-bit build needs the pointer-sized call.
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

namespace {
// Brings both forms of a property name to one kind of key: the atom 49152 becomes "#49152", and a
// string is folded so that setting, reading and removing agree on it.
std::u16string PropKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    const auto atom = reinterpret_cast<ULONG_PTR>(name);
    std::string digits = "#" + std::to_string(atom);
    return std::u16string(digits.begin(), digits.end());
  }
  return FoldName(name);
}
}  // namespace

// Replaces a value already stored under the name. Only the handle is kept; what it refers to stays
// the caller's to release.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  auto w = OwnWindow(hwnd);
  if (!w || name == nullptr) return FALSE;
  w->props[PropKey(name)] = data;
  return TRUE;
}

// Null stands for a missing window, a missing property and a property whose stored value is null.
HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  auto w = FindWindowObject(hwnd);
  if (!w || name == nullptr) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

// Hands the stored value back, so the caller can release what it refers to.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  auto w = OwnWindow(hwnd);
  if (!w || name == nullptr) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

// The text travels as WM_SETTEXT, so a control can keep it in its own way, and the result is
// whatever its procedure answers.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!OwnWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  if (buffer == nullptr || count <= 0) return 0;
  // Emptied before anything can fail, so the caller has a terminated string even when the window
  // is missing or its procedure writes nothing.
  buffer[0] = 0;
  if (!OwnWindow(hwnd)) return 0;
  return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count) {
  // Emptied here as well, because GetWindowTextW is not reached when the dialog has no such item.
  if (buffer != nullptr && count > 0) buffer[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(GetWindowTextW(item, buffer, count)) : 0;
}
