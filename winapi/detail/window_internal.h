// Internal calls shared by the window files of the layer.
#pragma once

#include <memory>

#include "winapi/detail/state.h"
#include "winapi/user.h"

namespace winapi::detail {

std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
// Registers the layer's own class of that name (system_classes.def) on first use; false for others.
bool RegisterSystemClass(LPCWSTR name);
#define SYSTEM_CLASS(name, registerClass) void registerClass();
#include "winapi/system_classes.def"
#undef SYSTEM_CLASS
// The MDI client's scroll bars follow the document windows: `UpdateMdiScrollBars` sets their
// ranges (hidden while everything fits or a child is maximised); `ScrollMdiClient` answers
// WM_HSCROLL/WM_VSCROLL by moving the children.
void UpdateMdiScrollBars(HWND client);
void ScrollMdiClient(HWND client, int bar, WORD code);
// "More Windows...": a modal list of the document windows over the frame; the one chosen
// becomes the active document window.
void SelectMdiWindow(HWND client, const std::vector<HWND>& windows, HWND active);
// Runs the window's menu bar from the keyboard or a click: `openIndex` opens that item's
// popup (-1: the first item selected, nothing open). The chosen command, or 0.
UINT TrackMenuBar(HWND hwnd, int openIndex, bool selectFirst);
// The bar item whose mnemonic is the key, or -1.
int MenuBarItemForKey(HWND hwnd, char16_t key);
int SlotsFor(int bytes);

// Calls the window's current procedure on this thread.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same for a caller that has just looked the window up.
LRESULT CallProcOf(const Window& w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window the handle names; null, with ERROR_INVALID_WINDOW_HANDLE as the last error,
// when it names none.
std::shared_ptr<Window> OwnWindow(HWND hwnd);
// The window for a call that fills `out`: as OwnWindow, and null with the same error when
// there is nothing to fill.
inline std::shared_ptr<Window> WindowToFill(HWND hwnd, const void* out) {
  if (out != nullptr) return OwnWindow(hwnd);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

// Position changes with their messages; `flags` as SetWindowPos.
BOOL SetWindowPosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Sends WM_SIZE (with the kind of the show state) and WM_MOVE with the window's client values.
void SendSizeAndMove(HWND hwnd);

// Where a maximised child lies in its parent: its client area fills the parent's, its frame
// just outside it.
RECT MaximisedChildRect(const Window& child);

// Sends WM_GETMINMAXINFO and returns the answer.
MINMAXINFO QueryMinMax(HWND hwnd);

// Whether `hwnd` is a child, grandchild ... of `parent`.
bool IsDescendant(HWND parent, HWND hwnd);
// WM_PARENTNOTIFY up the parent chain of a child: `event` WM_CREATE or WM_DESTROY (the
// child's id and handle travel with it), or a button-down message (with the point, in each
// parent's client coordinates).
void NotifyParents(HWND child, UINT event, POINT screen = POINT{});
// The deepest visible, enabled window at a screen point.
HWND WindowAtPoint(POINT point);
// The window a mouse event at the point goes to and its hit code, as WindowFromPoint finds it:
// windows answering HTTRANSPARENT pass the point to the window beneath them.
HWND MouseWindowAtPoint(POINT point, LRESULT* hit);
// An accelerator table object from entries.
HACCEL MakeAcceleratorTable(const ACCEL* entries, int count);

// What DefWindowProc draws for WM_NCPAINT: border, caption, menu bar.
void DrawNonClient(HWND hwnd);
// Over the caption (window coordinates): HTCAPTION, or HTSYSMENU, HTMINBUTTON, HTMAXBUTTON,
// HTCLOSE over its icon and buttons; HTNOWHERE elsewhere.
LRESULT CaptionHitTest(HWND hwnd, POINT at);

// Keeps the windows a top-level window owns above it in the z-order.
void RaiseOwnedAbove(HWND owner);

// Chooses and activates another top-level window after `leaving` was hidden or destroyed.
void ActivateOtherWindow(HWND leaving);

// The pixels behind a window: the top-level surface, and the client origin inside it.
cairo_surface_t* SurfaceOf(HWND hwnd, POINT* clientOrigin);
// The region of a window's client area that drawing may touch, in surface coordinates
// (clipped by ancestors, and by children and siblings where the styles ask for it).
cairo_region_t* VisibleRegion(HWND hwnd);
// The visible part of a window's non-client area in surface coordinates, and where the
// window's top-left corner lies in the surface.
cairo_region_t* FrameRegion(HWND hwnd, POINT* windowOrigin);

}  // namespace winapi::detail
