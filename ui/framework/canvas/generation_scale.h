// The scale factor font generation sets from the em size, and the two helpers that apply
// it to 16.16 values while a font is written.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

namespace ui::framework {

void SetGenerationScaleFactor(Fixed factor);  // 1.0 until generation sets it
Fixed GenerationScaleFactor();
// The product as an integer, halves rounded toward zero (a product of exactly 0.5 gives 0).
int32_t RoundByGenerationFactor(Fixed value);
Fixed ScaleByGenerationFactor(Fixed value);
// ScaleByGenerationFactor of a real, taken to 16.16 first.
Fixed ScaleRealByGenerationFactor(double value);

}  // namespace ui::framework
