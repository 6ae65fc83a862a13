// String list windows (`StringListWindow`, class 254): the modal chooser around a string list
// view (string_list_view.h): a framed, scrolling list of names, 215 units wide and at least 17
// rows of 14 tall, with OK and Cancel buttons sending `OKAction` and `CancelAction` to the
// list view. Titles and button texts are strings of "STR" list 212. The caller runs the modal
// loop and reads the index it ends with (and `GetFlagList` for several names).
//
// Instance layout after the window's (windows/window.h): 42 list view (counted)    size 46
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace ui::framework {

inline constexpr int32_t kStringListWindowListOffset = 42;
inline constexpr int32_t kStringListWindowSize = 46;
inline constexpr int kStringListStrings = 212;
inline constexpr int16_t kStringListMinimumRows = 17;

ObjRef NewStringListWindow(ClassId cls, ClassId listViewClass, ObjRef strings, int titleNumber, uint8_t option);
ObjRef StringListWindowList(ObjRef window);

void InstallStringListWindowMethods();

}  // namespace ui::framework
