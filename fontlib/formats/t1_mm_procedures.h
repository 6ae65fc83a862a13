// The PostScript a Multiple Master Type 1 font program carries beside its charstrings: the
// NormalizeDesignVector and ConvertDesignVector procedures (design coordinates to normalised
// ones, normalised ones to one weight per master), the $Blend procedure at the font's weights,
// and the blend OtherSubrs 14 to 18 with their Subrs. Texts are lines without their line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/font/mm_design.h"
#include "fontlib/outline/mm_weights.h"

namespace fontlib {

// The body lines of NormalizeDesignVector: each axis's coordinate through its design map,
// piecewise linear between the map's points.
std::vector<std::string> MMNormalizeDesignVectorLines(const MM_DESIGN& design);
// The body lines of ConvertDesignVector: per master the product over the axes of the
// normalised coordinate (master at 1) or its complement (master at 0).
std::vector<std::string> MMConvertDesignVectorLines(const MM_DESIGN& design);
// The body of $Blend: master 0's value plus each difference times its master's weight.
std::string MMBlendProcedure(const MM_WEIGHTS& weights, int32_t masters);
// OtherSubrs 14 to 18 as far as the master count allows (each blend's values and differences
// must fit on the interpreter's stack).
std::vector<std::string> MMBlendOtherSubrs(int32_t masters);
// The number of blend Subrs (from 5) a font of this many masters gets: 5, 4, 2 or 1.
int32_t MMBlendSubrCount(int32_t masters);

}  // namespace fontlib
