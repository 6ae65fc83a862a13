// Scroll bars (`MScrlBar`, class 48): a control over a "SCROLLBAR" window made on first need.
// A bar whose window is narrower than tall is vertical: its values run against the
// framework's Y-up coordinates, so every value and range crossing to the window is negated
// and every value read back is negated again.
//
// Instance layout after the control's (control.h): 118 window (pointer-sized)
// 126 thumb delta (16.16, never set)                                           size 130
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kScrollBarThumbDeltaOffset = 126;
inline constexpr int32_t kScrollBarSize = 130;

// The widths of the system's scroll bars as 16.16 values.
Fixed VScrollBarWidth();
Fixed HScrollBarHeight();

HWND ScrollBarWindow(ObjRef bar);

void InstallScrollBarMethods();

}  // namespace ui::framework
