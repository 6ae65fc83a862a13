// Window-layer calls of the application layer, in one place: those the window layer offers go
// straight to it; the others are listed in docs/pending-services.md with what they do until
// the window layer offers them.
#pragma once

#include "winapi/win_types.h"

namespace ui::framework {

// TranslateMDISysAccel and DefFrameProcW (the window layer's MDI); without an MDI client they
// take no key and answer as the default window procedure.
BOOL TranslateMdiSystemKeys(HWND client, MSG* msg);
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
// GetMenu and GetMenuItemCount of the frame's menu bar.
HMENU FrameMenuBar(HWND frame);
int MenuItemCount(HMENU menu);
// The MDI client of the frame ("MDICLIENT" with the window menu and the first child
// identifier): none until the window layer offers MDI.
HWND CreateMdiClient(HWND frame, HMENU windowMenu, UINT firstChildId);
// GetMenuItemID.
UINT MenuItemIdAt(HMENU menu, int position);

}  // namespace ui::framework
