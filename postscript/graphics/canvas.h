// What the graphics state draws on. The window framework's canvases will derive from
// `GraphicsCanvas`; until they exist the program and its tests draw into `ImageCanvas`, a
// Cairo image surface in 32-bit pixels, white at first.
//
// Canvas coordinates are 16.16 pixels from the top-left corner, Y down. A canvas gives the
// matrix that maps a view's user space onto it (`Matrix`) and its own clip (`ClipPath`).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "postscript/graphics/graphics_objects.h"
#include "postscript/graphics/raster_ops.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

namespace graphics {

struct GraphicsState;

// Mapping modes of a device context that draw hairlines wider than one unit.
inline constexpr int kMapText = 1, kMapLoEnglish = 4, kMapHiEnglish = 5, kMapTwips = 6;

class GraphicsCanvas {
 public:
  virtual ~GraphicsCanvas();

  virtual const XformRecord& Matrix() const { return matrix_; }
  void SetMatrix(const XformRecord& m) { matrix_ = m; }
  virtual std::shared_ptr<GraphicsClip> ClipPath() const { return clip_; }
  void SetClipPath(std::shared_ptr<GraphicsClip> clip) { clip_ = std::move(clip); }

  // The pixels painting goes to (a Cairo image surface, ARGB32 or RGB24).
  virtual cairo_surface_t* Surface() = 0;

  // Mapping mode and screen resolution, for the width of hairlines.
  int MappingMode() const { return mappingMode_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetMappingMode(int mode, int pixelsPerInch = 96) {
    mappingMode_ = mode;
    pixelsPerInch_ = pixelsPerInch;
  }

  // The canvas becomes (or stops being) the one painting goes to, and takes over the
  // state's colour, draw mode, brush mode and clip.
  virtual void Focus();
  virtual void Unfocus();
  virtual void UpdateParms(const GraphicsState& state);
  int FocusCount() const { return focusCount_; }
  int UpdateCount() const { return updateCount_; }

  // Axis-aligned rectangles in canvas coordinates: true when the canvas did the work.
  // The canvas's raster modes are 0 copy, 1 exclusive or, 2 or, 3 and.
  virtual bool RectFill(const Rect& canvasRect, const GraphicsState& state);
  virtual bool RectStroke(const Rect& canvasRect, const GraphicsState& state) { return false; }
  virtual bool RectInval(const Rect& canvasRect);
  // Marks the area a path covers as needing a redraw.
  virtual void InvalidateArea(const Rect& canvasRect);
  // The union of what was invalidated (16.16, left, top, right, bottom), empty at first.
  const Rect& InvalidArea() const { return invalid_; }

 private:
  XformRecord matrix_ = {0x490, 0, 0x10000, 0, 0, 0x10000, 0, 0};
  std::shared_ptr<GraphicsClip> clip_;
  int mappingMode_ = kMapText;
  int pixelsPerInch_ = 96;
  int focusCount_ = 0;
  int updateCount_ = 0;
  Rect invalid_ = {0x7FFF0000, 0x7FFF0000, int32_t(0x80010000), int32_t(0x80010000)};
};

class ImageCanvas : public GraphicsCanvas {
 public:
  ImageCanvas(int width, int height);
  ~ImageCanvas() override;
  cairo_surface_t* Surface() override { return surface_; }
  int Width() const;
  int Height() const;
  // The pixel's colour as 0xRRGGBB.
  uint32_t PixelAt(int x, int y);
  void Clear(uint32_t rgb = 0xFFFFFF);

 private:
  cairo_surface_t* surface_;
};

// Cairo's path for a graphics path (canvas coordinates), appended to the context's path.
void AppendPath(cairo_t* cr, const GraphicsPath& path);
// Applies the parts of a clip to a context.
void ApplyClip(cairo_t* cr, const GraphicsClip* clip);

}  // namespace graphics
