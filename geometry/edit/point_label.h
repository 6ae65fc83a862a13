// The label text of a point in the outline views: its number and/or its coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/numeric/fixed.h"

// Kinds of labelled points.
inline constexpr int kPointLabelOnCurve = 0;        // labelled by its number
inline constexpr int kPointLabelFirstControl = 1;   // labelled "a"
inline constexpr int kPointLabelSecondControl = 2;  // labelled "b"

// Formats the label of a point with 16.16 coordinates x, y (stored units). `index` is 0-based.
// Coordinates are shown with one decimal in the units shown to the user, converted with the
// current em-unit scales (runtime/numeric/em_units.h). A kind other than
// the three above leaves `text` untouched unless only the coordinates are shown.
void PointLabelText(Fixed x, Fixed y, int kind, int16_t index, bool show_number,
                    bool show_coordinates, std::string& text);
