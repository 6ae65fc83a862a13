/*
 * Turns shapes, boxes and lines into changed pixels of a device context's image surface. Brush and
 * pen lookups give a Paint, geometry is drawn into a Coverage mask cut to the effective clip, and
 * Apply mixes the paint in under that mask, so overlapping parts of one figure are mixed once.
 * Boxes skip the mask and go through FillBox straight to row spans. Writing to surface memory
 * starts with PixelsOf and ends with Done, which keep Cairo's view and the memory in step.
 * One-pixel pens are plotted pixel by pixel; wide pens are stroked by Cairo after their dashes
 * have been cut here.
 */
#include "winapi/detail/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "winapi/gdi.h"

namespace winapi::detail {

namespace {

// Pixels per inch assumed by the fixed mapping modes, whatever the surface.
constexpr double kDpi = 96.0;

// Units per inch of the fixed mapping modes.
double UnitsPerInch(int mapMode) {
  switch (mapMode) {
    case MM_LOMETRIC: return 254.0;
    case MM_HIMETRIC: return 2540.0;
    case MM_LOENGLISH: return 100.0;
    case MM_HIENGLISH: return 1000.0;
    case MM_TWIPS: return 1440.0;
    // Zero tells LogicalToDevice that the mode has no fixed scale.
    default: return 0.0;
  }
}

}  // namespace

// Builds the page mapping first and puts the world transform in front of it only in advanced
// graphics mode. In MM_LOENGLISH with zero origins the scale is 96 / 100, so the point (100, 100)
// lands on (96, -96): the fixed modes count y upwards, hence the negative sy.
cairo_matrix_t LogicalToDevice(const DcSettings& s) {
  double sx = 1, sy = 1;
  if (const double upi = UnitsPerInch(s.mapMode); upi > 0) {
    sx = kDpi / upi;
    sy = -kDpi / upi;
  } else if (s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) {
    // A zero window extent would divide by zero; the axis then keeps scale 1. The cast makes the
    // division a floating one, so extents 1 to 2 give 0.5 and not 0.
    sx = s.windowExt.cx != 0 ? static_cast<double>(s.viewportExt.cx) / s.windowExt.cx : 1;
    sy = s.windowExt.cy != 0 ? static_cast<double>(s.viewportExt.cy) / s.windowExt.cy : 1;
  }
  // device = (page - windowOrg) * scale + viewportOrg
  cairo_matrix_t page;
  // The formula multiplied out: the scaled window origin goes into the translation, because Cairo
  // scales a point before it adds the offset.
  cairo_matrix_init(&page, sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy);
  if (s.graphicsMode != GM_ADVANCED) return page;
  cairo_matrix_t world;
  cairo_matrix_init(&world, s.world.eM11, s.world.eM12, s.world.eM21, s.world.eM22, s.world.eDx, s.world.eDy);
  cairo_matrix_t out;
  cairo_matrix_multiply(&out, &world, &page);  // world first, then page to device
  return out;
}

// The origin is added to the finished translation, so it counts in surface pixels and is neither
// scaled nor rotated.
cairo_matrix_t LogicalToSurface(const DeviceContext& dc) {
  cairo_matrix_t m = LogicalToDevice(dc.settings);
  m.x0 += dc.origin.x;
  m.y0 += dc.origin.y;
  return m;
}

// The comparison is exact. Scaling and mirroring pass; a quarter turn does not, although it maps
// axes onto axes.
bool KeepsAxes(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0; }

cairo_region_t* EffectiveClip(const DeviceContext& dc) {
  // Without a surface nothing may be painted, but the caller still gets a region that it has to
  // destroy.
  if (dc.surface == nullptr) return cairo_region_create();
  const cairo_rectangle_int_t bounds{0, 0, cairo_image_surface_get_width(dc.surface),
                                     cairo_image_surface_get_height(dc.surface)};
  // The visible part is already in surface coordinates. It is copied because the intersections
  // below change the region in place.
  cairo_region_t* r = dc.clip != nullptr ? cairo_region_copy(dc.clip) : cairo_region_create_rectangle(&bounds);
  cairo_region_intersect_rectangle(r, &bounds);
  if (dc.settings.clipRegion) {
    // The clip region is kept relative to the context's origin, so a copy is moved to surface
    // coordinates and the context's own region stays as it was.
    cairo_region_t* c = cairo_region_copy(dc.settings.clipRegion.get());
    cairo_region_translate(c, dc.origin.x, dc.origin.y);
    cairo_region_intersect(r, c);
    cairo_region_destroy(c);
  }
  return r;
}

cairo_rectangle_int_t Intersect(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
  // The edges are computed in 64 bits because x + width may exceed an int. For {0, 0, 10, 10} and
  // {8, -2, 10, 5} the edges are 8 to 10 and 0 to 3, giving {8, 0, 2, 3}.
  const long long x0 = std::max<long long>(a.x, b.x), y0 = std::max<long long>(a.y, b.y);
  const long long x1 = std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
  const long long y1 = std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
  // Rectangles that only touch are empty too. Both sizes become 0 together, so callers may test
  // the width alone.
  if (x1 <= x0 || y1 <= y0) return cairo_rectangle_int_t{0, 0, 0, 0};
  return cairo_rectangle_int_t{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

namespace {

// The one rectangle of a region; false when it has several. An empty region gives 0 x 0.
bool OneRectangle(const cairo_region_t* region, cairo_rectangle_int_t* box) {
  const int n = cairo_region_num_rectangles(region);
  if (n > 1) return false;
  *box = cairo_rectangle_int_t{0, 0, 0, 0};
  if (n == 1) cairo_region_get_rectangle(region, 0, box);
  return true;
}

}  // namespace

// Narrows the surface bounds by the visible part and then by the clip region, the same order as
// EffectiveClip. It gives up as soon as one of them has several rectangles, even if their
// intersection would be a single one; the box then holds a partial result that must not be used.
bool EffectiveClipBox(const DeviceContext& dc, cairo_rectangle_int_t* box) {
  if (dc.surface == nullptr) {
    *box = cairo_rectangle_int_t{0, 0, 0, 0};
    return true;
  }
  *box = cairo_rectangle_int_t{0, 0, cairo_image_surface_get_width(dc.surface), cairo_image_surface_get_height(dc.surface)};
  cairo_rectangle_int_t part;
  if (dc.clip != nullptr) {
    if (!OneRectangle(dc.clip, &part)) return false;
    *box = Intersect(*box, part);
  }
  if (dc.settings.clipRegion) {
    if (!OneRectangle(dc.settings.clipRegion.get(), &part)) return false;
    // The rectangle is a local copy, so it can be moved to surface coordinates without copying the
    // region.
    part.x += dc.origin.x;
    part.y += dc.origin.y;
    *box = Intersect(*box, part);
  }
  return true;
}

// Collects the rectangles in one path and clips once, since clipping per rectangle would intersect
// them. The context should have no current path, as it would join the clip. An empty region leaves
// an empty path, which clips everything away.
void ClipToRegion(cairo_t* cr, const cairo_region_t* region) {
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

void ClipToDc(cairo_t* cr, const DeviceContext& dc) {
  cairo_rectangle_int_t box;
  // Several rectangles need the real region; the single box handled below is the cheaper case.
  if (!EffectiveClipBox(dc, &box)) {
    cairo_region_t* clip = EffectiveClip(dc);
    ClipToRegion(cr, clip);
    cairo_region_destroy(clip);
    return;
  }
  // A context without a surface has an empty box and must not count as whole, or nothing would be
  // clipped.
  const bool whole = dc.surface != nullptr && box.x == 0 && box.y == 0 &&
                     box.width == cairo_image_surface_get_width(dc.surface) &&
                     box.height == cairo_image_surface_get_height(dc.surface);
  if (whole) return;
  // An empty clip adds no rectangle: everything is clipped away.
  if (box.width > 0 && box.height > 0) cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
}

// Returns false for a pixel the paint leaves alone and then does not write the output, so the
// caller must skip that pixel.
bool Paint::At(int x, int y, std::uint32_t* out) const {
  if (none) return false;
  if (tile.empty()) {
    *out = color;
    return true;
  }
  // The remainder takes the sign of the dividend, so pixels left of or above the origin need one
  // tile added: with origin 0 and width 8, x = -3 gives -3 and then 5.
  int tx = (x - originX) % tileWidth;
  int ty = (y - originY) % tileHeight;
  if (tx < 0) tx += tileWidth;
  if (ty < 0) ty += tileHeight;
  const std::size_t i = static_cast<std::size_t>(ty) * static_cast<std::size_t>(tileWidth) + static_cast<std::size_t>(tx);
  if (!tileOn[i]) return false;
  *out = tile[i];
  return true;
}

// A COLORREF keeps red in its lowest byte, the surface in bits 16 to 23, so the bytes are
// reordered: 0x00563412 becomes 0x00123456.
std::uint32_t Pixel(COLORREF c) { return PackRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

namespace {

// 8×8 hatch patterns: whether pixel (x, y) of the tile is on a hatch line.
bool HatchAt(int hatch, int x, int y) {
  // The lines sit on the tile's edge or diagonals so that they join up when repeated: the diagonal
  // leaving at (7, 7) goes on at (0, 0) of the next tile. As y grows downwards, x == y falls from
  // left to right.
  const bool horizontal = y == 7, vertical = x == 7, forward = x == y, backward = x + y == 7;
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    case HS_DIAGCROSS: return forward || backward;
    default: return false;
  }
}

}  // namespace

Paint SolidPaint(const DeviceContext& dc, COLORREF color) {
  return SolidPaintOf(IsMonochrome(dc), color);
}

// The tile stays empty, which marks the paint as one colour and opens the fast copying paths of
// MixSpan and FillInside.
Paint SolidPaintOf(bool monochrome, COLORREF color) {
  Paint p;
  p.color = Pixel(monochrome ? NearestMonochrome(color) : color);
  return p;
}

Paint BrushPaint(const DeviceContext& dc, HBRUSH handle) {
  COLORREF color;
  const auto value = reinterpret_cast<ULONG_PTR>(handle);
  // Small handle values are not objects but a system colour index plus one, as window classes use
  // them for backgrounds: 6 stands for index 5. They must be caught before the object lookup.
  if (value >= 1 && value <= 31) return SolidPaint(dc, GetSysColor(static_cast<int>(value - 1)));
  auto b = FindObject<Brush>(handle, Kind::Brush);
  Paint p;
  // An unknown handle paints nothing, just like a null brush.
  if (!b || b->style == BS_NULL) {
    p.none = true;
    return p;
  }
  if (b->style == BS_SOLID) {
    color = b->color;
    // The stock DC brush has no fixed colour of its own; each context supplies it.
    if (b->stock && handle == GetStockObject(DC_BRUSH)) color = dc.settings.dcBrushColor;
    return SolidPaint(dc, color);
  }
  const bool mono = IsMonochrome(dc);
  auto fit = [&](COLORREF c) { return Pixel(mono ? NearestMonochrome(c) : c); };
  // The tile is anchored to the context's origin plus its brush origin, so the pattern moves with
  // the context instead of sticking to the surface.
  p.originX = dc.origin.x + dc.settings.brushOrg.x;
  p.originY = dc.origin.y + dc.settings.brushOrg.y;
  if (b->style == BS_HATCHED) {
    p.tileWidth = p.tileHeight = 8;
    const bool opaque = dc.settings.bkMode == OPAQUE;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool line = HatchAt(b->hatch, x, y);
        // Gap pixels get the background colour even in transparent mode; there the mask entry of 0
        // keeps them from being painted.
        p.tile.push_back(line ? fit(b->color) : fit(dc.settings.bkColor));
        p.tileOn.push_back(line || opaque ? 1 : 0);
      }
    }
    return p;
  }
  p.tileWidth = b->patternWidth;
  p.tileHeight = b->patternHeight;
  // Pattern pixels are turned into final surface colours here, so At only has to look them up. In
  // a monochrome pattern any pixel that is not black counts as white.
  for (std::uint32_t v : b->pattern) {
    // A monochrome pattern paints its black pixels in the text colour, white in the background.
    if (b->patternMonochrome) v = (v & 0xFFFFFF) ? fit(dc.settings.bkColor) : fit(dc.settings.textColor);
    else if (mono) v = Pixel(NearestMonochrome(RGB(v >> 16, v >> 8, v)));
    p.tile.push_back(v & 0xFFFFFF);
    p.tileOn.push_back(1);
  }
  // Elsewhere an empty tile means a solid colour, so a pattern without pixels would paint black if
  // it were not marked as none.
  if (p.tile.empty()) p.none = true;
  return p;
}

Pixels PixelsOf(cairo_surface_t* surface) {
  // Drawing that Cairo still holds back must reach the memory before it is read or changed
  // directly.
  cairo_surface_flush(surface);
  Pixels p;
  p.data = cairo_image_surface_get_data(surface);
  p.stride = cairo_image_surface_get_stride(surface);
  p.width = cairo_image_surface_get_width(surface);
  p.height = cairo_image_surface_get_height(surface);
  return p;
}

// Tells Cairo that the memory was changed behind its back, so that it does not go on using cached
// contents. Call it after the last direct write.
void Done(cairo_surface_t* surface) { cairo_surface_mark_dirty(surface); }

Coverage::Coverage(const DeviceContext& dc, cairo_rectangle_int_t box) {
  // A clip of one rectangle takes in the whole mask cut to it: the mask's own bounds clip, and
  // no region is made. A clip of several keeps its region for the mask's drawing and for Set.
  cairo_rectangle_int_t clipBox;
  if (EffectiveClipBox(dc, &clipBox)) {
    box_ = Intersect(box, clipBox);
  } else {
    clip_ = EffectiveClip(dc);
    // The mask shrinks to the extents of what the clip leaves of the box, which may still contain
    // pixels outside the clip; the clip region kept alongside rules those out.
    cairo_region_t* b = cairo_region_create_rectangle(&box);
    cairo_region_intersect(b, clip_);
    cairo_region_get_extents(b, &box_);
    cairo_region_destroy(b);
  }
  // Nothing to cover: the mask and its context stay null, which is what empty() reports and what
  // makes Set and Apply do nothing.
  if (box_.width <= 0 || box_.height <= 0) return;
  mask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, box_.width, box_.height);
  cr_ = cairo_create(mask_);
  // Shifts the mask so that callers draw in surface coordinates. It has to come before the clip,
  // whose rectangles are in surface coordinates as well.
  cairo_translate(cr_, -box_.x, -box_.y);
  if (clip_ != nullptr) ClipToRegion(cr_, clip_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
}

// The pointers are tested one by one because the constructor may stop early, and a region exists
// only for a clip of several rectangles.
Coverage::~Coverage() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (mask_ != nullptr) cairo_surface_destroy(mask_);
  if (clip_ != nullptr) cairo_region_destroy(clip_);
}

void Coverage::Set(int x, int y) {
  if (mask_ == nullptr) return;
  // The index into the mask below is not checked again, so pixels outside the box have to be
  // dropped here.
  if (x < box_.x || y < box_.y || x >= box_.x + box_.width || y >= box_.y + box_.height) return;
  if (clip_ != nullptr && !cairo_region_contains_point(clip_, x, y)) return;
  // Pixels are set straight into the mask's memory; Apply reads the memory, not Cairo.
  cairo_image_surface_get_data(mask_)[(y - box_.y) * cairo_image_surface_get_stride(mask_) + (x - box_.x)] = 0xFF;
}

namespace {

// Puts one colour into the low three bytes of pixels x0 … x1 - 1 of a row, keeping the top
// byte: four pixels at a time.
inline void CopySpan(std::uint32_t* row, int x0, int x1, std::uint32_t color) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  // The colour's top byte must be 0, as it is or-ed over the kept top byte of the pixel.
  const Four keep = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  const Four colors = {color, color, color, color};
  int x = x0;
  // The copies through memcpy allow any start, as row + x need not be aligned to 16 bytes. For
  // pixels 3 to 11 the blocks are 3 to 6 and 7 to 10, and the last loop does pixel 11.
  for (; x + 4 <= x1; x += 4) {
    Four four;
    std::memcpy(&four, row + x, sizeof four);
    four = (four & keep) | colors;
    std::memcpy(row + x, &four, sizeof four);
  }
  for (; x < x1; ++x) row[x] = (row[x] & 0xFF000000) | color;
}

// Combines the paint into pixels x0 … x1 - 1 of row y of the surface.
void MixSpan(const Pixels& px, int y, int x0, int x1, const Paint& paint, int rop2) {
  // The row pointer starts at surface column 0, so x serves both as index and as the surface
  // position the tile is looked up by.
  std::uint32_t* row = &px.At(0, y);
  if (paint.tile.empty() && rop2 == R2_COPYPEN) {
    CopySpan(row, x0, x1, paint.color);
    return;
  }
  for (int x = x0; x < x1; ++x) {
    std::uint32_t p;
    if (!paint.At(x, y, &p)) continue;
    // The mode minus one is a truth table of pen and destination bits: R2_XORPEN is 7, so bits 1
    // and 2 are set and the result is the exclusive or.
    row[x] = (row[x] & 0xFF000000) | MixRop2(rop2, p, row[x]);
  }
}

}  // namespace

void Coverage::Apply(DeviceContext& dc, const Paint& paint, int rop2) {
  // R2_NOP leaves the destination as it is, so the surface is not even marked as changed.
  if (mask_ == nullptr || dc.surface == nullptr || paint.none || rop2 == R2_NOP) return;
  cairo_surface_flush(mask_);
  const std::uint8_t* m = cairo_image_surface_get_data(mask_);
  const int ms = cairo_image_surface_get_stride(mask_);
  const Pixels px = PixelsOf(dc.surface);
  for (int y = 0; y < box_.height; ++y) {
    // The mask starts at the box's corner, so its rows and columns are shifted by the box to reach
    // the surface. No clip test is needed, since the mask was cut to the clip as it was filled. A
    // row 00 FF FF 00 FF gives the spans 1 to 2 and 4 to 4.
    const std::uint8_t* row = m + y * ms;
    // Each run of set mask pixels is one span.
    for (int x = 0; x < box_.width;) {
      if (row[x] < 0x80) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < box_.width && row[x] >= 0x80) ++x;
      MixSpan(px, box_.y + y, box_.x + start, box_.x + x, paint, rop2);
    }
  }
  Done(dc.surface);
}

namespace {

// Expects a rectangle that lies within the surface, as nothing is checked here; FillBox passes
// only clipped ones and brackets the calls with PixelsOf and Done.
void FillInside(const Pixels& px, const cairo_rectangle_int_t& r, const Paint& paint, int rop2) {
  if (paint.tile.empty() && rop2 == R2_COPYPEN && r.width == 1) {
    // A one-pixel column (a line of a grid, an edge): straight down the rows.
    auto* at = reinterpret_cast<std::uint8_t*>(&px.At(r.x, r.y));
    // The stride counts bytes, so the step is made on a byte pointer.
    for (int y = 0; y < r.height; ++y, at += px.stride) {
      auto* pixel = reinterpret_cast<std::uint32_t*>(at);
      *pixel = (*pixel & 0xFF000000) | paint.color;
    }
  } else if (paint.tile.empty() && rop2 == R2_COPYPEN) {
    for (int y = r.y; y < r.y + r.height; ++y) CopySpan(&px.At(0, y), r.x, r.x + r.width, paint.color);
  } else {
    for (int y = r.y; y < r.y + r.height; ++y) MixSpan(px, y, r.x, r.x + r.width, paint, rop2);
  }
}

}  // namespace

void FillBox(DeviceContext& dc, cairo_rectangle_int_t box, const Paint& paint, int rop2) {
  if (dc.surface == nullptr || paint.none || rop2 == R2_NOP || box.width <= 0 || box.height <= 0) return;
  // The usual clip is one rectangle: the box is cut to it without making a region.
  cairo_rectangle_int_t clip;
  if (EffectiveClipBox(dc, &clip)) {
    const cairo_rectangle_int_t inside = Intersect(clip, box);
    // Testing the width is enough, because Intersect returns 0 x 0 for an empty result.
    if (inside.width <= 0) return;
    FillInside(PixelsOf(dc.surface), inside, paint, rop2);
    Done(dc.surface);
    return;
  }
  cairo_region_t* inside = EffectiveClip(dc);
  cairo_region_intersect_rectangle(inside, &box);
  const int n = cairo_region_num_rectangles(inside);
  if (n > 0) {
    const Pixels px = PixelsOf(dc.surface);
    // The rectangles of a region do not overlap, so each pixel is mixed once; with an exclusive
    // or, a second pass would undo the first.
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(inside, i, &r);
      FillInside(px, r, paint, rop2);
    }
    Done(dc.surface);
  }
  cairo_region_destroy(inside);
}

cairo_rectangle_int_t PathBox(const PathBuilder& build, bool stroke, double lineWidth) {
  // Only measures: the extents calls ignore surface size and clip, so one pixel is enough, and the
  // surface is kept for later calls.
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  build(cr);
  double x0, y0, x1, y1;
  if (stroke) {
    cairo_set_line_width(cr, lineWidth);
    // Square caps and long miters reach far beyond the line, so the box has room for the caps and
    // joins of other styles too.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  } else {
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  }
  cairo_destroy(cr);
  const double limit = 1 << 24;
  // Converting a double beyond the range of int is undefined, so values are clamped first.
  auto fit = [&](double v) { return static_cast<int>(std::clamp(v, -limit, limit)); };
  // One spare pixel on each side covers rounding: extents of 2.3 to 5.6 give 1 to 7, a width of 6.
  const int l = fit(std::floor(x0)) - 1, t = fit(std::floor(y0)) - 1;
  const int r = fit(std::ceil(x1)) + 1, b = fit(std::ceil(y1)) + 1;
  if (r <= l || b <= t) return {0, 0, 0, 0};
  return {l, t, r - l, b - t};
}

// The builder runs twice, first to measure and then to draw, so it must produce the same path both
// times.
void FillShape(DeviceContext& dc, const PathBuilder& build, cairo_fill_rule_t rule, const Paint& paint, int rop2) {
  if (paint.none || dc.surface == nullptr) return;
  Coverage cov(dc, PathBox(build, false, 0));
  if (cov.empty()) return;
  build(cov.cr());
  cairo_set_fill_rule(cov.cr(), rule);
  cairo_fill(cov.cr());
  cov.Apply(dc, paint, rop2);
}

bool IsFar(const std::vector<LineStrip>& lines) {
  for (const auto& l : lines) {
    for (double v : l.xy) {
      // Written as a negation so that a NaN coordinate counts as far.
      if (!(v > -kFarLimit && v < kFarLimit)) return true;
    }
  }
  return false;
}

namespace {

// One edge of the safe box, for polygon clipping: which side is inside and where a segment
// crosses it.
struct Edge {
  int axis;     // 0: x, 1: y
  double limit;
  bool keepBelow;
  bool Inside(double x, double y) const {
    const double v = axis == 0 ? x : y;
    return keepBelow ? v <= limit : v >= limit;
  }
  // Called only for ends on different sides of the limit, so the divisor is not 0. The clipped
  // coordinate is set to the limit itself, free of rounding. With an x limit of 10, a segment from
  // (0, 0) to (20, 40) gives t = 0.5 and the point (10, 20).
  void Cross(double x0, double y0, double x1, double y1, double* x, double* y) const {
    const double t = axis == 0 ? (limit - x0) / (x1 - x0) : (limit - y0) / (y1 - y0);
    *x = axis == 0 ? limit : x0 + (x1 - x0) * t;
    *y = axis == 0 ? y0 + (y1 - y0) * t : limit;
  }
};

// Sutherland–Hodgman clipping: the polygon is cut by one edge at a time, and the output of one
// pass is the input of the next.
std::vector<double> ClipPolygon(std::vector<double> xy) {
  const Edge edges[4] = {{0, kFarLimit, true}, {0, -kFarLimit, false}, {1, kFarLimit, true}, {1, -kFarLimit, false}};
  for (const Edge& e : edges) {
    std::vector<double> out;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const double x0 = xy[2 * i], y0 = xy[2 * i + 1];
      // The index wraps round, so the side from the last point back to the first is clipped as
      // well.
      const double x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
      const bool in0 = e.Inside(x0, y0), in1 = e.Inside(x1, y1);
      if (in0) out.insert(out.end(), {x0, y0});
      if (in0 != in1) {
        double x, y;
        e.Cross(x0, y0, x1, y1, &x, &y);
        out.insert(out.end(), {x, y});
      }
    }
    xy = std::move(out);
    if (xy.empty()) break;
  }
  return xy;
}

// The part of a segment inside the safe box (Liang–Barsky); false when none.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1) {
  // The visible part is the range t0 to t1 along the segment. A negative p enters the box and
  // raises t0, a positive one leaves it and lowers t1. With L as the limit, a level segment from
  // -2L to 2L gives 0.25 and 0.75, hence -L to L.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 + kFarLimit, kFarLimit - x0, y0 + kFarLimit, kFarLimit - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either wholly outside or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // The new start waits in ax and ay because the new end is still computed from the old start.
  const double ax = x0 + dx * t0, ay = y0 + dy * t0;
  x1 = x0 + dx * t1, y1 = y0 + dy * t1;
  x0 = ax, y0 = ay;
  return true;
}

}  // namespace

std::vector<LineStrip> ClipFar(const std::vector<LineStrip>& lines, bool fill) {
  std::vector<LineStrip> out;
  for (const LineStrip& l : lines) {
    if (fill) {
      std::vector<double> xy = ClipPolygon(l.xy);
      // Fewer than three points enclose no area.
      if (xy.size() >= 6) out.push_back(LineStrip{std::move(xy), true});
      continue;
    }
    std::vector<double> xy = l.xy;
    if (l.closed && xy.size() >= 4) xy.insert(xy.end(), {xy[0], xy[1]});
    // Each surviving segment becomes a strip of its own, so its ends receive caps instead of
    // joins.
    for (std::size_t i = 0; i + 3 < xy.size(); i += 2) {
      double x0 = xy[i], y0 = xy[i + 1], x1 = xy[i + 2], y1 = xy[i + 3];
      if (ClipSegment(x0, y0, x1, y1)) out.push_back(LineStrip{{x0, y0, x1, y1}, false});
    }
  }
  return out;
}

// Bresenham's algorithm, one pixel per step of the longer axis. From (0, 0) to (4, 2) it plots (0,
// 0), (1, 0), (2, 1) and (3, 1). A line whose ends coincide plots nothing.
void LinePixels(int x0, int y0, int x1, int y1, const std::function<void(int, int)>& plot) {
  const long long dx = std::llabs(static_cast<long long>(x1) - x0), dy = std::llabs(static_cast<long long>(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long steps = std::max(dx, dy);
  if (steps > (1 << 22)) steps = 1 << 22;  // across the whole safe box
  long long err = (dx > dy ? dx : -dy) / 2;
  int x = x0, y = y0;
  for (long long i = 0; i < steps; ++i) {
    plot(x, y);
    // Both tests need the error as it was before this step; the first one already changes err.
    const long long e = err;
    if (e > -dx) err -= dy, x += sx;
    if (e < dy) err += dx, y += sy;
  }
}

COLORREF PenColor(const DeviceContext& dc) {
  auto pen = FindObject<Pen>(dc.settings.pen, Kind::Pen);
  if (!pen) return 0;
  // As with the DC brush, the stock DC pen takes its colour from the context.
  if (pen->stock && dc.settings.pen == GetStockObject(DC_PEN)) return dc.settings.dcPenColor;
  return pen->color;
}

StrokeStyle PenStyle(const DeviceContext& dc) {
  StrokeStyle s;
  auto pen = FindObject<Pen>(dc.settings.pen, Kind::Pen);
  if (!pen || pen->style == PS_NULL) {
    s.none = true;
    return s;
  }
  const cairo_matrix_t m = LogicalToDevice(dc.settings);
  // The square root of the determinant averages the scale of both axes: factors 2 and 8 give 4, so
  // a pen of width 3 becomes 12 pixels wide.
  const double scale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
  const double width = pen->width * scale;
  s.insideFrame = pen->style == PS_INSIDEFRAME;
  // A plain pen of width 1 stays cosmetic up to a scale of 1.5 and is wide at 2.
  s.cosmetic = !pen->geometric && width <= 1.5;
  s.width = std::max(1.0, width);
  switch (pen->endCap) {
    case PS_ENDCAP_FLAT: s.cap = CAIRO_LINE_CAP_BUTT; break;
    case PS_ENDCAP_SQUARE: s.cap = CAIRO_LINE_CAP_SQUARE; break;
    default: s.cap = CAIRO_LINE_CAP_ROUND; break;
  }
  switch (pen->join) {
    case PS_JOIN_BEVEL: s.join = CAIRO_LINE_JOIN_BEVEL; break;
    case PS_JOIN_MITER: s.join = CAIRO_LINE_JOIN_MITER; break;
    default: s.join = CAIRO_LINE_JOIN_ROUND; break;
  }
  // Cosmetic styles count pixels; geometric styles scale with the pen's width.
  static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3},
      kAlternate{1, 1};
  const std::vector<int>* pattern = nullptr;
  switch (pen->style) {
    case PS_DASH: pattern = &kDash; break;
    case PS_DOT: pattern = &kDot; break;
    case PS_DASHDOT: pattern = &kDashDot; break;
    case PS_DASHDOTDOT: pattern = &kDashDotDot; break;
    case PS_ALTERNATE: pattern = &kAlternate; break;
    default: break;
  }
  if (pen->style == PS_USERSTYLE) {
    for (DWORD v : pen->userStyle) {
      // At least one pixel per entry, because the cosmetic plotter counts whole pixels and always
      // plots one before it moves on.
      s.cosmeticPattern.push_back(static_cast<int>(std::max<DWORD>(v, 1)));
      s.dashes.push_back(std::max(0.0, static_cast<double>(v) * scale));
    }
  } else if (pattern != nullptr && (s.cosmetic || pen->geometric)) {
    s.cosmeticPattern = *pattern;
    // The table fits a pen 3 pixels wide: at width 6 a dash of 18 and a gap of 6 become 36 and 12.
    for (int v : *pattern) s.dashes.push_back(v * s.width / 3.0);
  }
  // Wide pens made by CreatePen draw their styles solid.
  if (!pen->geometric && !s.cosmetic) s.dashes.clear();
  return s;
}

namespace {

// The dashes of polylines: the pattern of on and off lengths runs on along each line from
// `offset` into the pattern; a closed line is opened at its first point.
std::vector<LineStrip> Dashed(const std::vector<LineStrip>& lines, const std::vector<double>& pattern, double offset) {
  double period = 0;
  for (double d : pattern) period += d;
  // A pattern without length could never advance along a line, so the line stays solid.
  if (period <= 0) return lines;
  std::vector<LineStrip> out;
  for (const LineStrip& l : lines) {
    std::vector<double> xy = l.xy;
    if (l.closed && xy.size() >= 4) xy.insert(xy.end(), {xy[0], xy[1]});
    std::size_t phase = 0;
    // Finds the entry the offset falls into: with the pattern 3, 3 and offset 0.5, the first dash
    // has 2.5 left.
    double pos = std::fmod(offset, period);
    while (pos >= pattern[phase]) pos -= pattern[phase], phase = (phase + 1) % pattern.size();
    double left = pattern[phase] - pos;  // of the current dash or gap
    bool on = (phase % 2) == 0;
    if (on) out.push_back(LineStrip{{xy[0], xy[1]}, false});
    for (std::size_t i = 0; i + 3 < xy.size(); i += 2) {
      const double x0 = xy[i], y0 = xy[i + 1], x1 = xy[i + 2], y1 = xy[i + 3];
      const double length = std::hypot(x1 - x0, y1 - y0);
      double done = 0;
      int guard = 0;
      // Cuts the segment wherever a dash or gap ends. With the pattern 3, 3 and offset 0.5, a
      // segment of length 10 is cut at 2.5, 5.5 and 8.5. The guard bounds the work for tiny
      // patterns on long segments.
      while (length - done > left && ++guard < 100000) {
        done += left;
        const double t = done / length;
        const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        if (on) out.back().xy.insert(out.back().xy.end(), {x, y});
        else out.push_back(LineStrip{{x, y}, false});
        on = !on;
        phase = (phase + 1) % pattern.size();
        left = pattern[phase];
      }
      // What remains of the dash or gap carries over to the next segment; in that example 1.5 of
      // the gap.
      left -= length - done;
      // A dash that runs past a corner keeps the corner as a point, so the stroke makes a join
      // there.
      if (on) out.back().xy.insert(out.back().xy.end(), {x1, y1});
    }
  }
  std::vector<LineStrip> kept;
  for (auto& l : out) {
    if (l.xy.size() >= 4) kept.push_back(std::move(l));
  }
  return kept;
}

}  // namespace

void StrokePolylines(DeviceContext& dc, const std::vector<LineStrip>& given, const StrokeStyle& style, int rop2) {
  if (style.none || dc.surface == nullptr || given.empty()) return;
  const std::vector<LineStrip> clipped = IsFar(given) ? ClipFar(given, false) : std::vector<LineStrip>{};
  const std::vector<LineStrip>& lines = clipped.empty() ? given : clipped;
  const Paint pen = SolidPaint(dc, PenColor(dc));
  if (style.cosmetic) {
    // The limits start the wrong way round, so lines without points leave maxX below minX and
    // nothing is drawn.
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (const auto& l : lines) {
      for (std::size_t i = 0; i + 1 < l.xy.size(); i += 2) {
        // Clamped to values an int can hold, with the same limits as the plotted points below.
        const double cx = std::clamp(l.xy[i], -1e7, 1e7), cy = std::clamp(l.xy[i + 1], -1e7, 1e7);
        minX = std::min(minX, static_cast<int>(std::floor(cx)));
        minY = std::min(minY, static_cast<int>(std::floor(cy)));
        maxX = std::max(maxX, static_cast<int>(std::floor(cx)));
        maxY = std::max(maxY, static_cast<int>(std::floor(cy)));
      }
    }
    if (maxX < minX) return;
    const cairo_rectangle_int_t box{minX, minY, maxX - minX + 1, maxY - minY + 1};
    // Gap pixels need a mask of their own, as they may be painted in the background colour after
    // the dashes.
    Coverage on(dc, box), gap(dc, box);
    if (on.empty()) return;
    // The style pattern runs on along the whole figure.
    std::size_t phase = 0;
    int left = style.cosmeticPattern.empty() ? 0 : style.cosmeticPattern[0];
    auto plot = [&](int x, int y) {
      if (style.cosmeticPattern.empty()) return on.Set(x, y);
      if ((phase & 1) == 0) on.Set(x, y);
      else gap.Set(x, y);
      // With the pattern 3, 3 the pixels 0 to 2 go to the dash mask and 3 to 5 to the gap mask.
      if (--left <= 0) {
        phase = (phase + 1) % style.cosmeticPattern.size();
        left = style.cosmeticPattern[phase];
      }
    };
    for (const auto& l : lines) {
      const std::size_t n = l.xy.size() / 2;
      auto pt = [&](std::size_t i) {
        // Pixel centres lie at halves, so 3.5 becomes pixel 3.
        return POINT{static_cast<LONG>(std::lround(std::clamp(l.xy[2 * i], -1e7, 1e7) - 0.5)),
                     static_cast<LONG>(std::lround(std::clamp(l.xy[2 * i + 1], -1e7, 1e7) - 0.5))};
      };
      // Each line leaves out its end pixel and the next one starts with it, so the pattern counts
      // a shared corner once.
      for (std::size_t i = 0; i + 1 < n; ++i) {
        const POINT a = pt(i), b = pt(i + 1);
        LinePixels(a.x, a.y, b.x, b.y, plot);
      }
      if (l.closed && n > 1) {
        const POINT a = pt(n - 1), b = pt(0);
        LinePixels(a.x, a.y, b.x, b.y, plot);
      }
    }
    on.Apply(dc, pen, rop2);
    if (dc.settings.bkMode == OPAQUE && !style.cosmeticPattern.empty()) {
      gap.Apply(dc, SolidPaint(dc, dc.settings.bkColor), rop2);
    }
    return;
  }
  // Cairo's strokes without antialiasing lose dash patterns and run separate figures of one
  // path together when joins are round, so the lines are cut into their dashes here and each
  // piece is stroked on its own; a dash keeps its caps and the joins inside it.
  const std::vector<LineStrip> pieces = style.dashes.empty() ? lines : Dashed(lines, style.dashes, 0.5);
  auto add = [](cairo_t* cr, const LineStrip& l) {
    for (std::size_t i = 0; i + 1 < l.xy.size(); i += 2) {
      if (i == 0) cairo_move_to(cr, l.xy[i], l.xy[i + 1]);
      else cairo_line_to(cr, l.xy[i], l.xy[i + 1]);
    }
    if (l.closed) cairo_close_path(cr);
  };
  // The box is measured over all pieces together, with the same path steps that draw them below.
  Coverage cov(dc, PathBox([&](cairo_t* cr) { for (const auto& l : pieces) add(cr, l); }, true, style.width));
  if (cov.empty()) return;
  cairo_t* cr = cov.cr();
  cairo_set_line_width(cr, style.width);
  cairo_set_line_cap(cr, style.cap);
  cairo_set_line_join(cr, style.join);
  // The pieces are stroked one by one into the same mask, so pixels where they overlap are still
  // mixed into the surface once.
  for (const auto& l : pieces) {
    add(cr, l);
    cairo_stroke(cr);
  }
  cov.Apply(dc, pen, rop2);
}

}  // namespace winapi::detail
