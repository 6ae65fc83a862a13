// Regions from filled figures and region helpers shared by paths, shapes and clipping.
#pragma once

#include <cairo.h>

#include "winapi/detail/gdi_objects.h"

namespace winapi::detail {

// The pixels whose centres a fill of the figures covers, as a region (coordinates as given).
cairo_region_t* RegionFromFigures(const Figures& f, cairo_fill_rule_t rule);
// The region behind a handle; null when the handle is not a region.
cairo_region_t* RegionOf(HRGN region);
// A new region handle owning the given region.
HRGN MakeRegion(cairo_region_t* region);
// SIMPLEREGION, COMPLEXREGION or NULLREGION for a region.
int RegionKind(const cairo_region_t* region);

}  // namespace winapi::detail
