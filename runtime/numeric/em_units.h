// Em-unit scaling: the one process-wide pair of scales between the units a document stores
// (the current font's `em`, "font units") and the units the user sees and types, metrics
// files hold and the font library receives (its `UserEm`, "internal units").
//
// The pair belongs to whichever font was made current last. Code that works on a font saves
// the pair, sets it from the font (`EmUnitScope` does both and restores it, on failure too),
// works, and restores it. Whenever the two units-per-em values are equal every converter
// returns its input unchanged: no rounding, no clamp. Otherwise results are clamped to
// -32767.0..32767.0. Each thread has its own pair, starting from the values before any font is
// made current: a thread that works on a font (a font's reader thread) sets the pair it needs.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// The scale state (the calling thread's). Tests reset it with ResetEmUnitScales.
struct EmUnitScales {
  Fixed font_units_per_em = 0x7D0000;       // 125.0
  Fixed internal_units_per_em = 0x3E80000;  // 1000.0
  Fixed font_units_ratio = 0x2000;          // font / internal
  Fixed internal_units_ratio = 0x80000;     // internal / font
};

// Back to the values before any font is made current (125 font units, 1000 internal).
void ResetEmUnitScales();

void SetFontUnitsScale(Fixed units_per_em);
void SetInternalUnitsScale(Fixed units_per_em);
Fixed GetFontUnitsPerEm();
Fixed GetInternalUnitsPerEm();
Fixed GetFontUnitsRatio();
Fixed GetInternalUnitsRatio();

// Stored (font) units to shown (internal) units and back.
Fixed InternalToFontUnits(Fixed v);
Fixed FontToInternalUnits(Fixed v);
// FontToInternalUnits rounded to a whole number, halves away from zero.
int16_t FontToInternalUnitsRounded(Fixed v);
// Not clamped.
double InternalToFontUnitsReal(Fixed v);
// Source and destination may be the same.
void PointInternalToFontUnits(const FixedPoint& from, FixedPoint& to);
void PointFontToInternalUnits(const FixedPoint& from, FixedPoint& to);
// The corners (left, top) and (right, bottom) converted as points.
void RectInternalToFontUnits(const Rect& from, Rect& to);
void RectFontToInternalUnits(const Rect& from, Rect& to);

// Makes a font's scales current for the scope's life and restores the previous pair when
// the scope ends, however it ends.
class EmUnitScope {
 public:
  EmUnitScope(Fixed font_units_per_em, Fixed internal_units_per_em);
  ~EmUnitScope();
  EmUnitScope(const EmUnitScope&) = delete;
  EmUnitScope& operator=(const EmUnitScope&) = delete;

 private:
  Fixed saved_font_;
  Fixed saved_internal_;
};
