// Position, size, visibility and z-order with their messages: WM_SHOWWINDOW,
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED (whose default handling sends WM_SIZE and
// WM_MOVE), minimised and maximised states, and the coordinate conversions.
#include <algorithm>
#include <vector>

#include "winapi/backend/backend.h"
#include "winapi/detail/rect.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"

using namespace winapi::detail;

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Restacks the window among its siblings; true when the order of the siblings changed.
bool Reorder(Window& w, HWND insertAfter) {
  auto parent = FindWindowObject(w.parent);
  if (!parent) return false;
  auto& kids = parent->children;
  // Kept to compare with the final order, since taking the window out and putting it back may well
  // change nothing.
  const std::vector<HWND> before = kids;
  // Taken out first, so the places found below are counted among the other siblings.
  kids.erase(std::remove(kids.begin(), kids.end(), w.handle), kids.end());
  // Finds the place just behind the leading run of topmost siblings, the highest an ordinary
  // window may stand.
  auto firstNonTopmost = [&]() {
    auto it = kids.begin();
    while (it != kids.end()) {
      auto k = FindWindowObject(*it);
      if (!k || !(k->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
    return it;
  };
  // HWND_TOPMOST and HWND_NOTOPMOST change the window's style as well as its place, so later
  // raises keep it in the right group.
  if (insertAfter == HWND_TOPMOST) {
    w.exStyle |= WS_EX_TOPMOST;
    kids.insert(kids.begin(), w.handle);
  } else if (insertAfter == HWND_NOTOPMOST) {
    w.exStyle &= ~WS_EX_TOPMOST;
    kids.insert(firstNonTopmost(), w.handle);
  } else if (insertAfter == HWND_TOP) {
    kids.insert((w.exStyle & WS_EX_TOPMOST) ? kids.begin() : firstNonTopmost(), w.handle);
  } else if (insertAfter == HWND_BOTTOM) {
    kids.push_back(w.handle);
  } else {
    auto it = std::find(kids.begin(), kids.end(), insertAfter);
    // From A, B, C, placing C after A gives A, C, B. A window that is not among the siblings,
    // perhaps already destroyed, sends this one to the front.
    kids.insert(it == kids.end() ? kids.begin() : it + 1, w.handle);
  }
  // This may move entries in the same list, so it comes before the comparison. A window sent to
  // the bottom has nothing to pull up: its owned windows are not below it.
  if (IsTopLevel(w) && insertAfter != HWND_BOTTOM) RaiseOwnedAbove(w.handle);
  return kids != before;
}

// Whether a visible sibling above the child overlaps it: raising it then shows what that
// sibling covered.
bool CoveredBySiblingAbove(const Window& w) {
  // The list runs from top to bottom, so the scan ends on reaching the window itself. Both
  // rectangles are in the parent's client coordinates and can be intersected directly.
  auto parent = FindWindowObject(w.parent);
  if (!parent || IsTopLevel(w)) return false;
  for (HWND sibling : parent->children) {
    if (sibling == w.handle) return false;
    auto s = FindWindowObject(sibling);
    RECT overlap;
    if (s && (s->style & WS_VISIBLE) && IntersectRect(&overlap, &s->rect, &w.rect)) return true;
  }
  return false;
}

// The area a window covered, invalidated in its parent when it moves away or hides.
void ExposeInParent(const Window& w, const RECT& oldRect) {
  // A top-level window's parent is the desktop, which is not invalidated here. A child's rectangle
  // is already in its parent's client coordinates and needs no conversion.
  if (IsTopLevel(w)) return;
  InvalidateClientRegion(w.parent, &oldRect, true, 2);  // siblings it covered too
}

}  // namespace

namespace winapi::detail {

// Works on the desktop's list. With owner O and its windows P1 and P2 in the order A, O, B, P1, P2
// the result is A, P1, P2, O, B. Windows already above the owner stay where they are.
void RaiseOwnedAbove(HWND owner) {
  auto desk = FindWindowObject(GetDesktopWindow());
  if (!desk) return;
  auto& kids = desk->children;
  auto at = std::find(kids.begin(), kids.end(), owner);
  if (at == kids.end()) return;
  // Windows owned by `owner` that sit below it move to just above it, keeping their order.
  std::vector<HWND> owned;
  for (auto it = at + 1; it != kids.end(); ++it) {
    auto k = FindWindowObject(*it);
    if (k && k->owner == owner) owned.push_back(*it);
  }
  if (owned.empty()) return;
  for (HWND o : owned) kids.erase(std::remove(kids.begin(), kids.end(), o), kids.end());
  // The erasures invalidated the iterator and may have shifted the owner, so it is searched for
  // again.
  at = std::find(kids.begin(), kids.end(), owner);
  kids.insert(at, owned.begin(), owned.end());
}

// Fills in defaults and lets the procedure change them through WM_GETMINMAXINFO; the caller gets
// what the handler left. The handler may destroy the window, so callers check it afterwards.
MINMAXINFO QueryMinMax(HWND hwnd) {
  MINMAXINFO mm{};
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  auto w = FindWindowObject(hwnd);
  // A maximised top-level window fills the screen with only its sizing border beyond the
  // edges: its caption and menu bar stay in view. (The frame's left inset is that border alone.)
  const int border = w ? w->frame.left : 0;
  // On a 1920 by 1080 screen with a border of 4 this is 1928 by 1088, placed at -4,-4, so the
  // border falls just outside on all four sides.
  mm.ptMaxSize = POINT{sw + 2 * border, sh + 2 * border};
  mm.ptMaxPosition = POINT{-border, -border};
  mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  return mm;
}

// The common path for moving, sizing, showing, hiding and restacking. It reduces the request to
// flags, lets the procedure amend it, stores the new rectangle and frame, invalidates what
// changed, informs the backend, activates, erases and finally sends WM_WINDOWPOSCHANGED. FALSE
// means the window was missing or was destroyed on the way.
BOOL SetWindowPosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  const bool top = IsTopLevel(*w);
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // A child is never activated itself; asked to be, it hears WM_CHILDACTIVATE instead.
  const bool childActivate = !top && !(flags & SWP_NOACTIVATE);
  if (!top) flags |= SWP_NOACTIVATE;
  // Reorder takes the window out of the list before looking for insertAfter, so a window placed
  // after itself would not be found and would jump to the front.
  if (insertAfter == hwnd) flags |= SWP_NOZORDER;
  // Fills in the current values, so WM_WINDOWPOSCHANGING reports real coordinates even where the
  // caller passed zeros.
  if (flags & SWP_NOMOVE) x = w->rect.left, y = w->rect.top;
  if (flags & SWP_NOSIZE) cx = Width(w->rect), cy = Height(w->rect);
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  // A move or resize to the present values is turned into its "no" flag, so the later steps need
  // to test only the flags.
  if (x == w->rect.left && y == w->rect.top) flags |= SWP_NOMOVE;
  if (cx == Width(w->rect) && cy == Height(w->rect)) flags |= SWP_NOSIZE;
  // Showing a visible window or hiding a hidden one is dropped; otherwise it would cause a full
  // repaint and a notice to the backend.
  if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~SWP_HIDEWINDOW;

  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = FindWindowObject(hwnd);
    if (!w) return FALSE;
    // The handler may have changed the numbers or moved the window itself, so the test for no
    // change is repeated against the current rectangle.
    if (!(wp.flags & SWP_NOMOVE) && wp.x == w->rect.left && wp.y == w->rect.top) wp.flags |= SWP_NOMOVE;
    if (!(wp.flags & SWP_NOSIZE) && wp.cx == Width(w->rect) && wp.cy == Height(w->rect)) wp.flags |= SWP_NOSIZE;
  }
  // From here on the handler's version of the request counts, not the caller's.
  flags = wp.flags;
  const RECT oldRect = w->rect;
  const RECT oldClient = ClientRectOf(*w);
  RECT newRect = w->rect;
  // A move keeps the old size. The size step below then works from the new left and top, so both
  // can apply in one call.
  if (!(flags & SWP_NOMOVE)) newRect = RECT{wp.x, wp.y, wp.x + Width(oldRect), wp.y + Height(oldRect)};
  if (!(flags & SWP_NOSIZE)) {
    newRect.right = newRect.left + std::max(wp.cx, 0);
    newRect.bottom = newRect.top + std::max(wp.cy, 0);
  }
  // A new size or frame asks the procedure for the client area within the new rectangle.
  RECT newFrame = w->frame;
  if ((flags & SWP_FRAMECHANGED) || !(flags & SWP_NOSIZE)) {
    NCCALCSIZE_PARAMS params{};
    // The three rectangles are the new window, the old window and the old client area, in the
    // window's own outer coordinates. The handler replaces the first with the new client area,
    // which is turned into insets below.
    params.rgrc[0] = newRect;
    params.rgrc[1] = oldRect;
    params.rgrc[2] = RECT{oldRect.left + w->frame.left, oldRect.top + w->frame.top,
                          oldRect.left + w->frame.left + Width(oldClient), oldRect.top + w->frame.top + Height(oldClient)};
    params.lppos = &wp;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    w = FindWindowObject(hwnd);
    if (!w) return FALSE;
    newFrame = InsetsOfClient(newRect, params.rgrc[0]);
  }
  // Stored only after the procedure has answered, so a handler that asks for the window's
  // rectangle during WM_NCCALCSIZE still gets the old one.
  w->rect = newRect;
  w->frame = newFrame;
  // Must be asked before Reorder: once the window is raised, the siblings that covered it are no
  // longer above it.
  const bool covered = !(flags & SWP_NOZORDER) && CoveredBySiblingAbove(*w);
  const bool restacked = !(flags & SWP_NOZORDER) && Reorder(*w, wp.hwndInsertAfter);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  const RECT newClient = ClientRectOf(*w);
  const bool clientResized = Width(oldClient) != Width(newClient) || Height(oldClient) != Height(newClient);
  if (top) ResizeSurface(*w);

  // Repainting: what the window uncovered in its parent, and what of it became visible.
  if (!(flags & SWP_NOREDRAW)) {
    // The old area in the parent needs repainting when the window is hidden, or when it was
    // visible and has moved or changed size.
    if ((flags & SWP_HIDEWINDOW) || (wasVisible && (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)))) {
      ExposeInParent(*w, oldRect);
    }
    if (w->style & WS_VISIBLE) {
      const UINT classStyle = w->cls->style;
      // Cases in which the old contents cannot be kept: newly shown, reframed, resized along an
      // axis its class redraws for, a child that moved, or a caller that forbids copying.
      const bool whole = (flags & SWP_SHOWWINDOW) || (flags & SWP_FRAMECHANGED) ||
                         ((classStyle & CS_HREDRAW) && Width(oldClient) != Width(newClient)) ||
                         ((classStyle & CS_VREDRAW) && Height(oldClient) != Height(newClient)) ||
                         (!top && !(flags & SWP_NOMOVE)) || (flags & SWP_NOCOPYBITS);
      if (whole || !(flags & SWP_NOSIZE)) InvalidateFrame(hwnd);
      if (whole || (!top && restacked && covered)) {
        // Children included: all of it is new, or a child raised over siblings that covered
        // it shows what they covered (its frame follows its activation).
        InvalidateClientRegion(hwnd, nullptr, true, 2);
      } else if (clientResized) {
        // Only the gained area is invalidated. Growing from 100 by 50 to 120 by 60 marks x 100 to
        // 120 over the full new height, then y 50 to 60 over the full new width. A client area
        // that shrinks marks nothing.
        if (Width(newClient) > Width(oldClient)) {
          RECT strip{Width(oldClient), 0, Width(newClient), Height(newClient)};
          InvalidateClientRegion(hwnd, &strip, true, 1);
        }
        if (Height(newClient) > Height(oldClient)) {
          RECT strip{0, Height(oldClient), Width(newClient), Height(newClient)};
          InvalidateClientRegion(hwnd, &strip, true, 1);
        }
      }
    }
  }
  auto& backend = winapi::backend::Current();
  if (top) {
    // The backend hears of visibility first and then of the rectangle, both after the window's own
    // fields are up to date.
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) backend.TopLevelShown(hwnd, (w->style & WS_VISIBLE) != 0);
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) backend.TopLevelPlaced(hwnd, w->rect);
  }

  // Done after the window is visible and placed. A disabled window is shown without being
  // activated.
  if (top && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) {
    ActivateWindow(hwnd, WA_ACTIVE);
  }
  // Activation can run handlers that destroy the window, so it is checked before more work is done
  // on it.
  if (!IsWindow(hwnd)) return FALSE;
  // What became visible is erased at once, unless the caller defers it; painting follows
  // through the queue. A call that moved, sized, showed, hid, reframed and restacked nothing
  // uncovered nothing: what already waits to be drawn keeps waiting for its paint.
  const bool placed = !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE) ||
                      (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED | SWP_NOCOPYBITS)) || restacked;
  if (placed && !(flags & (SWP_NOREDRAW | SWP_DEFERERASE))) {
    // The parent erases first, clearing the place the child left, before the child's own frame and
    // background are drawn.
    if (!top && (flags & SWP_HIDEWINDOW || !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))) {
      RedrawWindow(w->parent, nullptr, nullptr, RDW_ERASENOW | RDW_ALLCHILDREN);
    }
    if (w->style & WS_VISIBLE) {
      PaintFrameNow(hwnd);
      if (!IsWindow(hwnd)) return FALSE;
      RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASENOW | RDW_ALLCHILDREN);
    }
  }
  if (!IsWindow(hwnd)) return FALSE;
  // The handler sees the flags as finally applied, including the "no" flags added above for
  // changes that turned out to be none.
  wp.flags = flags;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // A hidden active window hands the activation on once it is gone from the screen.
  if (top && (flags & SWP_HIDEWINDOW) && GetState().input.active == hwnd) ActivateOtherWindow(hwnd);
  // Uses the value saved at the start, because SWP_NOACTIVATE has since been forced on for every
  // child.
  if (childActivate && IsWindow(hwnd)) Send(hwnd, WM_CHILDACTIVATE, 0, 0);
  return TRUE;
}

}  // namespace winapi::detail

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosInternal(hwnd, insertAfter, x, y, cx, cy, flags);  // which checks the window first
}

// Leaves the z-order and the activation alone. With repaint FALSE nothing is invalidated, so the
// caller must redraw the window and the area it left.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not given, so a visible, enabled top-level window is activated too, and a
// child hears WM_CHILDACTIVATE.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Pushes the frame outside the parent so that the child's client area fills the parent's. A parent
// client area of 800 by 600 and insets of 4,23,4,4 give -4,-23,804,604, which leaves exactly 800
// by 600 inside the frame.
RECT winapi::detail::MaximisedChildRect(const Window& child) {
  const auto parent = FindWindowObject(child.parent);
  const RECT pc = parent ? ClientRectOf(*parent) : RECT{};
  return RECT{-child.frame.left, -child.frame.top, pc.right + child.frame.right, pc.bottom + child.frame.bottom};
}

// Translates the command into flags, a show state and a target rectangle, and leaves the work to
// SetWindowPosInternal. The result is whether the window was visible before, not whether the call
// succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool top = IsTopLevel(*w);
  // Starts by ruling out a move or resize; the two flags are lifted further down only if the show
  // state changes.
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  RECT target = w->rect;
  ShowState state = w->show;
  bool show = true;
  switch (command) {
    case SW_HIDE:
      // Hiding a hidden window sends no messages at all.
      if (!wasVisible) return FALSE;
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      break;
    case SW_SHOW:
      flags |= SWP_SHOWWINDOW;
      break;
    case SW_MAXIMIZE: {
      flags |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
      state = ShowState::Maximized;
      if (top) {
        const MINMAXINFO mm = QueryMinMax(hwnd);
        target = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                      mm.ptMaxPosition.y + mm.ptMaxSize.y};
      } else if (FindWindowObject(w->parent)) {
        target = MaximisedChildRect(*w);
      }
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      flags |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
      // SW_MINIMIZE and SW_SHOWMINNOACTIVE do not activate the window; SW_SHOWMINIMIZED does so
      // for a top-level one.
      if (command != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE;
      state = ShowState::Minimized;
      const int mw = GetSystemMetrics(SM_CXMINIMIZED);
      const int mh = GetSystemMetrics(SM_CYMINIMIZED);
      POINT at = w->minPosition;
      // The pair -1,-1 means no position was set. The icon then goes to the lower left corner:
      // with a screen height of 1080 and an icon height of 30, to 0,1050.
      if (at.x == -1 && at.y == -1) at = POINT{0, GetSystemMetrics(SM_CYSCREEN) - mh};
      target = RECT{at.x, at.y, at.x + mw, at.y + mh};
      break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    default:
      flags |= SWP_SHOWWINDOW;
      // Coming back from either special state returns to the saved normal rectangle. A window
      // already in its normal state is just shown where it is.
      if (w->show != ShowState::Normal) {
        flags |= SWP_FRAMECHANGED;
        state = ShowState::Normal;
        target = w->normalRect;
      }
      break;
  }
  // Showing a child never activates it, unless it is maximised.
  if (!top && command != SW_MAXIMIZE) flags |= SWP_NOACTIVATE;
  if (state != w->show) {
    // Saved only on leaving the normal state. Going from maximised to minimised must not overwrite
    // it with the maximised rectangle.
    if (w->show == ShowState::Normal) w->normalRect = w->rect;
    // Set before the positioning, because ClientRectOf and SendSizeAndMove read the state while
    // that call runs.
    w->show = state;
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
  }
  if (show != wasVisible) {
    // Sent before the style changes, so the handler still finds the window in its old visibility.
    // It is skipped when the visibility stays the same.
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd)) return FALSE;
  }
  SetWindowPosInternal(hwnd, nullptr, target.left, target.top, Width(target), Height(target), flags);
  // The first showing of an overlapped window tells it its size and place.
  if (show && IsWindow(hwnd)) {
    auto ww = FindWindowObject(hwnd);
    if (ww && ww->needSize) {
      // Cleared before sending, so a handler that calls ShowWindow again does not cause a second
      // pair of messages.
      ww->needSize = false;
      SendSizeAndMove(hwnd);
    }
  }
  // A hidden child hands the focus it holds (or one of its children holds) to its parent.
  if (!show && !top && IsWindow(hwnd)) {
    const HWND focus = GetState().input.focus;
    if (focus != nullptr && (focus == hwnd || IsDescendant(hwnd, focus))) {
      auto ww = FindWindowObject(hwnd);
      SetFocus(ww ? ww->parent : nullptr);
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  auto w = WindowToFill(hwnd, rect);
  if (!w) return FALSE;
  *rect = w->rect;
  // A child's stored rectangle is relative to its parent's client area and is shifted to the
  // screen: with the parent's client origin at 104,123, a child at 10,10 is reported at 114,133.
  // Top-level rectangles are screen coordinates already.
  if (!IsTopLevel(*w) && hwnd != GetState().desktop) {
    auto p = FindWindowObject(w->parent);
    if (p) {
      const POINT o = ClientOriginOnScreen(*p);
      ShiftRect(*rect, o.x, o.y);
    }
  }
  return TRUE;
}

// Left and top are 0 except where the desktop's own rectangle says otherwise, and a minimised
// window reports an empty area.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  auto w = WindowToFill(hwnd, rect);
  if (!w) return FALSE;
  *rect = hwnd == GetState().desktop ? w->rect : ClientRectOf(*w);
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  auto w = WindowToFill(hwnd, placement);
  if (!w) return FALSE;
  placement->flags = 0;
  placement->showCmd = w->show == ShowState::Minimized   ? SW_SHOWMINIMIZED
                       : w->show == ShowState::Maximized ? SW_SHOWMAXIMIZED
                                                         : SW_SHOWNORMAL;
  placement->ptMinPosition = w->minPosition;
  placement->ptMaxPosition = POINT{-1, -1};
  // In the normal state the live rectangle is the right one: the saved copy is refreshed on
  // leaving that state, not on each move.
  placement->rcNormalPosition = w->show == ShowState::Normal ? w->rect : w->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  auto w = OwnWindow(hwnd);
  if (!w || placement == nullptr) return FALSE;
  if (placement->flags & WPF_SETMINPOSITION) w->minPosition = placement->ptMinPosition;
  // Stored even while the window is minimised or maximised, so that a later restore goes to the
  // new place. Only a window in its normal state moves at once.
  w->normalRect = placement->rcNormalPosition;
  if (w->show == ShowState::Normal) {
    const RECT& r = placement->rcNormalPosition;
    SetWindowPosInternal(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

// Grows a wanted client rectangle to the window rectangle around it: 0,0,392,273 with insets of
// 4,23,4,4 becomes -4,-23,396,277, a window of 400 by 300. Scroll bars are left out, so a caller
// who uses them must add their size.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  const RECT f = FrameInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  auto w = WindowToFill(hwnd, point);
  if (!w) return FALSE;
  // The desktop's client coordinates are screen coordinates, so the point stays as it is.
  if (hwnd == GetState().desktop) return TRUE;
  const POINT o = ClientOriginOnScreen(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  auto w = WindowToFill(hwnd, point);
  if (!w) return FALSE;
  if (hwnd == GetState().desktop) return TRUE;
  const POINT o = ClientOriginOnScreen(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Converts by the difference of the two client origins, with null standing for the screen. From
// origin 114,133 to origin 104,123, each point moves by 10,10. That offset is also returned, x in
// the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0};
  POINT b{0, 0};
  if (from != nullptr && !ClientToScreen(from, &a)) return 0;
  if (to != nullptr && !ClientToScreen(to, &b)) return 0;
  const LONG dx = a.x - b.x;
  const LONG dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin give 0, which is also the failure value. Clearing the error
  // lets the caller tell the two apart.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Tests the ancestors too: a window with WS_VISIBLE inside a hidden parent is reported as not
// visible.
BOOL IsWindowVisible(HWND hwnd) { return IsVisibleChain(hwnd) ? TRUE : FALSE; }

// Looks at the window's own style alone; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call succeeded. WM_ENABLE is
// sent only on a real change, with the style already updated.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    if (auto ww = FindWindowObject(hwnd)) ww->style |= WS_DISABLED;
    auto& in = GetState().input;
    // A disabled window must not keep the keyboard, so the focus is taken from it and from its
    // descendants before it hears WM_ENABLE.
    if (in.focus == hwnd || IsDescendant(hwnd, in.focus)) SetFocus(nullptr);
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return (w && w->show == ShowState::Maximized) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return (w && w->show == ShowState::Minimized) ? TRUE : FALSE;
}

namespace {
HWND DeepestChildAt(HWND hwnd, POINT screen, bool skipHiddenAndDisabled) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  const POINT o = ClientOriginOnScreen(*w);
  const RECT client = ClientRectOf(*w);
  const POINT local{screen.x - o.x, screen.y - o.y};
  // A point on the frame belongs to the window itself, so its children are not considered.
  if (!PtInRect(&client, local)) return hwnd;
  for (HWND c : w->children) {
    auto cw = FindWindowObject(c);
    if (!cw) continue;
    if (skipHiddenAndDisabled && (!(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED))) continue;
    // The list runs from top to bottom, so the first child that contains the point is the visible
    // one there, and the search descends into it without trying its siblings.
    if (PtInRect(&cw->rect, local)) return DeepestChildAt(c, screen, skipHiddenAndDisabled);
  }
  return hwnd;
}
// The deepest window under the point that does not answer WM_NCHITTEST with HTTRANSPARENT,
// and its hit code: a transparent window (a group box, a plain label) passes the point on to
// the window beneath it among its siblings, and from the last of them to its parent. Hidden
// and disabled children are passed over as by DeepestChildAt.
HWND DeepestMouseWindowAt(HWND hwnd, POINT screen, LRESULT* hit) {
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  const POINT o = ClientOriginOnScreen(*w);
  const RECT client = ClientRectOf(*w);
  const POINT local{screen.x - o.x, screen.y - o.y};
  if (PtInRect(&client, local)) {
    for (HWND c : w->children) {
      auto cw = FindWindowObject(c);
      if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED) || !PtInRect(&cw->rect, local)) continue;
      // Null means that the child and everything tried in it let the point through, so the loop
      // goes on to the sibling beneath. The window asks itself only after its children have
      // declined.
      if (HWND found = DeepestMouseWindowAt(c, screen, hit)) return found;
    }
  }
  *hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  // Null tells the calling level to keep looking. The hit code stays that of the window asked
  // last, which is the accepted window when one is found.
  return *hit == HTTRANSPARENT ? nullptr : hwnd;
}
}  // namespace

namespace winapi::detail {

// Searches from the top of the desktop's list and stops at the first visible window that contains
// the point. If all of that window is transparent there, the result is null; the windows beneath
// it are not asked.
HWND MouseWindowAtPoint(POINT point, LRESULT* hit) {
  auto desk = FindWindowObject(GetDesktopWindow());
  for (HWND t : desk->children) {
    auto w = FindWindowObject(t);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (PtInRect(&w->rect, point)) return DeepestMouseWindowAt(t, point, hit);
  }
  return nullptr;
}

// Goes by rectangles and styles alone and sends no WM_NCHITTEST, so a transparent label is
// returned here where MouseWindowAtPoint would pass through it.
HWND WindowAtPoint(POINT point) {
  auto desk = FindWindowObject(GetDesktopWindow());
  for (HWND t : desk->children) {
    auto w = FindWindowObject(t);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (PtInRect(&w->rect, point)) return DeepestChildAt(t, point, true);
  }
  return nullptr;
}

}  // namespace winapi::detail

