// The pixel engine under every drawing call. Shapes are rasterised without antialiasing into
// a coverage mask in surface coordinates (Cairo decides which pixel centres a path covers);
// the mask is then combined with the destination pixel by pixel through the context's mix
// mode, so that XOR, NOT, AND and OR of pens and brushes, and the ternary operations of the
// blits, are bit-exact on colour and on monochrome surfaces alike.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "winapi/detail/gdi_objects.h"

namespace winapi::detail {

// Logical coordinates to surface coordinates: the world transform (advanced graphics mode),
// the window-to-viewport mapping and the context's origin in its surface.
cairo_matrix_t LogicalToSurface(const DeviceContext& dc);
// Logical to device (the context's own pixels, without the surface origin).
cairo_matrix_t LogicalToDevice(const DcSettings& s);
// True when the mapping keeps axes (no rotation or shear).
bool KeepsAxes(const cairo_matrix_t& m);

// Where drawing may change pixels: the visible part, the clip region and the surface bounds,
// in surface coordinates. The caller destroys it.
cairo_region_t* EffectiveClip(const DeviceContext& dc);
// The same clip when it is one rectangle (an empty clip gives an empty one), made without a
// region; false when the visible part or the clip region has several rectangles.
bool EffectiveClipBox(const DeviceContext& dc, cairo_rectangle_int_t* box);
// Restricts drawing on a Cairo context whose user space is still the surface's to the
// context's effective clip. The usual clip is one rectangle: it becomes one Cairo rectangle,
// made without a region, and one that is the whole surface clips nothing the surface's own
// edges do not.
void ClipToDc(cairo_t* cr, const DeviceContext& dc);
// Restricts drawing on a Cairo context to the rectangles of a region (user space coordinates).
void ClipToRegion(cairo_t* cr, const cairo_region_t* region);
// The intersection of two rectangles as a region of one rectangle keeps it (empty: 0 x 0); a
// rectangle of negative size is empty.
cairo_rectangle_int_t Intersect(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b);

// What a pen, a brush or a text background paints: one colour, or a tile of colours with a
// mask of the tile pixels that paint at all (hatch gaps in transparent mode do not).
struct Paint {
  bool none = false;
  std::uint32_t color = 0;             // 0x00RRGGBB, when the tile is empty
  std::vector<std::uint32_t> tile;     // row by row
  std::vector<std::uint8_t> tileOn;    // 1: this tile pixel paints
  int tileWidth = 0, tileHeight = 0;
  int originX = 0, originY = 0;        // surface position of tile pixel (0, 0)
  bool At(int x, int y, std::uint32_t* out) const;
};
Paint SolidPaint(const DeviceContext& dc, COLORREF color);
// The same for a context known to draw, or not, into a monochrome bitmap.
Paint SolidPaintOf(bool monochrome, COLORREF color);
Paint BrushPaint(const DeviceContext& dc, HBRUSH brush);

// Mixes a source into a destination pixel by the mode R2_BLACK…R2_WHITE (bits 0-23 only).
inline std::uint32_t MixRop2(int rop2, std::uint32_t p, std::uint32_t d) {
  const unsigned t = static_cast<unsigned>(rop2 - 1) & 15;
  std::uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r & 0x00FFFFFF;
}
// The ternary operation of a ROP3 index (bits 16-23 of the code) on pattern, source and
// destination.
inline std::uint32_t MixRop3(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned k = 0; k < 8; ++k) {
    if (!(index & (1u << k))) continue;
    r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return r & 0x00FFFFFF;
}

// A coverage mask over a box of the surface, clipped to the effective clip.
class Coverage {
 public:
  // An empty mask over the box (surface coordinates) within the clip; the box may be empty.
  Coverage(const DeviceContext& dc, cairo_rectangle_int_t box);
  ~Coverage();
  Coverage(const Coverage&) = delete;
  Coverage& operator=(const Coverage&) = delete;
  // A context drawing into the mask in surface coordinates, without antialiasing; draw opaque.
  cairo_t* cr() const { return cr_; }
  bool empty() const { return cr_ == nullptr; }
  // Sets one pixel (surface coordinates) when it lies inside the box and the clip.
  void Set(int x, int y);
  // Combines the paint into the context's surface wherever the mask is set.
  void Apply(DeviceContext& dc, const Paint& paint, int rop2);

 private:
  cairo_surface_t* mask_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_region_t* clip_ = nullptr;  // the effective clip when it has several rectangles
  cairo_rectangle_int_t box_{};
};

// Paints a box of the surface (surface coordinates) wherever it lies inside the effective clip:
// the pixels a filled path along the box's edges covers, painted row span by row span instead
// of through a coverage mask.
void FillBox(DeviceContext& dc, cairo_rectangle_int_t box, const Paint& paint, int rop2);

// The box a path would cover when filled or stroked as set up on `build`, surface coordinates.
using PathBuilder = std::function<void(cairo_t*)>;
cairo_rectangle_int_t PathBox(const PathBuilder& build, bool stroke, double lineWidth);

// Fills a path (built in surface coordinates) with a paint through the mix mode.
void FillShape(DeviceContext& dc, const PathBuilder& build, cairo_fill_rule_t rule, const Paint& paint, int rop2);

// The pen as the pixel engine uses it.
struct StrokeStyle {
  bool cosmetic = true;  // one pixel wide, drawn pixel by pixel with the last pixel left out
  double width = 1;      // surface pixels, for wide pens
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
  std::vector<double> dashes;         // wide pens
  std::vector<int> cosmeticPattern;   // on, off, on, off… pixel counts; empty: solid
  bool none = false;                  // PS_NULL
  bool insideFrame = false;
};
StrokeStyle PenStyle(const DeviceContext& dc);
COLORREF PenColor(const DeviceContext& dc);

// Strokes polylines given in surface coordinates (each a list of points; `closed` joins the
// last point to the first). Cosmetic pens follow the one-pixel line rules; gaps of styled
// pens take the background colour in opaque mode.
struct LineStrip {
  std::vector<double> xy;  // x0, y0, x1, y1, …
  bool closed = false;
};
void StrokePolylines(DeviceContext& dc, const std::vector<LineStrip>& lines, const StrokeStyle& style, int rop2);

// Geometry is handed to Cairo (whose coordinates are 24.8 fixed point) only within this
// distance of the surface: farther figures are clipped first, rectangles clamped.
inline constexpr double kFarLimit = 1 << 20;
inline double ClampFar(double v) { return v < -kFarLimit ? -kFarLimit : v > kFarLimit ? kFarLimit : v; }
bool IsFar(const std::vector<LineStrip>& lines);
// Closed polylines clipped to the safe box (their fill inside it unchanged), or open ones
// cut into the segments that cross it.
std::vector<LineStrip> ClipFar(const std::vector<LineStrip>& lines, bool fill);

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end pixel left out.
void LinePixels(int x0, int y0, int x1, int y1, const std::function<void(int, int)>& plot);

// Red, green and blue (0..255 each) as the 0x00RRGGBB pixel word of an image surface.
inline constexpr std::uint32_t PackRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}
// A colour as the pixel word of an image surface.
std::uint32_t Pixel(COLORREF c);

// Raw pixel access of an image surface (flushed before, marked dirty by Done).
struct Pixels {
  std::uint8_t* data = nullptr;
  int stride = 0, width = 0, height = 0;
  std::uint32_t& At(int x, int y) const { return *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4); }
};
Pixels PixelsOf(cairo_surface_t* surface);
void Done(cairo_surface_t* surface);

}  // namespace winapi::detail
