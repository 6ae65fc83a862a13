/*
 * Fills rectangles through Cairo, keeps the shared sync record in step with the focused canvas,
 * and gathers the area to redraw. Focusing marks the attributes dirty; UpdateParms copies them
 * from the state and clears the mark. Painting turns 16.16 canvas coordinates into doubles and
 * applies the state's clip first. ImageCanvas supplies an in-memory surface that it owns and whose
 * pixels can be read back.
 */
#include "postscript/graphics/canvas.h"

#include <algorithm>

#include "postscript/graphics/graphics_state.h"
#include "runtime/numeric/rect_ops.h"

namespace graphics {
namespace {

// 65536 steps make one pixel, so 0x18000 becomes 1.5; a double holds each 16.16 value exactly.
double D(Fixed v) { return v / 65536.0; }

RasterOp CanvasRasterOp(int16_t drawMode) {
  switch (drawMode) {
    case 1: return RasterOp::kXor;
    case 2: return RasterOp::kOr;
    case 3: return RasterOp::kAnd;
    // Mode 0 and any unlisted value paint as a plain copy.
    default: return RasterOp::kCopy;
  }
}

}  // namespace

GraphicsCanvas::~GraphicsCanvas() = default;

void GraphicsCanvas::Focus() {
  CanvasSyncRecord& sync = GSyncRecord();
  ++focusCount_;
  // The record holds the canvas by reference; the state that focused it keeps it alive.
  sync.focusedCanvas = GCurrent().canvas;
  // Assigned, not or-ed in, so other bits pending in the record are dropped.
  sync.dirty = kDirtyAttributes;
}

void GraphicsCanvas::Unfocus() {
  CanvasSyncRecord& sync = GSyncRecord();
  // Another canvas may have taken the focus since; its reference must stay.
  if (sync.focusedCanvas.get() == this) sync.focusedCanvas.reset();
}

void GraphicsCanvas::UpdateParms(const GraphicsState& state) {
  CanvasSyncRecord& sync = GSyncRecord();
  ++updateCount_;
  sync.syncedColor = state.color;
  sync.syncedDrawMode = state.drawMode;
  sync.syncedBrushMode = state.brushMode;
  sync.activeClip = state.clip;
  sync.dirty &= uint16_t(~(kDirtyAttributes | kDirtyEverything));
}

bool GraphicsCanvas::RectFill(const Rect& r, const GraphicsState& state) {
  cairo_surface_t* surface = Surface();
  if (!surface) return false;
  const uint32_t rgb = uint32_t(ComponentToByte(state.color[0])) << 16 |
                       uint32_t(ComponentToByte(state.color[1])) << 8 | ComponentToByte(state.color[2]);
  const RasterOp op = CanvasRasterOp(state.drawMode);
  PaintWithRasterOp(surface, op, rgb, [&](cairo_t* cr) {
    // Must come before the rectangle is added, because ApplyClip starts new paths and would
    // discard it.
    ApplyClip(cr, state.clip.get());
    cairo_rectangle(cr, D(r.left), D(r.top), D(r.right - r.left), D(r.bottom - r.top));
    cairo_fill(cr);
  });
  return true;
}

bool GraphicsCanvas::RectInval(const Rect& r) {
  InvalidateArea(r);
  return true;
}

void GraphicsCanvas::InvalidateArea(const Rect& r) {
  Rect area = r;
  // An empty rectangle leaves the gathered area as it was.
  if (RectNormaliseEmpty(area)) return;
  RectUnion(invalid_, area, invalid_);
}

// A zero or negative size becomes one pixel. Cairo starts the surface as zeros, which is black
// here, hence the Clear to white.
ImageCanvas::ImageCanvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1))) {
  Clear();
}

ImageCanvas::~ImageCanvas() { cairo_surface_destroy(surface_); }

int ImageCanvas::Width() const { return cairo_image_surface_get_width(surface_); }
int ImageCanvas::Height() const { return cairo_image_surface_get_height(surface_); }

uint32_t ImageCanvas::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  // Cairo may hold drawing back until a flush, so direct reads need one first.
  cairo_surface_flush(surface_);
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  // The stride counts bytes, so the row is found before the cast; the mask drops RGB24's unused
  // top byte.
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

void ImageCanvas::Clear(uint32_t rgb) {
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void AppendPath(cairo_t* cr, const GraphicsPath& path) {
  for (const PathElement& e : path.Elements()) {
    switch (e.op) {
      case PathOp::kMove: cairo_move_to(cr, D(e.p[0].x), D(e.p[0].y)); break;
      case PathOp::kLine: cairo_line_to(cr, D(e.p[0].x), D(e.p[0].y)); break;
      case PathOp::kCurve:
        cairo_curve_to(cr, D(e.p[0].x), D(e.p[0].y), D(e.p[1].x), D(e.p[1].y), D(e.p[2].x), D(e.p[2].y));
        break;
      case PathOp::kClose: cairo_close_path(cr); break;
    }
  }
}

void ApplyClip(cairo_t* cr, const GraphicsClip* clip) {
  if (!clip) return;
  for (const ClipPart& part : clip->parts) {
    cairo_new_path(cr);
    if (part.path) {
      AppendPath(cr, *part.path);
      cairo_set_fill_rule(cr, part.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    } else {
      cairo_rectangle(cr, D(part.rect.left), D(part.rect.top), D(part.rect.right - part.rect.left),
                      D(part.rect.bottom - part.rect.top));
    }
    // Intersects with the clip so far, so the parts together leave only their common area.
    cairo_clip(cr);
  }
  // An even-odd part would otherwise leave its rule set for the caller's next fill.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace graphics
