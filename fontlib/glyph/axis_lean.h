// Whether an outline piece lies close enough to an axis to be a stem edge, as the stem finder
// asks it: its direction, normalised, leans less than 0.08 from the axis. Asked in whole
// numbers, without the square root and the divisions of a normalised direction.
#pragma once

#include <cstdint>

namespace fontlib {

// For a piece whose run across the axis is `across` and along it `along` (magnitudes of 16
// bits): across / sqrt(across^2 + along^2) < 0.08, that is 621 across^2 < 4 along^2. The two
// sides are whole numbers that are never equal (621 is no square), so they are at least one
// apart, which keeps the exact ratio farther from 0.08 than the rounding of a normalised
// direction in doubles can move it: the answer is the one the doubles give.
inline bool LeansLessFromAxis(int32_t across, int32_t along) {
  return 621 * (int64_t{across} * across) < 4 * (int64_t{along} * along);
}

}  // namespace fontlib
