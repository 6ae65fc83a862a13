// Point Information: one point of a glyph's outline shown and edited by typing — the on-curve
// point and its incoming and outgoing control points in the user's em units — with steps to
// the previous and next point (wrapping around the whole outline), "Make it first" for a point
// of a closed contour, and "On point" boxes that retract a control point onto its point and put
// it back. The glyph follows the typing one second after the last keystroke, on the path list
// the caller swapped in for the dialog's time.
#pragma once

#include <array>
#include <cstdint>

#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::outline {

inline constexpr int32_t kPointInfoDialog = 131;
// Dialog 131's items.
inline constexpr int16_t kPointNext = 5, kPointPrevious = 6;
inline constexpr int16_t kPointX = 10, kPointY = 11, kInX = 13, kInY = 14, kOutX = 17, kOutY = 18;
inline constexpr int16_t kInOnPoint = 15, kOutOnPoint = 19, kMakeFirst = 20, kPointOfPath = 21, kPathOfPaths = 23;
// The live edit's delay (16.16 seconds).
inline constexpr int32_t kLiveEditDelay = 1 << 16;

// The six coordinate fields in order: point x, y, incoming x, y, outgoing x, y.
inline constexpr std::array<int16_t, 6> kPointFields = {kPointX, kPointY, kInX, kInY, kOutX, kOutY};
using PointFieldValues = std::array<Fixed, 6>;

// The triple's coordinates as the fields show them (the converters' internal units), and back.
PointFieldValues PointTripleToFields(const PathTriple& triple);
void PointFieldsToTriple(const PointFieldValues& values, PathTriple& triple);
// The fields' bound: eight ems of the internal units, or 32767.0 from 4095 units per em on.
Fixed PointFieldLimit();

// Runs the dialog on the path list (edited in place) with the view redrawn as it changes;
// answers whether it ended with OK.
bool PointInfoDialog(ObjRef paths, ObjRef view);

}  // namespace app::outline
