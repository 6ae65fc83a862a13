#include "app/tools/drawing_helpers.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/tools/marker_pictures.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// The face of the labels (the face of the text edit fields).
constexpr char kLabelFace[] = "Arial";

struct DevicePoint {
  double x, y;
};

DevicePoint ToDevice(Fixed x, Fixed y) {
  FixedPoint d{};
  graphics::GTransformPoint(x, y, d);
  return {FixedToDouble(d.x), FixedToDouble(d.y)};
}

// A Cairo context on the current canvas, clipped as the state says; null without a canvas.
cairo_t* CanvasContext() {
  const auto canvas = graphics::GGetCanvas();
  if (!canvas || canvas->Surface() == nullptr) return nullptr;
  cairo_t* cr = cairo_create(canvas->Surface());
  graphics::ApplyClip(cr, graphics::GCurrent().clip.get());
  return cr;
}

// The device rectangle back in user space.
Rect DeviceBoxToUser(double left, double top, double right, double bottom) {
  Rect out = kEmptyRect;
  for (auto [dx, dy] : {std::pair{left, top}, {right, top}, {right, bottom}, {left, bottom}}) {
    FixedPoint u{};
    graphics::GITransformPoint(DoubleToFixed(dx), DoubleToFixed(dy), u);
    RectExtendByPoint(out, u.x, u.y);
  }
  return out;
}

void SetSource(cairo_t* cr, const graphics::Color& c) {
  cairo_set_source_rgba(cr, c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0, c[3] / 65535.0);
}

}  // namespace

GraphicsStateScope::GraphicsStateScope() { graphics::GSave(); }
GraphicsStateScope::~GraphicsStateScope() { graphics::GRestore(); }

FixedPoint PixelsToUser(Fixed pixels) {
  FixedPoint d{};
  graphics::GITransformDistance(pixels, pixels, d);
  return {std::abs(d.x), std::abs(d.y)};
}

void FillUserRect(const Rect& r) {
  graphics::GNewPath();
  graphics::GRectPath(r);
  graphics::GFill();
}

void DrawPointMarker(int kind, Fixed x, Fixed y, bool border) {
  cairo_t* cr = CanvasContext();
  if (cr == nullptr) return;
  const MarkerPicture& picture = MarkerImage(kind, border);
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.data())), CAIRO_FORMAT_ARGB32, kMarkerSize,
      kMarkerSize, kMarkerSize * 4);
  const DevicePoint d = ToDevice(x, y);
  const double left = std::floor(d.x) - kMarkerSize / 2, top = std::floor(d.y) - kMarkerSize / 2;
  cairo_set_source_surface(cr, image, left, top);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

void DrawDragFrame(FixedPoint from, FixedPoint to, bool border) {
  cairo_t* cr = CanvasContext();
  if (cr == nullptr) return;
  const DevicePoint a = ToDevice(from.x, from.y), b = ToDevice(to.x, to.y);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  if (border) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
  }
  SetSource(cr, graphics::GGetColor());
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_stroke(cr);
  cairo_destroy(cr);
}

Rect OrderedRect(FixedPoint a, FixedPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void StrokeGreyRect(const Rect& r) {
  GraphicsStateScope saved;
  graphics::GSetGray(0x8000);
  graphics::GSetLineWidth(0);
  graphics::GNewPath();
  graphics::GMoveTo(r.left, r.top);
  graphics::GLineTo(r.right, r.top);
  graphics::GLineTo(r.right, r.bottom);
  graphics::GLineTo(r.left, r.bottom);
  graphics::GClosePath();
  graphics::GStroke();
}

double LabelTextWidth(std::string_view text, double size) {
  cairo_t* cr = CanvasContext();
  if (cr == nullptr) return 0;
  const std::string s(text);
  cairo_select_font_face(cr, kLabelFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, s.c_str(), &extents);
  cairo_destroy(cr);
  return extents.x_advance;
}

Rect DrawBoxedLabel(std::string_view text, FixedPoint centre, double size) {
  const DevicePoint d = ToDevice(centre.x, centre.y);
  const double width = LabelTextWidth(text, size);
  const double left = d.x - width / 2 - 1, right = d.x + width / 2 + 1, top = d.y - size / 2 - 1, bottom = d.y + size / 2;
  if (cairo_t* cr = CanvasContext()) {
    const std::string s(text);
    cairo_rectangle(cr, left + 0.5, top + 0.5, right - left, bottom - top);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_select_font_face(cr, kLabelFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, left + 1, bottom - 2);
    cairo_show_text(cr, s.c_str());
    cairo_destroy(cr);
  }
  return DeviceBoxToUser(left, top, right + 1, bottom + 1);
}

Rect DrawPointLabel(std::string_view text, Fixed x, Fixed y) {
  const DevicePoint d = ToDevice(x, y);
  const std::string s(text);
  double width = 0;
  if (cairo_t* cr = CanvasContext()) {
    cairo_select_font_face(cr, kLabelFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, s.c_str(), &extents);
    width = extents.x_advance;
    SetSource(cr, graphics::GGetColor());
    cairo_move_to(cr, d.x + 9, d.y + 9 + 12);
    cairo_show_text(cr, s.c_str());
    cairo_destroy(cr);
  }
  return DeviceBoxToUser(d.x + 9, d.y + 9, d.x + 9 + width, d.y + 9 + 14);
}
