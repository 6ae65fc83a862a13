// Zoomable views (`ZeruView`, class 42): views that can be zoomed and scrolled. A document
// view normally sits inside a clip view (scroll_view.h); zoom and scroll requests sent to such
// a document view act on the clip view, whose draw origin is the scroll position and whose
// draw scale is the zoom.
//
// Scroll amounts are in screen orientation: a positive dx shows what lies further right
// (content moves left), a positive dy what lies further down (content moves up).
//
// Document views learn about changes of their superview's coordinates through
// `AVCoordsChanged` (origin, scale or size, exactly one pointer set) and may redraw themselves
// after a scroll by answering true to `AVScrollUpdate`; both are sent only to subviews that
// answer them. A zoomable view has no fields of its own (size 100, as `MView`).
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace ui::framework {

inline constexpr Fixed kMinimumZoom = kFixedOne / 2;
inline constexpr Fixed kZoomStep = 2 * kFixedOne;

// Each of these sends the message, so that subclasses' overrides apply.
void ZeruViewZoom(ObjRef view, Fixed scale, Fixed centreX, Fixed centreY);
void ZeruViewScroll(ObjRef view, Fixed dx, Fixed dy);
void ZeruViewLimitingScroll(ObjRef view, Fixed dx, Fixed dy);
void ZeruViewAutoscroll(ObjRef view, Fixed x, Fixed y, Fixed marginX, Fixed marginY);
// Any output may be null. Minimum (0.5, 0.5), maximum 16 font units in internal units, step
// 2.0, current the total scale of the view's canvas.
void ZeruViewGetScale(ObjRef view, FixedPoint* minimum, FixedPoint* current, FixedPoint* maximum, Fixed* step);

// Clamps the proposed scale into the view's [minimum, maximum] (x components); true when the
// clamped scale differs from the current x scale.
bool ClampViewScale(ObjRef view, Fixed& scale);

// The view whose origin and scale a zoom or scroll of `view` changes: its clip view when it
// sits in one, else the view itself.
ObjRef ZoomTarget(ObjRef view);

void InstallZeruViewMethods();

}  // namespace ui::framework
