/*
 * Keeps one process-wide scale factor and multiplies 16.16 values by it, giving either an integer
 * or another 16.16 value.
 */
#include "ui/framework/canvas/generation_scale.h"

namespace ui::framework {
namespace {

Fixed& Factor() {
  static Fixed factor = kFixedOne;
  return factor;
}

}  // namespace

void SetGenerationScaleFactor(Fixed factor) { Factor() = factor; }
Fixed GenerationScaleFactor() { return Factor(); }

int32_t RoundByGenerationFactor(Fixed value) {
  const int64_t product = int64_t(value) * Factor();  // 32.32
  const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  // Adding just under one half makes exact halves fall: 2.5 gives 2, anything above it 3. Using
  // the magnitude makes -2.5 give -2.
  const int64_t rounded = int64_t((magnitude + 0x7FFFFFFFull) >> 32);
  return int32_t(product < 0 ? -rounded : rounded);
}

Fixed ScaleByGenerationFactor(Fixed value) { return FixedMultiply(value, Factor()); }

Fixed ScaleRealByGenerationFactor(double value) { return ScaleByGenerationFactor(DoubleToFixed(value)); }

}  // namespace ui::framework
