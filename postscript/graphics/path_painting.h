// Path construction in the PostScript manner (every point mapped through the current matrix
// as it is added), painting (fill by the winding or the even-odd rule, stroke with the
// state's pen) and clipping.
//
// Painting has two routes. In draw mode 0 the path is painted with Cairo directly, its
// curves kept and its edges antialiased while the antialiasing switch is on. In the raster
// modes (1 exclusive or, 2 and, 3 black) the path goes through the PolyDraw form with whole
// device units, as a device context draws it, and is combined with the pixels exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "postscript/graphics/graphics_state.h"

namespace graphics {

// Building (user coordinates). Without a current point, line, curve and the relative forms
// record -1202 and do nothing.
void GNewPath();
void GMoveTo(Fixed x, Fixed y);
void GLineTo(Fixed x, Fixed y);
void GCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
void GRMoveTo(Fixed dx, Fixed dy);
void GRLineTo(Fixed dx, Fixed dy);
void GRCurveTo(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3);
void GClosePath();
void GGetCurrentPoint(FixedPoint& out);

// Painting; each ends with a new path.
void GFill();
void GEOFill();
void GStroke();
// Clipping; the path is kept.
void GClip();
void GEOClip();

// The pen width in canvas units for a 16.16 user width: scaled by the matrix unless the
// state says otherwise; below one unit, the hairline of the canvas's mapping mode.
Fixed GPenWidth(const GraphicsCanvas& canvas, Fixed width);

// The Win32 PolyDraw form of a path.
inline constexpr uint8_t kPolyMove = 6, kPolyLine = 2, kPolyBezier = 4, kPolyClose = 1;
struct PolyDraw {
  std::vector<FixedPoint> points;  // whole units (16.16 rounded), canvas coordinates
  std::vector<uint8_t> types;
  Rect bounds{};  // the unrounded points: minimum x, minimum y, maximum x, maximum y
};
// Consecutive moves collapse into one, a close right after a move drops that move, a
// trailing move is dropped; false when fewer than two points remain to paint.
bool GPathToPolyDraw(const GraphicsPath& path, PolyDraw& out);
// A closed or open cubic contour of a composite path: its on- and off-curve points in order
// (user coordinates), starting on the curve, three points a segment.
struct CubicContour {
  std::vector<FixedPoint> points;
  bool closed = true;
};
bool GCharPathToPolyDraw(const std::vector<CubicContour>& contours, PolyDraw& out);
// Cairo's path for a PolyDraw form.
void AppendPolyDraw(cairo_t* cr, const PolyDraw& poly);

// The dash lengths a device pen uses: each length in whole units (at least 1), as dash and
// as the gap after it.
std::vector<double> DevicePenDashes(const GraphicsDash& dash);

}  // namespace graphics
