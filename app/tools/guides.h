// A character's guides (class Guidelines): horizontal and vertical lines kept as one array of
// 16.16 positions, the horizontal guides' y values first, then the vertical guides' x values.
// Index 255 stands for the baseline and 254 for the vertical line through the origin; both
// can be picked and dragged, and dragging them creates a guide.
//
// The functions are the Guidelines messages; InstallGuidelinesMethods attaches them.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

inline constexpr uint16_t kGuideVerticalOrigin = 254;
inline constexpr uint16_t kGuideBaseline = 255;
// Guides are drawn from -1000 to +1000 along the other axis.
inline constexpr Fixed kGuideReach = 1000 << 16;

ObjRef NewGuidelines();
void GLAdd(ObjRef guides, Fixed position, bool horizontal);
void GLDelete(ObjRef guides, int32_t index);
// Strokes every guide with the current colour and line width; out is the area covered.
void GLDraw(ObjRef guides, Rect& out);
FixedPoint GLIndex(ObjRef guides, int32_t index);
// The first guide whose line crosses the rectangle (top ≤ y ≤ bottom for a horizontal one,
// left ≤ x ≤ right for a vertical one); else 255 or 254 for the origin lines; else none.
std::optional<uint16_t> GLPick(ObjRef guides, const Rect& r);
void GLShowTransformed(ObjRef guides, int32_t index, const XformRecord& transform, Rect& out);
// The nearest guide strictly closer than the tolerance on each axis replaces that
// coordinate of `out`; true when either did.
bool GLSnap(ObjRef guides, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out);
void GLTransform(ObjRef guides, int32_t index, const XformRecord& transform);
uint16_t GLHCount(ObjRef guides);
uint16_t GLVCount(ObjRef guides);
Fixed GLPosition(ObjRef guides, int32_t index);
// Maps every guide through the transform.
void GuidelinesTransform(ObjRef guides, const XformRecord& transform);

// The position of guide `index` moved by the transform; `line` receives its line.
Fixed GuidePosition(ObjRef guides, int32_t index, const XformRecord& transform, Rect* line);

void InstallGuidelinesMethods();
