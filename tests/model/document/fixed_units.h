// The document tests' shorthand for a coordinate in 16.16 fixed point.
#pragma once

#include "runtime/numeric/fixed.h"

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }
