// Font dimensions: the vertical measures of a font (ascent, descent, line gap, safe zone,
// caps and x height, italic angle, underline) derived from statistics of its glyphs under
// one of three line-spacing methods. Lengths are reals in units of `em` (the font's UserEm).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// Line-spacing methods.
inline constexpr int32_t kSpacingStrict = 0;
inline constexpr int32_t kSpacingNoCropping = 1;
inline constexpr int32_t kSpacingIdeographic = 2;
inline constexpr int kCapitalSamples = 20;

struct FontDimensions {
  double em = 0, ascent = 0, descent = 0, line_gap = 0, line_height = 0, safe_top = 0, safe_bottom = 0;
  double caps_height = 0, x_height = 0, italic_angle = 0, underline_position = 0, underline_thickness = 0;
  uint8_t sum_mode = 0;
  int32_t method = 0;
  uint8_t autocalc = 0, retain_path_coordinates = 0;
  double highest = 0, lowest = 0, up_share = 0, down_share = 0, glyph_count = 0;
  double lc_high = 0, lc_low = 0, lc_up_share = 0, lc_down_share = 0, lc_count = 0;
  double squares_high = 0, squares_low = 0, spread_up_share = 0, spread_down_share = 0, squares_count = 0;
  double capital_heights[kCapitalSamples] = {};
  int32_t capital_count = 0;
  double caps_ratio = 0, x_sum = 0, x_ratio = 0, x_count = 0;
  uint8_t measured = 0;
};

// Fills the statistics once (until `measured` is cleared). Stored coordinates are turned into
// units of em with the current ratio of internal to font units.
void MeasureFontDims(ObjRef font, FontDimensions& d);
void MeasureCharDims(int32_t number, ObjRef character, FontDimensions& d);
void SortCapHeights(FontDimensions& d);
void DimsAscent(FontDimensions& d, bool from_descent);
void DimsDescent(FontDimensions& d, bool from_ascent);
void DimsLineGap(FontDimensions& d);
void DimsSafeTop(FontDimensions& d);
void DimsSafeBottom(FontDimensions& d);
void DimsCapsHeight(FontDimensions& d);
void DimsXHeight(FontDimensions& d);
void DimsItalicAngle(FontDimensions& d);
void DimsUnderline(FontDimensions& d);
bool DimsEmMatches(const FontDimensions& d);
// Every formula in order: ascent, descent, line gap, safe zone top and bottom, caps height,
// x height, italic angle, underline.
void DimsComputeAll(FontDimensions& d);
