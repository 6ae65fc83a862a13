// The paint cycle: update regions, WM_NCPAINT, WM_PAINT and WM_ERASEBKGND, and the device
// contexts of windows. Every top-level window owns one pixel buffer for the whole window, frame
// and menu bar included; its child windows draw into the same buffer, clipped to what of them
// is visible.
#include <algorithm>
#include <functional>
#include <span>

#include "winapi/backend/backend.h"
#include "winapi/caret.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/rect.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

cairo_rectangle_int_t ToCairo(const RECT& r) {
  return cairo_rectangle_int_t{r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top)};
}

void SubtractRect(cairo_region_t* region, const RECT& r) {
  const cairo_rectangle_int_t c = ToCairo(r);
  cairo_region_subtract_rectangle(region, &c);
}

// The client origin of a window inside its top-level window's pixels.
POINT OriginInTop(const Window& w) {
  POINT p{0, 0};
  std::lock_guard lock(GetState().mutex);
  const Window* cur = PeekWindowLocked(w.handle);
  while (cur && !IsTopLevel(*cur)) {
    p.x += cur->rect.left + cur->frame.left;
    p.y += cur->rect.top + cur->frame.top;
    cur = PeekWindowLocked(cur->parent);
  }
  if (cur) {
    p.x += cur->frame.left;
    p.y += cur->frame.top;
  }
  return p;
}

// Narrows a region (surface coordinates) of a window to what its ancestors show: each
// ancestor's client area bounds it, and siblings above a window with WS_CLIPSIBLINGS hide it.
void ClipToAncestors(cairo_region_t* region, std::shared_ptr<Window> cur) {
  while (cur && !IsTopLevel(*cur)) {
    auto parent = FindWindowObject(cur->parent);
    if (!parent) break;
    const POINT po = OriginInTop(*parent);
    if (cur->style & WS_CLIPSIBLINGS) {
      for (HWND sib : parent->children) {
        if (sib == cur->handle) break;
        auto sw = FindWindowObject(sib);
        if (!sw || !(sw->style & WS_VISIBLE)) continue;
        RECT r = sw->rect;
        ShiftRect(r, po.x, po.y);
        SubtractRect(region, r);
      }
    }
    RECT pc = ClientRectOf(*parent);
    ShiftRect(pc, po.x, po.y);
    const cairo_rectangle_int_t pr = ToCairo(pc);
    cairo_region_intersect_rectangle(region, &pr);
    cur = parent;
  }
}

void PresentTop(HWND hwnd) {
  const HWND top = TopLevelOf(hwnd);
  if (top != nullptr) winapi::backend::Current().Present(top);
}

// Whether a paint walk goes down into the window: not into one hidden by its own style, since
// nothing under it can hear a paint or erase message.
bool ShownItself(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  return w && (w->style & WS_VISIBLE) != 0;
}

void UpdateTree(HWND hwnd, bool children) {
  PaintFrameNow(hwnd);
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  if (w->update != nullptr && !cairo_region_is_empty(w->update) && IsVisibleChain(hwnd)) {
    Send(hwnd, WM_PAINT, 0, 0);
  }
  if (!children) return;
  w = FindWindowObject(hwnd);
  if (!w) return;
  const auto kids = w->children;
  for (HWND c : kids) {
    if (ShownItself(c)) UpdateTree(c, true);
  }
}

// RDW_FRAME: the frames of a window and, as asked, of its children wait for WM_NCPAINT.
void MarkFrames(HWND hwnd, int children) {
  InvalidateFrame(hwnd);
  auto w = FindWindowObject(hwnd);
  if (!w || children == 0 || (children == 1 && (w->style & WS_CLIPCHILDREN))) return;
  const auto kids = w->children;
  for (HWND k : kids) MarkFrames(k, children);
}

// Erases the window now if it waits for it; true when WM_ERASEBKGND was sent (after which the
// window may have changed or gone).
bool EraseNow(HWND hwnd, Window& w) {
  if (!w.eraseNeeded || w.update == nullptr || !IsVisibleChain(hwnd)) return false;
  w.eraseNeeded = false;
  HDC hdc = MakeWindowDC(hwnd, w.update);
  Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  FreeDC(hdc);
  return true;
}

// Whether a walk that paints or erases at once can reach anything under the window: not
// under a window off the screen (it or an ancestor hidden), where such a walk sends nothing.
// The desktop is never shown itself but its top-level windows are.
bool MayDrawUnder(HWND hwnd) { return hwnd == GetState().desktop || IsVisibleChain(hwnd); }

void EraseTree(HWND hwnd, bool children) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  const bool sent = EraseNow(hwnd, *w);
  if (!children) return;
  // A window that heard nothing is as it was: the object found is still the one to walk.
  if (sent) w = FindWindowObject(hwnd);
  if (!w) return;
  const auto kids = w->children;
  for (HWND c : kids) {
    if (ShownItself(c)) EraseTree(c, true);
  }
}

}  // namespace

namespace winapi::detail {

cairo_surface_t* SurfaceOf(HWND hwnd, POINT* clientOrigin) {
  auto w = FindWindowObject(hwnd);
  if (!w || hwnd == GetState().desktop) return nullptr;
  auto top = FindWindowObject(TopLevelOf(hwnd));
  if (!top) return nullptr;
  if (clientOrigin != nullptr) *clientOrigin = OriginInTop(*w);
  // A top-level window gets its pixels when something first draws into them or reads them:
  // many (tooltips above all) are made and never shown.
  if (top->surface == nullptr && IsTopLevel(*top)) MakeSurface(*top);
  return top->surface;
}

cairo_region_t* VisibleRegion(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  cairo_region_t* region = cairo_region_create();
  if (!w) return region;
  const POINT o = OriginInTop(*w);
  RECT client = ClientRectOf(*w);
  ShiftRect(client, o.x, o.y);
  const cairo_rectangle_int_t c = ToCairo(client);
  cairo_region_union_rectangle(region, &c);
  if (w->style & WS_CLIPCHILDREN) {
    for (HWND k : w->children) {
      auto kw = FindWindowObject(k);
      if (!kw || !(kw->style & WS_VISIBLE)) continue;
      RECT r = kw->rect;
      ShiftRect(r, o.x, o.y);
      SubtractRect(region, r);
    }
  }
  ClipToAncestors(region, w);
  return region;
}

cairo_region_t* FrameRegion(HWND hwnd, POINT* windowOrigin) {
  auto w = FindWindowObject(hwnd);
  cairo_region_t* region = cairo_region_create();
  if (!w) return region;
  const POINT o = OriginInTop(*w);
  const POINT origin{o.x - w->frame.left, o.y - w->frame.top};
  if (windowOrigin != nullptr) *windowOrigin = origin;
  RECT whole{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  ShiftRect(whole, origin.x, origin.y);
  const cairo_rectangle_int_t c = ToCairo(whole);
  cairo_region_union_rectangle(region, &c);
  RECT client = ClientRectOf(*w);
  ShiftRect(client, o.x, o.y);
  SubtractRect(region, client);
  ClipToAncestors(region, w);
  return region;
}

void InvalidateFrame(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w || hwnd == GetState().desktop) return;
  const RECT& f = w->frame;
  if (f.left != 0 || f.top != 0 || f.right != 0 || f.bottom != 0) w->frameDirty = true;
}

void PaintFrameNow(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w || !w->frameDirty || !IsVisibleChain(hwnd)) return;
  w->frameDirty = false;
  Send(hwnd, WM_NCPAINT, 1, 0);
}

// The window's pixels at its present size: white, with what the old pixels held kept at the
// top left.
void MakeSurface(Window& w) {
  const int width = std::max<LONG>(1, w.rect.right - w.rect.left);
  const int height = std::max<LONG>(1, w.rect.bottom - w.rect.top);
  cairo_surface_t* old = w.surface;
  if (old != nullptr && cairo_image_surface_get_width(old) == width && cairo_image_surface_get_height(old) == height) {
    return;
  }
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(fresh);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (old != nullptr) {
    cairo_set_source_surface(cr, old, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(old);
  }
  cairo_destroy(cr);
  w.surface = fresh;
}

void ResizeSurface(Window& w) {
  // Pixels not made yet are made at their first use, at the size the window has then.
  if (w.surface != nullptr) MakeSurface(w);
}

void InvalidateClientRegion(HWND hwnd, const RECT* rect, bool erase, int children) {
  auto w = FindWindowObject(hwnd);
  if (!w) return;
  const RECT client = ClientRectOf(*w);
  RECT area = client;
  if (rect != nullptr) IntersectRect(&area, rect, &client);
  if (!RectEmpty(area)) {
    if (w->update == nullptr) w->update = cairo_region_create();
    const cairo_rectangle_int_t c = ToCairo(area);
    cairo_region_union_rectangle(w->update, &c);
    if (erase) w->eraseNeeded = true;
  }
  if (children == 0 || (children == 1 && (w->style & WS_CLIPCHILDREN))) return;
  const auto kids = w->children;
  for (HWND k : kids) {
    auto kw = FindWindowObject(k);
    if (!kw) continue;
    RECT inChild;
    if (!IntersectRect(&inChild, &area, &kw->rect)) continue;
    // Whatever of the child's frame lies in the area is drawn again too.
    InvalidateFrame(k);
    ShiftRect(inChild, -(kw->rect.left + kw->frame.left), -(kw->rect.top + kw->frame.top));
    InvalidateClientRegion(k, &inChild, erase, children);
  }
}

}  // namespace winapi::detail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == nullptr) {
    auto desk = FindWindowObject(GetDesktopWindow());
    const auto tops = desk->children;
    for (HWND t : tops) InvalidateClientRegion(t, nullptr, true, 1);
    return TRUE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  InvalidateClientRegion(hwnd, rect, erase != FALSE, 1);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = FindWindowObject(hwnd);
  if (!w) return FALSE;
  if (w->update == nullptr) return TRUE;
  if (rect == nullptr) {
    cairo_region_destroy(w->update);
    w->update = nullptr;
    w->eraseNeeded = false;
  } else {
    SubtractRect(w->update, *rect);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  auto w = WindowToFill(hwnd, paint);
  if (!w) return nullptr;
  PaintFrameNow(hwnd);
  w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  HideCaretForPaint(hwnd);
  cairo_region_t* update = w->update != nullptr ? w->update : cairo_region_create();
  w->update = nullptr;
  const bool erase = w->eraseNeeded;
  w->eraseNeeded = false;
  *paint = PAINTSTRUCT{};
  cairo_rectangle_int_t e;
  cairo_region_get_extents(update, &e);
  paint->rcPaint = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  HDC hdc = MakeWindowDC(hwnd, update);
  cairo_region_destroy(update);
  paint->hdc = hdc;
  paint->fErase = FALSE;
  if (erase) paint->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  FreeDC(paint->hdc);
  ShowCaretAfterPaint(hwnd);
  PresentTop(hwnd);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  if (MayDrawUnder(hwnd)) UpdateTree(hwnd, true);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags) {
  // One window, or every top-level window (the list copied: redrawing may change it).
  std::vector<HWND> tops;
  if (hwnd == nullptr) {
    auto desk = FindWindowObject(GetDesktopWindow());
    tops = desk->children;
  } else if (!IsWindow(hwnd)) {
    return FALSE;
  }
  const std::span<const HWND> targets = hwnd == nullptr ? std::span<const HWND>(tops) : std::span<const HWND>(&hwnd, 1);
  const int children = (flags & RDW_ALLCHILDREN) ? 2 : (flags & RDW_NOCHILDREN) ? 0 : 1;
  for (HWND t : targets) {
    if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME)) MarkFrames(t, children);
    if (flags & RDW_INVALIDATE) InvalidateClientRegion(t, rect, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_VALIDATE) {
      ValidateRect(t, rect);
      if (flags & RDW_NOERASE) {
        if (auto w = FindWindowObject(t)) w->eraseNeeded = false;
      }
    }
    if (!(flags & (RDW_UPDATENOW | RDW_ERASENOW)) || !MayDrawUnder(t)) continue;
    if (flags & RDW_UPDATENOW) UpdateTree(t, children != 0);
    else EraseTree(t, children != 0);
  }
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd == nullptr || hwnd == GetDesktopWindow()) {
    // The screen itself is not drawn on: a context that draws nowhere.
    auto dc = NewDeviceContext();
    dc->hwnd = GetDesktopWindow();
    return MakeHandle<HDC>(AddObject(Kind::DeviceContext, dc));
  }
  auto w = OwnWindow(hwnd);
  if (!w) return nullptr;
  if (w->cls->style & CS_OWNDC) {
    if (auto own = FindObject<DeviceContext>(w->ownDC, Kind::DeviceContext)) {
      AimWindowDC(*own, hwnd, nullptr);
      return w->ownDC;
    }
    w->ownDC = MakeWindowDC(hwnd, nullptr);
    if (auto own = FindObject<DeviceContext>(w->ownDC, Kind::DeviceContext)) own->ownDC = true;
    return w->ownDC;
  }
  return MakeWindowDC(hwnd, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  auto dc = FindObject<DeviceContext>(hdc, Kind::DeviceContext);
  if (!dc) return 0;
  if (dc->hwnd != nullptr && dc->hwnd != GetState().desktop) PresentTop(dc->hwnd);
  if (!dc->ownDC) FreeDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  auto dc = FindObject<DeviceContext>(hdc, Kind::DeviceContext);
  return dc ? dc->hwnd : nullptr;
}
