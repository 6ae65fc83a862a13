// Search fields (`MSearchField`, class 124): a search box for a toolbar. Its window is a
// container of the class "MSearchField" holding the search edit (search_edit.h); the window
// and the edit are made the first time a message needs them, normally when the toolbar lays
// the control out. The control performs its action at every change of the text and at every
// choice of a search mode; its owner reads the text with `SearchFieldGetText` and the mode
// with `MCtrlGetValue` (the mode in the high 16 bits).
//
// Instance layout after the control's (control.h), byte offsets:
//   118 template (i32, −1 none: a dialog resource whose item 1 places the edit)
//   122 reserved (u32)   126 initial mode (i16)   128 first text (260 bytes, 8-bit)
//   388 second text (260 bytes, 8-bit)                                         size 648
// Container window slots: 0 the control (32 bits), 4 the edit (pointer-sized).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kSearchFieldTemplateOffset = 118;
inline constexpr int32_t kSearchFieldReservedOffset = 122;
inline constexpr int32_t kSearchFieldModeOffset = 126;
inline constexpr int32_t kSearchFieldFirstTextOffset = 128;
inline constexpr int32_t kSearchFieldSecondTextOffset = 388;
inline constexpr int32_t kSearchFieldTextSize = 260;
inline constexpr int32_t kSearchFieldSize = 648;

// `NewMSearchField`: texts of at most 259 bytes are kept (null or empty: empty).
ObjRef NewSearchField(ClassId cls, const Rect& frame, int16_t templateId, uint32_t reserved, int16_t initialMode,
                      const char* firstText, const char* secondText);

// `MSearchFieldGetText`: the edit's text as UTF-8 with a terminating zero. Answers 1, or 0 when
// the control has no window yet (the buffer untouched) or the text does not fit the buffer.
intptr_t SearchFieldGetText(ObjRef control, char* buffer, uint16_t size);
// The edit's text := the UTF-8 text, without performing the action.
void SearchFieldSetText(ObjRef control, std::string_view text);

// The container and its edit (null before the window exists).
HWND SearchFieldContainer(ObjRef control);
HWND SearchFieldEdit(ObjRef control);

LRESULT CALLBACK SearchFieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void InstallSearchFieldMethods();

}  // namespace ui::framework
