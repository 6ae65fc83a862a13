// What every standard control does the same way: tell its parent through WM_COMMAND, ask the
// parent for its colours (WM_CTLCOLOR*), keep the font WM_SETFONT gives it.
#pragma once

#include "winapi/controls/notify.h"
#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace winapi::detail {

// Sends WM_COMMAND(MAKEWPARAM(control id, code), control) to the control's parent.
void NotifyParent(HWND control, WORD code);

// Sends WM_NOTIFY(control id, header) to the control's parent, filling the header's sender,
// id and `code` first, and answers what the parent answered (0 without a parent). `header` is
// the first member of the notification's structure.
LRESULT NotifyParentWith(HWND control, UINT code, NMHDR* header);

// Sends `ctlColorMessage` (WM_CTLCOLORBTN, …EDIT, …STATIC, …) to the parent with `dc`, which the
// parent may set text and background colours on, and returns the brush to fill with. A parent
// that answers 0 gets the default colours.
HBRUSH PrepareControlColors(HWND control, HDC dc, UINT ctlColorMessage);

// The font set by WM_SETFONT, or the default GUI font. `SetControlFont` stores it (null restores
// the default) and repaints when `redraw` is set; the control answers WM_SETFONT/WM_GETFONT
// with these.
HFONT ControlFont(HWND control);
void SetControlFont(HWND control, HFONT font, BOOL redraw);

// The height of the control's font's lines (tmHeight), at least 1.
int ControlFontHeight(HWND control);

// Registers a standard control class: double clicks, the parent's device context, one
// pointer-sized window slot for the control's state, the arrow cursor.
void RegisterControlClass(LPCWSTR name, WNDPROC proc);

}  // namespace winapi::detail
