#include "postscript/graphics/raster_ops.h"

#include <algorithm>

namespace graphics {
namespace {

uint32_t Combine(uint32_t pixel, RasterOp op, uint32_t rgb) {
  const uint32_t alpha = pixel & 0xFF000000u;
  switch (op) {
    case RasterOp::kCopy: return alpha | rgb;
    case RasterOp::kXor: return pixel ^ rgb;
    case RasterOp::kAnd: return alpha | (pixel & rgb);
    case RasterOp::kOr: return pixel | rgb;
    case RasterOp::kBlack: return alpha;
  }
  return pixel;
}

}  // namespace

void PaintWithRasterOp(cairo_surface_t* target, RasterOp op, uint32_t rgb,
                       const std::function<void(cairo_t*)>& draw) {
  cairo_surface_flush(target);
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* maskData = cairo_image_surface_get_data(mask);
  const int maskStride = cairo_image_surface_get_stride(mask);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  rgb &= 0x00FFFFFFu;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    const unsigned char* coverage = maskData + y * maskStride;
    for (int x = 0; x < width; ++x) {
      if (coverage[x] >= 128) row[x] = Combine(row[x], op, rgb);
    }
  }
  cairo_surface_destroy(mask);
  cairo_surface_mark_dirty(target);
}

void CombineRect(cairo_surface_t* target, int left, int top, int right, int bottom, RasterOp op, uint32_t rgb) {
  cairo_surface_flush(target);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, cairo_image_surface_get_width(target));
  bottom = std::min(bottom, cairo_image_surface_get_height(target));
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = left; x < right; ++x) row[x] = Combine(row[x], op, rgb & 0x00FFFFFFu);
  }
  cairo_surface_mark_dirty(target);
}

}  // namespace graphics
