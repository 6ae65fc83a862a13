// Popup controls (`MPopup`, class 123): a title on the face colour with an owner-drawn
// drop-down list to its right holding the texts of "STR" list 115 (separators included in the
// count). Choosing an entry performs the control's action; the value is the chosen entry's
// position counted from 1, in the high 16 bits. Unlike the other controls, the bounds are
// pixels of the parent window, used without a device mapping. The window ("MPopup") and its
// combo box are made when a message first needs them.
//
// Instance layout after the control's (control.h), byte offsets:
//   118 identifier (i32)   122 title offset (2 × fixed)   130 entry (i16)   132 value (u32)
//   136 flags (u16)   138 title (260 bytes, 8-bit, zero-terminated)               size 398
// Window slots: 0 the control (32 bits), 4 the combo box, 12 the procedure that passes
// messages on to the parent window (both pointer-sized).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kPopupIdentifierOffset = 118;
inline constexpr int32_t kPopupTitleOffsetOffset = 122;
inline constexpr int32_t kPopupEntryOffset = 130;
inline constexpr int32_t kPopupValueOffset = 132;
inline constexpr int32_t kPopupFlagsOffset = 136;
inline constexpr int32_t kPopupTitleOffset = 138;
inline constexpr int32_t kPopupTitleSize = 260;
inline constexpr int32_t kPopupSize = 398;
inline constexpr int kPopupStrings = 115;
inline constexpr int kPopupWindowExtra = 4 + 2 * int(sizeof(LONG_PTR));

// `NewMPopup` (identifier 0) and `NewMPopupFromRes` (value and flags 0).
ObjRef NewPopup(ClassId cls, const Rect& frame, FixedPoint titleOffset, const char* title, uint32_t value,
                uint16_t flags, int16_t entry);
ObjRef NewPopupFromRes(ClassId cls, const Rect& frame, FixedPoint titleOffset, int32_t identifier, int16_t entry,
                       const char* title);

// `MPopupGetWindow`: the window, made with its combo box when it does not exist yet, and shown
// or hidden as the view is; null when the control is in no window.
HWND PopupGetWindow(ObjRef control);
HWND PopupCombo(ObjRef control);  // null before the window exists or without a combo box
// `PopupTitleRect`: the bounds, with the title offset added to their first corner when asked.
RECT PopupTitleRect(ObjRef control, bool withOffset);

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void InstallPopupMethods();

}  // namespace ui::framework
