// The smoothness test shared by the contour and its visitors: the tangent u coming into a
// node and the tangent v leaving it make a smooth join when both are longer than one unit
// and lie nearly on one line; an axis tangent (u exactly horizontal or vertical) on a line
// makes the stronger join 0x3000 whatever the lengths.
#pragma once

#include <cstdint>

#include "fontlib/outline/node.h"
#include "fontlib/outline/points.h"

namespace fontlib {

inline int64_t LengthSquared64(const SHORTPOINT& p) {
  return static_cast<int64_t>(p.x) * p.x + static_cast<int64_t>(p.y) * p.y;
}

inline bool IsAxisVector(const SHORTPOINT& u) { return (u.x == 0) != (u.y == 0); }

inline bool IsSmoothJoin(const SHORTPOINT& u, const SHORTPOINT& v) {
  return LengthSquared64(u) > 1 && LengthSquared64(v) > 1 && SHORTPOINT::IsNearlyParallel(u, v);
}

// 0, kNodeSmooth or kNodeAxisSmooth.
inline uint16_t SmoothJoinGroup(const SHORTPOINT& u, const SHORTPOINT& v) {
  if (!SHORTPOINT::IsNearlyParallel(u, v)) return 0;
  if (IsAxisVector(u)) return kNodeAxisSmooth;
  return IsSmoothJoin(u, v) ? kNodeSmooth : 0;
}

}  // namespace fontlib
