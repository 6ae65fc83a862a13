// Link value controls (`MLinkValue`, class 125): the toolbar item made of a clickable label
// (the link part) followed by a text (the value part), as "View By:" and the current choice.
// Clicking the label opens a menu, flips a toggle or reports a click; each change sets the
// value and performs the action. Given less width than its long label needs, the control
// shows its short label, and below that it takes no width at all.
//
// The window is a container of the class "MLinkValue" holding two "LinkControlClass" windows
// (link_control.h), made on first need (`MCtrlGetHandle`).
//
// Instance layout after the control's (control.h), byte offsets (strings are owned, UTF-8,
// pointer-sized slots):
//   118 menu name (or null)   126 long label   134 short label   142 value (i32)
//   146 flags (u32)                                                          size 150
// Container window slots: 0 the control (32 bits); then pointer-sized: 4 the link part,
// 12 the value part, 20 the background buffer DC, 28 its bitmap, 36 the bitmap it replaced.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kLinkValueMenuNameOffset = 118;
inline constexpr int32_t kLinkValueLongLabelOffset = 126;
inline constexpr int32_t kLinkValueShortLabelOffset = 134;
inline constexpr int32_t kLinkValueValueOffset = 142;
inline constexpr int32_t kLinkValueFlagsOffset = 146;
inline constexpr int32_t kLinkValueSize = 150;
inline constexpr int kLinkValueWindowExtra = 4 + 5 * int(sizeof(LONG_PTR));

// Flags.
inline constexpr uint32_t kLinkValueMenuRadio = 0x01;     // the value is the checked item's position
inline constexpr uint32_t kLinkValueArrowCursor = 0x02;
inline constexpr uint32_t kLinkValueNoUnderline = 0x04;
inline constexpr uint32_t kLinkValueSmallFont = 0x08;
inline constexpr uint32_t kLinkValueLimitWidth = 0x10;    // the link part fits the given width
inline constexpr uint32_t kLinkValueToggle = 0x20;
inline constexpr uint32_t kLinkValueAutosizeValue = 0x40;

// `NewMLinkValue`: labels empty, no window.
ObjRef NewLinkValue(ClassId cls, const Rect& frame, const char* menuName, int32_t value, uint32_t flags);

// The container and its parts (null before the window exists).
HWND LinkValueContainer(ObjRef control);
HWND LinkValueLinkPart(ObjRef control);
HWND LinkValueValuePart(ObjRef control);

// The functions callers use to fill the control; each needs the window (made with
// `MCtrlGetHandle`) and does nothing without it unless said otherwise.
void LinkValueMoveParts(ObjRef control, Fixed x, Fixed y);
// The resize also happens without a window.
void LinkValueSetSampleTexts(ObjRef control, const char* longLabel, const char* shortLabel);
void LinkValueSetImages(ObjRef control, const char* type, const char* normal, const char* hot, const char* pressed);
void LinkValueSetWidth(ObjRef control, Fixed width);
void LinkValueSetValueText(ObjRef control, const char* text);
// While a control is held, the functions that fill it leave its widths and its size alone and
// only note that they are due; the release works them out once, from the state the fills left,
// as the last fill would have. A control being filled with several texts and sizes in a row
// is measured and laid out once instead of after each. Freeing the control drops its hold; a
// control with kLinkValueLimitWidth is never held.
void LinkValueHoldSizing(ObjRef control);
void LinkValueReleaseSizing(ObjRef control);
// The UTF-8 text of the menu item at position n − 1; answers the byte count with the
// terminating zero, 0 when there is no such item.
int LinkValueMenuItemText(ObjRef control, int n, char* buffer, int size);
void LinkValueSetMaxChars(ObjRef control, Fixed n);
void LinkValueSetWidthChars(ObjRef control, Fixed n);
bool LinkValueTextFits(ObjRef control, Fixed n, Fixed* width);
bool LinkValueShrinkToChars(ObjRef control, Fixed n);
void LinkValueSetValueTip(ObjRef control, const char* text);
// Pixels the container needs for a label and a value text (null: the parts' own texts).
int LinkValueWidthFor(HWND container, const char16_t* label, const char16_t* valueText);
void LinkValueLayoutParts(HWND container);

// The window's screen rectangle in the other window's client coordinates.
void WindowRectIn(HWND window, HWND other, RECT* out);
void SetWindowTextUtf8(HWND window, const char* text);

LRESULT CALLBACK LinkValueProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void InstallLinkValueMethods();

}  // namespace ui::framework
