// String list views (`StringListView`, class 252): a one-column cell list of names, 14 units
// per row, with a selection flag per name; picked with the mouse (a double click confirms), the
// arrow keys, Tab, or by typing a first letter. OK ends the modal run with the chosen index,
// Cancel with −1 (`MAppStopModal`). The OK button is enabled exactly while a name is selected.
//
// Process views (`ProcView`, class 253): a zoomable view whose drawing is a procedure set with
// `ViewSetProcs`; the string list window frames its list with one.
//
// Instance layout after the list view's (list_view.h), byte offsets:
//   182 strings (MList of MString, counted)   186 selection flags (USArray, counted)
//   190 OK button (not counted)   194 count (i16)   196 selected count (i16)
//   198 current index (i16)   200 option (u8)   202 cancelled (u8)              size 204
// A process view: 100 drawing procedure (pointer-sized)                       size 108
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

inline constexpr int32_t kStringListStringsOffset = 182;
inline constexpr int32_t kStringListFlagsOffset = 186;
inline constexpr int32_t kStringListOkOffset = 190;
inline constexpr int32_t kStringListCountOffset = 194;
inline constexpr int32_t kStringListSelectedOffset = 196;
inline constexpr int32_t kStringListCurrentOffset = 198;
inline constexpr int32_t kStringListOptionOffset = 200;
inline constexpr int32_t kStringListCancelledOffset = 202;
inline constexpr int32_t kStringListViewSize = 204;
inline constexpr int16_t kStringListRowHeight = 14;

inline constexpr int32_t kProcViewProcOffset = 100;
inline constexpr int32_t kProcViewSize = 108;

ObjRef NewStringListView(ClassId cls, const Rect& frame, ObjRef strings, ObjRef okButton, uint8_t option);
int16_t StringListCurrentIndex(ObjRef view);
int16_t StringListSelectedCount(ObjRef view);
bool StringListCancelled(ObjRef view);

// A process view's drawing procedure, called with the view focused and the two arguments its
// MViewDraw received (the areas to draw, or none, and the count or flags).
using ViewDrawProc = void (*)(ObjRef view, const Rect* area, int16_t flags);
void ViewSetProcs(ObjRef view, ViewDrawProc draw);

void InstallStringListViewMethods();

}  // namespace ui::framework
