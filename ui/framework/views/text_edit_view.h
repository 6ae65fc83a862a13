// Text edit views (`TextEditView`, class 191): a view carrying one editable line of text. The
// view keeps the edit settings (bounds, flags, maximum length) and makes its text edit object
// (controls/text_edit.h) the first time it becomes key; from then on each text operation goes
// to that object inside the view's drawing focus, so that rectangles and points are mapped
// through the view's coordinates. It records whether the user changed the text since it was
// last set.
//
// Instance layout after the zoomable view's (view.h), byte offsets:
//   100 edit object (counted, or null)   104 edit bounds (4 × fixed)   120 flags (u32)
//   124 maximum length (u16)   126 changed (u8)                               size 128
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

inline constexpr int32_t kTextViewEditOffset = 100;
inline constexpr int32_t kTextViewBoundsOffset = 104;
inline constexpr int32_t kTextViewFlagsOffset = 120;
inline constexpr int32_t kTextViewMaxLengthOffset = 124;
inline constexpr int32_t kTextViewChangedOffset = 126;
inline constexpr int32_t kTextViewSize = 128;
inline constexpr uint16_t kTextViewDefaultMaxLength = 100;

// `NewTextEditView`: the view's frame, the edit bounds in its coordinates, the edit flags.
ObjRef NewTextEditView(ClassId cls, const Rect* frame, const Rect& editBounds, uint32_t flags);
ObjRef TextEditViewEdit(ObjRef view);

void InstallTextEditViewMethods();

}  // namespace ui::framework
