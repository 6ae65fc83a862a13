#include "runtime/numeric/em_units.h"

#include <cstdint>

namespace {

// Each thread's own pair: a font read on its own thread works in its font's scales while the
// main thread works in another's.
thread_local EmUnitScales g_scales;

bool SameScales() {
  return g_scales.font_units_per_em == g_scales.internal_units_per_em;
}

}  // namespace

void ResetEmUnitScales() {
  g_scales = EmUnitScales{};
}

void SetFontUnitsScale(Fixed units_per_em) {
  g_scales.font_units_per_em = units_per_em;
  g_scales.internal_units_ratio = FixedDivide(g_scales.internal_units_per_em, units_per_em);
  g_scales.font_units_ratio = FixedDivide(units_per_em, g_scales.internal_units_per_em);
}

void SetInternalUnitsScale(Fixed units_per_em) {
  g_scales.internal_units_per_em = units_per_em;
  g_scales.font_units_ratio = FixedDivide(g_scales.font_units_per_em, units_per_em);
  g_scales.internal_units_ratio = FixedDivide(units_per_em, g_scales.font_units_per_em);
}

Fixed GetFontUnitsPerEm() { return g_scales.font_units_per_em; }
Fixed GetInternalUnitsPerEm() { return g_scales.internal_units_per_em; }
Fixed GetFontUnitsRatio() { return g_scales.font_units_ratio; }
Fixed GetInternalUnitsRatio() { return g_scales.internal_units_ratio; }

Fixed InternalToFontUnits(Fixed v) {
  if (SameScales()) return v;
  return FixedMulDivClamped(v, g_scales.font_units_per_em, g_scales.internal_units_per_em);
}

Fixed FontToInternalUnits(Fixed v) {
  if (SameScales()) return v;
  return FixedMulDivClamped(v, g_scales.internal_units_per_em, g_scales.font_units_per_em);
}

int16_t FontToInternalUnitsRounded(Fixed v) {
  // Values from 32767.5 up round past the 16-bit range; they give its top instead of
  // wrapping to -32768.
  constexpr Fixed kFirstBeyondRange = 0x7FFF8000;
  const Fixed internal = FontToInternalUnits(v);
  return internal >= kFirstBeyondRange ? INT16_MAX : FixedRound(internal);
}

double InternalToFontUnitsReal(Fixed v) {
  if (SameScales()) return FixedToDouble(v);
  return FixedToDouble(v) * FixedToDouble(g_scales.font_units_per_em) /
         FixedToDouble(g_scales.internal_units_per_em);
}

void PointInternalToFontUnits(const FixedPoint& from, FixedPoint& to) {
  to = {InternalToFontUnits(from.x), InternalToFontUnits(from.y)};
}

void PointFontToInternalUnits(const FixedPoint& from, FixedPoint& to) {
  to = {FontToInternalUnits(from.x), FontToInternalUnits(from.y)};
}

void RectInternalToFontUnits(const Rect& from, Rect& to) {
  to = {InternalToFontUnits(from.left), InternalToFontUnits(from.top),
        InternalToFontUnits(from.right), InternalToFontUnits(from.bottom)};
}

void RectFontToInternalUnits(const Rect& from, Rect& to) {
  to = {FontToInternalUnits(from.left), FontToInternalUnits(from.top),
        FontToInternalUnits(from.right), FontToInternalUnits(from.bottom)};
}

EmUnitScope::EmUnitScope(Fixed font_units_per_em, Fixed internal_units_per_em)
    : saved_font_(GetFontUnitsPerEm()), saved_internal_(GetInternalUnitsPerEm()) {
  SetInternalUnitsScale(internal_units_per_em);
  SetFontUnitsScale(font_units_per_em);
}

EmUnitScope::~EmUnitScope() {
  SetInternalUnitsScale(saved_internal_);
  SetFontUnitsScale(saved_font_);
}
