// How a new master is made from a pair of old masters: new = a + RoundNearest(t * (b - a)),
// so that t = 0 gives the first master and t = 1 the second exactly.
#pragma once

#include <cstdint>

#include "fontlib/outline/numeric.h"
#include "fontlib/outline/points.h"

namespace fontlib {

inline int32_t PairValue(int32_t a, int32_t b, double t) { return a + RoundToInt(t * (b - a)); }
inline int16_t PairShort(int32_t a, int32_t b, double t) { return LowShort(PairValue(a, b, t)); }
inline SHORTPOINT PairPoint(const SHORTPOINT& a, const SHORTPOINT& b, double t) {
  return SHORTPOINT(PairValue(a.x, b.x, t), PairValue(a.y, b.y, t));
}

}  // namespace fontlib
