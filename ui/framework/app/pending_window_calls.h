// Window-layer calls the application layer makes before the window layer offers them (MDI
// and menus). Each is listed in docs/pending-services.md with what it does until then.
#pragma once

#include "winapi/win_types.h"

namespace ui::framework {

// TranslateMDISysAccel: with no MDI layer there is no MDI child whose system keys it could
// take, so it takes nothing.
BOOL TranslateMdiSystemKeys(HWND client, MSG* msg);
// DefFrameProcW: with no MDI layer there is no window list to choose from, so the default
// window procedure answers.
LRESULT FrameDefaultProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
// WM_MDIGETACTIVE: with no MDI layer there is no MDI child, so there is no active one.
HWND ActiveMdiChild(HWND client);
// The tool-tip control of a window ("tooltips_class32" with its delays set and activated):
// none until the window layer offers the control.
HWND MakeWindowToolTip(HWND owner);
// WM_MDIDESTROY: without an MDI client the window is destroyed directly.
void DestroyMdiChild(HWND client, HWND child);
// WM_MDIMAXIMIZE: without an MDI client the window is maximised directly.
void MaximizeMdiChild(HWND client, HWND child);
// DefMDIChildProcW: without an MDI client the default window procedure answers.
LRESULT MdiChildDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// GetScrollPos of a scroll-bar control: raises the pending-service failure until the
// window layer offers scroll-bar controls.
int ScrollBarControlPosition(HWND bar);
// SetClipboardViewer / ChangeClipboardChain: the window layer keeps no clipboard-viewer chain
// yet, so joining finds no next viewer and leaving does nothing.
HWND JoinClipboardViewers(HWND viewer);
void LeaveClipboardViewers(HWND viewer, HWND next);
// Whether a picture or bitmap format is on the clipboard (IsClipboardFormatAvailable for the
// metafile and bitmap formats): none until the window layer offers clipboard formats.
bool ClipboardHoldsPicture();
// DragAcceptFiles: the window layer offers no file drops yet; nothing happens.
void AcceptDroppedFiles(HWND window);
// GetMenu and GetMenuItemCount of the frame's menu bar: no bar until menus exist.
HMENU FrameMenuBar(HWND frame);
int MenuItemCount(HMENU menu);
// The MDI client of the frame ("MDICLIENT" with the window menu and the first child
// identifier): none until the window layer offers MDI.
HWND CreateMdiClient(HWND frame, HMENU windowMenu, UINT firstChildId);
// GetMenuItemID: raises the pending-service failure until menus exist.
UINT MenuItemIdAt(HMENU menu, int position);

}  // namespace ui::framework
