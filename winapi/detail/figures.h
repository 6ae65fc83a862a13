// Drawing figures (device coordinates) through the pixel engine: filling, stroking with the
// selected pen, flattening, and the conversion of shapes of the interface into figures.
#pragma once

#include <vector>

#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/raster.h"

namespace winapi::detail {

// Adds the figures to a Cairo path, shifted by (dx, dy).
void AppendToCairo(cairo_t* cr, const Figures& f, double dx, double dy);
// The figures as polylines (curves flattened), shifted by (dx, dy).
std::vector<LineStrip> Flatten(const Figures& f, double dx, double dy);

// Fills closed figures with the selected brush (interior of the edges as given).
void FillFigures(DeviceContext& dc, const Figures& f, HBRUSH brush);
// Strokes figures with the selected pen, the line through the centres of the pixels the
// coordinates name.
void StrokeFigures(DeviceContext& dc, const Figures& f);

// Logical points to device coordinates (rounded to whole pixels, as the interface does).
std::vector<POINT> ToDevice(const DeviceContext& dc, const POINT* points, std::size_t count);
// The same into `out` (room for `count` points), for callers with a fixed number of points.
void ToDeviceInto(const DeviceContext& dc, const POINT* points, std::size_t count, POINT* out);

// Keeps a 1-bit DIB section's bits and its pixels in step around a drawing call.
class DibSync {
 public:
  explicit DibSync(DeviceContext& dc);
  ~DibSync();
  DibSync(const DibSync&) = delete;
  DibSync& operator=(const DibSync&) = delete;

  // Whether the context draws into a 1-bit bitmap (IsMonochrome, from the bitmap looked up here).
  bool monochrome() const { return bitmap_ && bitmap_->bitsPixel == 1; }

 private:
  std::shared_ptr<Bitmap> bitmap_;
};

}  // namespace winapi::detail
