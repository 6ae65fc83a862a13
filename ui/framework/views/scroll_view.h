// Scroll views (`ScrollView`, class 43) and clip views (`ClipView`, class 44): a scrolling area
// is a scroll view owning native scroll bars, holding one clip view, which holds the document
// view as its only subview. The clip view's draw origin is the scroll position and its draw
// scale the zoom; its origin is kept within the document (zoomable_view.cpp), and a document
// smaller than the clip view is centred with grey margins around it.
//
// Bar positions are whole document units: horizontal ones count from the left of the
// scrollable area, vertical ones from its top.
//
// Instance layout of a scroll view after the view's (view.h), byte offsets:
//   100 clip view (object, counted)   104 horizontal bar   112 vertical bar   120 size grip
//   (native handles, pointer-sized)   128 cell size (2 × fixed)   136 flags (u32)   size 140
// A clip view has no fields of its own (size 100).
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kScrollViewClipOffset = 100;
inline constexpr int32_t kScrollViewHBarOffset = 104;
inline constexpr int32_t kScrollViewVBarOffset = 112;
inline constexpr int32_t kScrollViewGripOffset = 120;
inline constexpr int32_t kScrollViewCellOffset = 128;
inline constexpr int32_t kScrollViewFlagsOffset = 136;
inline constexpr int32_t kScrollViewSize = 140;

inline constexpr uint32_t kScrollViewCellScrolling = 0x1;

// Control ids of the bars.
inline constexpr int kHorizontalBarId = 3243;
inline constexpr int kVerticalBarId = 3246;

// The arguments of `NewScrollView`; the rectangles may be null for the default placement.
// Bar rectangles are client pixels with y downward (as 16.16); the clip rectangle is in the
// scroll view's superview coordinates, as the frame is.
struct ScrollViewSpec {
  ClassId cls = 43;
  ClassId clipClass = 44;
  Rect frame{};
  const Rect* clipRect = nullptr;
  const Rect* hBarRect = nullptr;
  const Rect* vBarRect = nullptr;
  bool withHorizontalBar = true;
  bool withVerticalBar = true;
  ObjRef documentView = kNullObject;
  ObjRef window = kNullObject;
};
ObjRef NewScrollView(const ScrollViewSpec& spec);

ObjRef NewClipView(ClassId cls, const Rect& frame, ObjRef documentView);

ObjRef ScrollViewClipView(ObjRef scrollView);
HWND ScrollViewBar(ObjRef scrollView, bool vertical);
HWND ScrollViewGrip(ObjRef scrollView);
void ScrollViewSetupScrollBars(ObjRef scrollView);

// Per axis from its bar: range and position as 16.16, the step (the cell size with cell
// scrolling, else −1.0); all zero on an axis without a bar. Outputs may be null.
void ScrollViewGetLimits(ObjRef scrollView, FixedPoint* minimum, FixedPoint* position, FixedPoint* maximum,
                         FixedPoint* step);

void InstallScrollViewMethods();

}  // namespace ui::framework
