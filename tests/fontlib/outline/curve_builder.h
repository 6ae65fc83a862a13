// A cubic from eight integer coordinates, the shorthand of the outline tests.
#pragma once

#include "fontlib/outline/segments.h"

namespace fontlib {

inline CURVE C(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
  return CURVE(POINT(x0, y0), POINT(x1, y1), POINT(x2, y2), POINT(x3, y3));
}

}  // namespace fontlib
