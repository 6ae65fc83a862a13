// The outline view's zoom arithmetic: the magnification menu's fixed scales and its zoom
// in and out steps, the item of a scale, the Ctrl+wheel zoom about the pointer, and the
// area and scale that fit a glyph in the window.
//
// A scale is in pixels per stored unit (16.16); it is compared with the steps in the font's
// units (converted through the current em scales and back).
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Menu 700's items: 0 to 8 the scales 1/16 to 16, 9 a separator, 10 zoom in, 11 zoom out.
inline constexpr int kMagnifyZoomIn = 10;
inline constexpr int kMagnifyZoomOut = 11;
inline constexpr uint16_t kNoMagnifyItem = 0xFFFF;

// The scale a magnification item asks for at the current scale; 0 for any other item.
Fixed MagnifyScale(int item, Fixed current);
// The item of an exact scale: 0 to 8 for 1/16 to 16, 9 for 32, 10 for 64, else 0xFFFF.
uint16_t MagnifyIndex(Fixed scale);

struct ZoomLimits {
  Fixed minimum = kFixedOne / 64;
  Fixed maximum = 64 << 16;
};
Fixed ClampScale(Fixed scale, const ZoomLimits& limits);

// The scale after `notches` of the Ctrl wheel (positive zooms in), clamped; none when
// nothing changes.
std::optional<Fixed> WheelZoomScale(Fixed current, int notches, const ZoomLimits& limits);
// The new centre that keeps the point under the mouse fixed: m + (c − m) / k.
FixedPoint WheelZoomCentre(FixedPoint visible_centre, FixedPoint mouse, Fixed old_scale, Fixed new_scale);

// What the fit looks at. Rectangles are Y up (top holds the smaller y); empty ones are
// inverted.
struct FitInput {
  Rect outline_box;
  Rect template_box;
  Rect guides_box;
  Rect extra_box;  // template images and hints when those layers are shown
  bool guides_shown = true;
  Fixed width = 0;
  Fixed ascent = 0;
  Fixed descent = 0;  // a positive number of units below the baseline
};
Rect FitArea(const FitInput& in);
struct Fit {
  Fixed scale;
  FixedPoint centre;
};
// The scale that shows the area in the clip view's size (pixels) and the area's centre.
Fit FitAreaInView(const Rect& area, Fixed view_width, Fixed view_height);
