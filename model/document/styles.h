// Drawing styles: how a character's outline is painted (fill rule or none, stroke, grey
// levels, line width, cap and join), through the graphics layer's routine table; and the
// bounding boxes of characters and fonts with their caches.
#pragma once

#include <cstdint>

#include "model/paths/path_bounds.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

// Bits of a style's `flags`.
inline constexpr int32_t kStyleFillMask = 3;  // 0 non-zero, 1 even-odd, 2 no fill
inline constexpr int32_t kStyleNoFill = 2;
inline constexpr int32_t kStyleStroke = 0x40;

ObjRef NewQlmStyle(ClassId cls, int32_t fill_mode, Fixed fill_gray, bool stroke, Fixed line_gray,
                   int32_t line_join, int32_t line_cap, Fixed stroke_width);
// Paints the graphics layer's current path as the style says.
void StyleApply(ObjRef style);
// Hands the path to the graphics layer's current path (moveto, lineto, curveto, closepath),
// its points mapped through `transform` first when one is given.
void PathToCallbacks(ObjRef path, const XformRecord* transform = nullptr);
// The bounds of the path laid into a saved copy of the graphics state, in user space (path
// building after a save starts from an empty path); empty when there is no current point.
// The state is restored however the measuring ends.
void PathDrawnBounds(ObjRef path, Rect& out);
void CharGetBBox(ObjRef character, Rect* out);
void CharInkBBox(ObjRef character, ObjRef style, Rect& out);
int32_t FontGetBBox(ObjRef font, Rect& out, int32_t* count);
int32_t FontCharRangeBBox(ObjRef font, int32_t first, int32_t end, Rect& rect);
bool CharIsPlainBlack(ObjRef character);
// Whether (x, y) lies in the painted fill or on the stroke of the path drawn in the style
// (turned upright first for a vertical character). Uses the graphics layer's default routines.
bool StylePathHitTest(ObjRef style, ObjRef path, Fixed x, Fixed y, bool vertical, ObjRef character);
// The bounds of the path as the graphics layer builds it (the style is not consulted).
void StylePathBBox(ObjRef style, ObjRef path, Rect& out);
bool PathIsPlainBlack(ObjRef path);

void InstallStyleMethods();
