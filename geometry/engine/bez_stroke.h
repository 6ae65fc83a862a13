// Stroke outlines and weight change built on contour offsetting: the outline of a stroke of a
// given width around every contour (with caps at the ends of open ones), the sideways offset of
// closed contours, and the clean-up of the small loops offsetting leaves behind.
#pragma once

#include <span>

#include "geometry/engine/bez_types.h"

// Caps of open contours.
inline constexpr int kBezCapButt = 0;
inline constexpr int kBezCapSquare = 1;
inline constexpr int kBezCapRound = 2;

// The stroke outline of every contour (width's absolute value; miter limit clamped to [1, 10]).
BezPath* BezPathStrokeOutline(BezPath* path, double width, int join, double miter_limit, int cap);
// The offset of every contour by d (miter limit clamped to [4, 10]); open contours become
// strokes of width d when d > 0.
BezPath* BezPathOffsetOutline(BezPath* path, double d, int join, double miter_limit, bool refine);

// Corners at the points of `bevel_at` are beveled whatever the join.
void BezContourStrokeOutline(BezContour* contour, BezPath* target, double half_width, int join,
                             double miter_limit, bool clean, int cap,
                             std::span<const BezPoint> bevel_at = {});
void BezContourOffsetOutline(BezContour* contour, BezPath* target, double d, int join,
                             double miter_limit, bool clean, bool refine);
// Cleans the path's head contour after an offset by d of the source contour.
void BezContourCleanOffset(BezPath* path, int direction, double d, const BezContour* source);
// Removes the loops of contour c (a contour of path) that the fill does not need, or keeps those
// that turn with the contour inside the source as contours of their own.
void BezContourResolveLoops(BezPath* path, BezContour* c, int direction, double tolerance,
                            const BezContour* source, bool shrinking);
