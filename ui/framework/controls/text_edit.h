// Text edit objects (`MTxtEdit`, class 190): one single-line "EDIT" control for a view. The
// object creates the control in the window of its owner view, converts between the program's
// 8-bit texts (UTF-8 C strings or length-prefixed strings) and the control's UTF-16, lets
// number fields take a sign and a decimal point, passes keys on to the owner's window, keeps
// the focus away from the MDI client, and re-creates the control when its alignment changes.
//
// Rectangles and points given to it are in the current graphics coordinates: the owner view
// sends to it inside its drawing focus, so they are mapped to pixels through the view's canvas.
//
// Instance layout after the class word: 2 control (pointer-sized)   10 flags (u32)
//   14 tool tip (pointer-sized)   22 maximum length (u16)                       size 24
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kTextEditControlOffset = 2;
inline constexpr int32_t kTextEditFlagsOffset = 10;
inline constexpr int32_t kTextEditToolTipOffset = 14;
inline constexpr int32_t kTextEditMaxLengthOffset = 22;
inline constexpr int32_t kTextEditSize = 24;

// Flags with an effect; the others are stored and returned unchanged.
inline constexpr uint32_t kTextEditNumbers = 0x004;
inline constexpr uint32_t kTextEditSunken = 0x020;
inline constexpr uint32_t kTextEditCentred = 0x040;
inline constexpr uint32_t kTextEditLeft = 0x080;
inline constexpr uint32_t kTextEditRight = 0x100;
inline constexpr uint32_t kTextEditActive = 0x200;
inline constexpr uint32_t kTextEditGuiFont = 0x800;
inline constexpr uint32_t kTextEditAlignments = kTextEditCentred | kTextEditLeft | kTextEditRight;

inline constexpr int16_t kErrNoEditControl = -108;
// Size of the C-string buffer of `MTEGetText`, terminator included.
inline constexpr int kTextEditBufferSize = 260;

// `NewMTE`: `rect` (current graphics coordinates) is transformed to pixels in place.
ObjRef NewTextEdit(ClassId cls, Rect& rect, uint32_t flags, uint16_t maxLength, ObjRef owner);

HWND TextEditControl(ObjRef edit);
uint32_t TextEditFlags(ObjRef edit);

void InstallTextEditMethods();

}  // namespace ui::framework
