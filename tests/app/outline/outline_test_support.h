// Helpers shared by the outline window's tests.
#pragma once

#include "runtime/numeric/fixed.h"

// A 16.16 value from a real number.
inline constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }
