// List controls (`MListControl`, class 47): a control over a "SysListView32" list view made on
// first need (by any of its messages), with columns, rows and check boxes. Input to the list
// goes to the list view, whose notifications reach the owner of the window.
//
// Instance layout after the control's (control.h): 118 window (pointer-sized)
// 126 window style   130 extended list-view style (0: none)   134 child identifier   size 138
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kListControlStyleOffset = 126;
inline constexpr int32_t kListControlExStyleOffset = 130;
inline constexpr int32_t kListControlIdOffset = 134;
inline constexpr int32_t kListControlSize = 138;

void InstallListControlMethods();

}  // namespace ui::framework
