// Rectangles, ovals and rounded rectangles (axis-aligned rectangles go straight to the
// canvas), invalidation and clipping by shapes, point tests against the current path,
// bounds as painting would cover them, and text at the current point.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "postscript/graphics/path_painting.h"

namespace graphics {

// Control-point factor of a quarter circle (about 0.55229) in 16.16.
inline constexpr Fixed kQuarterCircle = 0x8D63;

// Rectangles are 16.16 left, top, right, bottom in user space.
void GRectPath(const Rect& r);
void GOvalPath(const Rect& r);
void GRoundRectPath(const Rect& r, Fixed radius);
void GFillRect(const Rect& r);
void GStrokeRect(const Rect& r);
void GInvalRect(const Rect& r);
void GClipRect(const Rect& r);
void GFrameRect(const Rect& r);
void GFillOval(const Rect& r);
void GStrokeOval(const Rect& r);
void GFillRoundRect(const Rect& r, Fixed radius);
void GStrokeRoundRect(const Rect& r, Fixed radius);
void GClipOval(const Rect& r);
void GClipRoundRect(const Rect& r, Fixed radius);
// ANDs the rectangle's pixels with the colour (through the path in the state's colour when
// the matrix does not keep rectangles axis-aligned).
void GMaskFillRect(const Rect& r, const Color& color);
void GInvalPath();

// Point tests (user coordinates).
bool GPointInPath(Fixed x, Fixed y);  // the path's area as its region has it (even-odd)
bool GInFill(Fixed x, Fixed y);       // inside the even-odd fill
// On the stroke, with a tolerance of half the pen and two pixels to each side.
bool GInStroke(Fixed x, Fixed y);
// The path's elements in user coordinates.
struct PathVisitor {
  void (*move)(void* context, FixedPoint p) = nullptr;
  void (*line)(void* context, FixedPoint p) = nullptr;
  void (*curve)(void* context, FixedPoint a, FixedPoint b, FixedPoint c) = nullptr;
  void (*close)(void* context) = nullptr;
  void* context = nullptr;
};
void GPathForAll(const PathVisitor& visitor);
// The bounds of the path's points in user space; the inverted rectangle without a path.
Rect GPathBBox();

// What a drawing style asks of the pen and brush for bounds: flags bits 0-1 the fill rule
// (0 none, 1 winding, 2 even-odd), bit 6 stroke on, bits 2-3 cap, bits 4-5 join; the pen
// width in canvas units.
struct StyleParams {
  uint16_t flags = 0;
  Fixed strokeWidth = 1 << 16;
};
inline constexpr uint16_t kStyleStroke = 0x40;
// The canvas area the path (the composite path's contours when given, else the current path)
// covers when painted in the style, widened by the pen when asked (left, bottom, right, top
// in canvas units), and the bounds of its points; false when there is nothing to measure.
bool GPathBounds(const StyleParams& style, const std::vector<CubicContour>* composite, Rect* painted,
                 Rect* points, bool widen);

// Text of the state's font at the current point, which does not move. After each `ch` of
// the text (cx, cy) is added to the position; ax and ay are accepted and not used.
void GShow(std::string_view text);
void GAShow(Fixed ax, Fixed ay, std::string_view text);
void GWidthShow(Fixed cx, Fixed cy, char32_t ch, std::string_view text);
void GAWidthShow(Fixed cx, Fixed cy, char32_t ch, Fixed ax, Fixed ay, std::string_view text);
// The advance of the text, in canvas units or mapped back to user space.
void GStringWidth(std::string_view text, FixedPoint& out, bool toUserSpace);

}  // namespace graphics
