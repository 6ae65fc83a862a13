// Views (`MView`, class 31): the drawing and input objects of every window. A view is a
// rectangle (its frame) in its superview's coordinates with a coordinate system of its own
// (draw origin and draw scale), a list of subviews drawn over it, and its own copy of the
// window's canvas, set up lazily for drawing in the view's coordinates. All geometry is
// 16.16 with Y up; window coordinates have their origin at the bottom-left of the client area.
//
// Entry points for window code (each is also a message of the view):
//   NewView(cls, frame)           a detached view (`NewMView`); the creator holds one count
//   ViewAddSubview(view, sub)     links the subtree into the view's window
//   ViewSetDrawOrigin/Scale       scrolling and zooming; the canvas follows lazily
//   ViewFocus / ViewUnfocus       around drawing: the graphics state then paints on the
//                                 view's canvas in the view's own coordinates
//   ViewDisplay(view, null, 0)    draws the view and its subtree (`MViewDraw` of each)
//   ViewPointToView / FromView    conversions through 32.32 intermediates, clamped
//
// Instance layout after the responder's (framework_object.h), byte offsets:
//   6 frame (4 × fixed)   22 bounds (4 × fixed)   38 draw origin   46 draw scale
//   54 superview   58 subviews (MList)   62 window   66 canvas   70 cursor
//   74 flags (u32)   78 autosizing (u16)   80 priority   84 minimum width   88 maximum width
//   92 help text (pointer-sized, an owned UTF-16 string)                       size 100
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

inline constexpr int32_t kViewFrameOffset = 6;
inline constexpr int32_t kViewBoundsOffset = 22;
inline constexpr int32_t kViewOriginOffset = 38;
inline constexpr int32_t kViewScaleOffset = 46;
inline constexpr int32_t kViewSuperviewOffset = 54;
inline constexpr int32_t kViewSubviewsOffset = 58;
inline constexpr int32_t kViewWindowOffset = 62;
inline constexpr int32_t kViewCanvasOffset = 66;
inline constexpr int32_t kViewCursorOffset = 70;
inline constexpr int32_t kViewFlagsOffset = 74;
inline constexpr int32_t kViewAutosizingOffset = 78;
inline constexpr int32_t kViewPriorityOffset = 80;
inline constexpr int32_t kViewMinWidthOffset = 84;
inline constexpr int32_t kViewMaxWidthOffset = 88;
inline constexpr int32_t kViewHelpTextOffset = 92;
inline constexpr int32_t kViewSize = 100;

// View flags.
inline constexpr uint32_t kViewOpaque = 0x0001;
inline constexpr uint32_t kViewVisible = 0x0002;
inline constexpr uint32_t kViewAutosizeSubviews = 0x0004;
inline constexpr uint32_t kViewAutoInval = 0x0008;
inline constexpr uint32_t kViewShown = 0x4000;
inline constexpr uint32_t kViewCanvasStale = 0x8000;

// Autosizing bits.
inline constexpr uint16_t kSizeLeftMargin = 0x01, kSizeWidth = 0x02, kSizeRightMargin = 0x04;
inline constexpr uint16_t kSizeBottomMargin = 0x10, kSizeHeight = 0x20, kSizeTopMargin = 0x40;
inline constexpr uint16_t kSizeMoveSubviews = 0x80;

// Focus-stack failures and depth.
inline constexpr int16_t kErrFocusOverflow = -100;
inline constexpr int16_t kErrFocusUnderflow = -101;
inline constexpr int16_t kErrFocusMismatch = -102;
inline constexpr int kFocusStackDepth = 32;

// A list of more than this many rectangles reaches subviews as its first one.
inline constexpr int kMaxDisplayRects = 15;

ObjRef NewView(ClassId cls, const Rect* frame);

Rect ViewFrame(ObjRef view);
Rect ViewBounds(ObjRef view);
FixedPoint ViewDrawOrigin(ObjRef view);
FixedPoint ViewDrawScale(ObjRef view);
ObjRef ViewSuperview(ObjRef view);
ObjRef ViewSubviews(ObjRef view);
ObjRef ViewWindow(ObjRef view);
uint32_t ViewFlags(ObjRef view);
uint16_t ViewAutosizing(ObjRef view);
void SetViewAutosizing(ObjRef view, uint16_t bits);
// The view's canvas object, its parameters brought up to date (`_MViewGetCanvas`).
ObjRef ViewCanvas(ObjRef view);

void ViewAddSubview(ObjRef view, ObjRef subview);
void ViewAddSubviewBefore(ObjRef view, ObjRef subview, ObjRef sibling);
void ViewRemoveFromSuperview(ObjRef view);
void ViewLink(ObjRef view, ObjRef window, ObjRef superview);

void ViewSetFrame(ObjRef view, const Rect& frame);
void ViewMoveTo(ObjRef view, Fixed x, Fixed y);
void ViewSizeTo(ObjRef view, Fixed w, Fixed h);
void ViewSetDrawOrigin(ObjRef view, Fixed x, Fixed y);
void ViewSetDrawScale(ObjRef view, Fixed sx, Fixed sy);
void ViewSetVisible(ObjRef view, bool visible);
bool ViewIsVisible(ObjRef view);
void ViewInvalidate(ObjRef view, const Rect* rect);  // own coordinates; null: the bounds
void ViewSuperviewResized(ObjRef view, Fixed oldWidth, Fixed oldHeight);
void ViewUpdateCanvas(ObjRef view);

// Conversions; `other` null means window coordinates.
FixedPoint ViewPointToView(ObjRef view, ObjRef other, FixedPoint p);
FixedPoint ViewPointFromView(ObjRef view, ObjRef other, FixedPoint p);
Rect ViewRectToView(ObjRef view, ObjRef other, const Rect& r);
Rect ViewRectFromView(ObjRef view, ObjRef other, const Rect& r);
// Sizes scale only; false when a component does not fit 16.16 (the result is then the
// truncated middle bits).
bool ViewSizeToView(ObjRef view, ObjRef other, FixedPoint size, FixedPoint& out);
bool ViewSizeFromView(ObjRef view, ObjRef other, FixedPoint size, FixedPoint& out);

bool ViewGetVisibleRect(ObjRef view, Rect& out);
ObjRef ViewHitTest(ObjRef view, Fixed x, Fixed y);

// Pushes the view and saves the graphics state with the view's canvas current; true when it
// was already the top of the stack. Raises -100 when 32 views are focused.
bool ViewFocus(ObjRef view);
void ViewUnfocus(ObjRef view);
int ViewFocusDepth();
void ResetViewFocusStack();
void ViewDisplay(ObjRef view, const Rect* rects, int16_t count);
// Runs `body` between `MViewFocus` and `MViewUnfocus` of the view; a failure unfocuses and
// passes on.
void WithViewFocus(ObjRef view, const std::function<void()>& body);

// The cursor position converted into the view, then pulled toward the anchor:
// anchor + (mouse − anchor) · c / d per axis.
FixedPoint ViewMouseLocation(ObjRef view, Fixed anchorX, Fixed anchorY, Fixed c, Fixed d);

const std::u16string* ViewHelpText(ObjRef view);
void SetViewHelpText(ObjRef view, std::u16string text);

void InstallViewMethods();

}  // namespace ui::framework
