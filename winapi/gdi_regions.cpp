// Regions (sets of pixels as y-x banded rectangles) and the clip region of a context.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "winapi/detail/figures.h"
#include "winapi/detail/regions.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace winapi::detail {

// Draws the figures as a mask without antialiasing and collects the covered runs row by row. The
// caller owns the result, which is an empty region rather than null when the box has no area.
cairo_region_t* RegionFromFigures(const Figures& f, cairo_fill_rule_t rule) {
  const cairo_rectangle_int_t box = PathBox([&](cairo_t* cr) { AppendToCairo(cr, f, 0, 0); }, false, 0);
  cairo_region_t* out = cairo_region_create();
  // The product is taken in 64 bits, since two int sides could overflow. A box of 8192 by 8192 is
  // exactly 1 << 26 pixels and still passes.
  if (box.width <= 0 || box.height <= 0 || static_cast<long long>(box.width) * box.height > (1LL << 26)) return out;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Moves the box's corner to mask pixel (0, 0); the same offset is added back when a run is
  // stored.
  cairo_translate(cr, -box.x, -box.y);
  AppendToCairo(cr, f, 0, 0);
  cairo_set_fill_rule(cr, rule);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < box.height; ++y) {
    const unsigned char* row = data + y * stride;
    for (int x = 0; x < box.width;) {
      if (row[x] < 0x80) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < box.width && row[x] >= 0x80) ++x;
      // One run is one row high. With box.x = 10, covered columns 3 to 6 give start = 3 and x = 7,
      // so the rectangle is at x = 13 and 4 wide. The union merges it with neighbouring runs.
      const cairo_rectangle_int_t run{box.x + start, box.y + y, x - start, 1};
      cairo_region_union_rectangle(out, &run);
    }
  }
  cairo_surface_destroy(mask);
  return out;
}

// Gives a borrowed pointer that the caller must not destroy. CombineRgn, SetRectRgn and GetClipRgn
// replace the region inside the object, so a pointer fetched before such a call on the same handle
// must not be used after it.
cairo_region_t* RegionOf(HRGN region) {
  auto r = FindObject<Region>(region, Kind::Region);
  return r ? r->region : nullptr;
}

// Takes over the region: the caller must not destroy or use it as its own afterwards. DeleteObject
// on the handle is how the callers here give it up.
HRGN MakeRegion(cairo_region_t* region) {
  auto r = std::make_shared<Region>();
  // Releases the region a new Region object starts with before its pointer is overwritten, which
  // would leak it.
  cairo_region_destroy(r->region);
  r->region = region;
  return MakeHandle<HRGN>(AddObject(Kind::Region, r));
}

int RegionKind(const cairo_region_t* region) {
  const int n = cairo_region_num_rectangles(region);
  // The kind follows from the number of rectangles: none, exactly one, or more.
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace winapi::detail

namespace {

// Accepts corners in either order. Left 10 and right 4 give x = 4 and width 6; equal edges give a
// size of zero.
cairo_rectangle_int_t Ordered(int l, int t, int r, int b) {
  return cairo_rectangle_int_t{std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)};
}

HRGN FromFigures(const Figures& f, cairo_fill_rule_t rule) { return MakeRegion(RegionFromFigures(f, rule)); }

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  const cairo_rectangle_int_t rect = Ordered(l, t, r, b);
  return MakeRegion(cairo_region_create_rectangle(&rect));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  const cairo_rectangle_int_t box = Ordered(l, t, r, b);
  Figures f;
  // The ellipse inscribed in the box, right and bottom edges excluded.
  const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
  // The box 0, 0, 10, 6 gives the centre (5, 3) with radii 5 and 3.
  const double rx = box.width / 2.0, ry = box.height / 2.0;
  constexpr double k = 0.5522847498307936;
  // Four curves, a quarter turn each, run from the rightmost point through the bottom, left and
  // top back to the start. k scales the radii to the length of the control handles.
  f.MoveTo(cx + rx, cy);
  f.BezierTo(cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry);
  f.BezierTo(cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy);
  f.BezierTo(cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry);
  f.BezierTo(cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy);
  f.Close();
  return FromFigures(f, CAIRO_FILL_RULE_WINDING);
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int width, int height) {
  const cairo_rectangle_int_t box = Ordered(l, t, r, b);
  const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
  // The width is that of the whole corner ellipse, so it is halved, and then held to half the box
  // so that opposite corners can't overlap. A width of 30 on a box 20 wide gives min(15, 10) = 10.
  // A width of zero leaves square corners.
  const double rx = std::min(std::abs(width) / 2.0, box.width / 2.0);
  const double ry = std::min(std::abs(height) / 2.0, box.height / 2.0);
  constexpr double k = 0.5522847498307936;
  Figures f;
  f.MoveTo(x0 + rx, y0);
  f.LineTo(x1 - rx, y0);
  f.BezierTo(x1 - rx + rx * k, y0, x1, y0 + ry - ry * k, x1, y0 + ry);
  f.LineTo(x1, y1 - ry);
  f.BezierTo(x1, y1 - ry + ry * k, x1 - rx + rx * k, y1, x1 - rx, y1);
  f.LineTo(x0 + rx, y1);
  f.BezierTo(x0 + rx - rx * k, y1, x0, y1 - ry + ry * k, x0, y1 - ry);
  f.LineTo(x0, y0 + ry);
  f.BezierTo(x0, y0 + ry - ry * k, x0 + rx - rx * k, y0, x0 + rx, y0);
  f.Close();
  return FromFigures(f, CAIRO_FILL_RULE_WINDING);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode) {
  // Bad arguments are refused before anything is built, so these early returns have nothing to
  // free.
  if (points == nullptr || counts == nullptr || polygons < 1 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  Figures f;
  const POINT* p = points;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return nullptr;
    for (int k = 0; k < counts[i]; ++k) {
      if (k == 0) f.MoveTo(p[k].x, p[k].y);
      else f.LineTo(p[k].x, p[k].y);
    }
    f.Close();
    // The points of the polygons lie one after another, so p moves on by this polygon's count:
    // counts 3 and 4 put the second polygon at index 3.
    p += counts[i];
  }
  // The figures are filled together, so the mode decides about overlaps: where two polygons cover
  // the same pixels, ALTERNATE leaves a hole.
  return FromFigures(f, mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  const INT counts[1] = {count};
  return CreatePolyPolygonRgn(points, counts, 1, mode);
}

HRGN ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data) {
  // The size check has to come before the subtraction below, which is unsigned and would wrap for
  // a buffer shorter than the header.
  if (data == nullptr || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) return nullptr;
  const DWORD room = (size - sizeof(RGNDATAHEADER)) / sizeof(RECT);
  // Compares the count stated in the data with the whole rectangles that fit, so the loop stays
  // inside the size the caller gave. With a RECT of 16 bytes, 40 bytes after the header make room
  // for two.
  if (data->rdh.nCount > room) return nullptr;
  cairo_region_t* out = cairo_region_create();
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT r;
    // Copied out bytewise because Buffer is a byte array, which needn't be aligned for a RECT.
    std::memcpy(&r, data->Buffer + i * sizeof(RECT), sizeof r);
    if (xf != nullptr) {
      // Only scaling and moving keep rectangles rectangles.
      const double x0 = r.left * xf->eM11 + xf->eDx, y0 = r.top * xf->eM22 + xf->eDy;
      const double x1 = r.right * xf->eM11 + xf->eDx, y1 = r.bottom * xf->eM22 + xf->eDy;
      r = RECT{static_cast<LONG>(std::lround(x0)), static_cast<LONG>(std::lround(y0)), static_cast<LONG>(std::lround(x1)),
               static_cast<LONG>(std::lround(y1))};
    }
    // A negative scale swaps the edges, which Ordered puts right. Left 3 and right 5 with eM11 =
    // -2 and eDx = 10 become 4 and 0, so x = 0 and the width is 4.
    const cairo_rectangle_int_t c = Ordered(r.left, r.top, r.right, r.bottom);
    cairo_region_union_rectangle(out, &c);
  }
  return MakeRegion(out);
}

// Stores the combination of a and b in dest, which must already be a region, and returns the kind
// of the result. On ERROR dest is left as it was.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  cairo_region_t* d = RegionOf(dest);
  cairo_region_t* ra = RegionOf(a);
  // RGN_COPY ignores b, which may then be null or invalid; using ra in its place lets the shared
  // null check pass.
  cairo_region_t* rb = mode == RGN_COPY ? ra : RegionOf(b);
  if (d == nullptr || ra == nullptr || rb == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The result is built in a separate copy, so dest may be the same region as a or b: its old
  // contents are read in full before they are destroyed below.
  cairo_region_t* result = cairo_region_copy(ra);
  switch (mode) {
    case RGN_AND: cairo_region_intersect(result, rb); break;
    case RGN_OR: cairo_region_union(result, rb); break;
    case RGN_XOR: cairo_region_xor(result, rb); break;
    case RGN_DIFF: cairo_region_subtract(result, rb); break;
    default: break;
  }
  auto target = FindObject<Region>(dest, Kind::Region);
  cairo_region_destroy(target->region);
  target->region = result;
  return RegionKind(result);
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b) {
  auto target = FindObject<Region>(region, Kind::Region);
  if (!target) return FALSE;
  const cairo_rectangle_int_t rect = Ordered(l, t, r, b);
  // The contents are exchanged inside the object, so the handle the caller holds stays valid.
  cairo_region_destroy(target->region);
  target->region = cairo_region_create_rectangle(&rect);
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  cairo_region_t* r = RegionOf(region);
  if (r == nullptr) return ERROR;
  cairo_region_translate(r, dx, dy);
  return RegionKind(r);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  cairo_region_t* r = RegionOf(region);
  return r != nullptr && cairo_region_contains_point(r, x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  cairo_region_t* r = RegionOf(region);
  if (r == nullptr || rect == nullptr) return FALSE;
  const cairo_rectangle_int_t c = Ordered(rect->left, rect->top, rect->right, rect->bottom);
  // A partial overlap is enough; the rectangle needn't lie wholly inside.
  return cairo_region_contains_rectangle(r, &c) != CAIRO_REGION_OVERLAP_OUT ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  cairo_region_t* ra = RegionOf(a);
  cairo_region_t* rb = RegionOf(b);
  if (ra == nullptr || rb == nullptr) return ERROR;
  return cairo_region_equal(ra, rb) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  cairo_region_t* r = RegionOf(region);
  if (r == nullptr || box == nullptr) return ERROR;
  cairo_rectangle_int_t e;
  cairo_region_get_extents(r, &e);
  *box = cairo_region_is_empty(r) ? RECT{0, 0, 0, 0} : RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  return RegionKind(r);
}

// Meant to be called twice: with null data it returns the bytes needed, then it fills a buffer of
// at least that size. A buffer that is too small gives 0 and is not written to.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  cairo_region_t* r = RegionOf(region);
  if (r == nullptr) return 0;
  const int n = cairo_region_num_rectangles(r);
  const DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * static_cast<std::size_t>(n));
  if (data == nullptr) return need;
  if (size < need) return 0;
  RGNDATAHEADER h{};
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = static_cast<DWORD>(n);
  h.nRgnSize = static_cast<DWORD>(sizeof(RECT) * static_cast<std::size_t>(n));
  GetRgnBox(region, &h.rcBound);
  data->rdh = h;
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(r, i, &c);
    // Turns cairo's position and size into edges: x = 4 with width 6 becomes left 4 and right 10,
    // which is the form ExtCreateRegion reads back.
    const RECT rect{c.x, c.y, c.x + c.width, c.y + c.height};
    std::memcpy(data->Buffer + static_cast<std::size_t>(i) * sizeof(RECT), &rect, sizeof rect);
  }
  return need;
}

namespace {

// A region of logical coordinates painted through the pixel engine.
BOOL PaintRegion(HDC hdc, HRGN region, const std::function<Paint(const DeviceContext&)>& paint, int rop2) {
  auto dc = FindDC(hdc);
  cairo_region_t* r = RegionOf(region);
  if (!dc || r == nullptr) return FALSE;
  DibSync sync(*dc);
  // The region is in logical units and the drawing happens on the surface, so each rectangle is
  // mapped corner by corner below.
  const cairo_matrix_t m = LogicalToSurface(*dc);
  auto build = [&](cairo_t* cr) {
    const int n = cairo_region_num_rectangles(r);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t c;
      cairo_region_get_rectangle(r, i, &c);
      double x0 = c.x, y0 = c.y, x1 = c.x + c.width, y1 = c.y + c.height;
      cairo_matrix_transform_point(&m, &x0, &y0);
      cairo_matrix_transform_point(&m, &x1, &y1);
      // A mapping that flips an axis swaps the corners, so the smaller one is taken as the origin
      // and the size is made positive.
      cairo_rectangle(cr, std::round(std::min(x0, x1)), std::round(std::min(y0, y1)), std::round(std::fabs(x1 - x0)),
                      std::round(std::fabs(y1 - y0)));
    }
  };
  // paint is called here, after the context was found and the sync begun, so the callers can
  // choose a brush without holding the context themselves.
  FillShape(*dc, build, CAIRO_FILL_RULE_WINDING, paint(*dc), rop2);
  return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  // Copies the brush whatever mix mode the context has set; PaintRgn uses the context's brush and
  // mix mode instead.
  return PaintRegion(hdc, region, [&](const DeviceContext& dc) { return BrushPaint(dc, brush); }, R2_COPYPEN);
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  const HBRUSH brush = dc->settings.brush;
  return PaintRegion(hdc, region, [&](const DeviceContext& d) { return BrushPaint(d, brush); }, dc->settings.rop2);
}

BOOL InvertRgn(HDC hdc, HRGN region) {
  // R2_NOT inverts what is already on the surface and ignores the source, so the colour 0 has no
  // effect.
  return PaintRegion(hdc, region, [](const DeviceContext& dc) { return SolidPaint(dc, 0); }, R2_NOT);
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  cairo_region_t* r = RegionOf(region);
  if (r == nullptr || width < 1 || height < 1) return FALSE;
  // The frame is the region less the region shrunk by the frame's width and height: a pixel
  // stays inside when the pixels that far from it to each side lie in the region.
  cairo_region_t* inner = cairo_region_copy(r);
  // Intersecting with a copy shifted by dx, dy keeps just the pixels whose neighbour at (-dx, -dy)
  // is in the region as well.
  auto keepWhereShifted = [&](int dx, int dy) {
    cairo_region_t* shifted = cairo_region_copy(r);
    cairo_region_translate(shifted, dx, dy);
    cairo_region_intersect(inner, shifted);
    cairo_region_destroy(shifted);
  };
  // For a 10 by 10 region at the origin, width 2 cuts inner to x from 2 to 8 and height 1 cuts it
  // to y from 1 to 9. At width 5 nothing is left of inner and the whole region is painted.
  for (int d = -width; d <= width; ++d) keepWhereShifted(d, 0);
  for (int d = -height; d <= height; ++d) keepWhereShifted(0, d);
  cairo_region_t* frame = cairo_region_copy(r);
  cairo_region_subtract(frame, inner);
  cairo_region_destroy(inner);
  // The handle now owns frame, so deleting f frees it; inner was never given away and had to be
  // destroyed directly.
  HRGN f = MakeRegion(frame);
  const BOOL ok = FillRgn(hdc, f, brush);
  DeleteObject(f);
  return ok;
}

// The clip region is kept in device coordinates.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  auto dc = FindDC(hdc);
  if (!dc) return ERROR;
  // A reference into the settings, so the resets below change the context itself.
  auto& clip = dc->settings.clipRegion;
  cairo_region_t* r = RegionOf(region);
  if (region == nullptr) {
    // A null region can only mean removing the clip, and that is allowed with RGN_COPY alone.
    if (mode != RGN_COPY) return ERROR;
    clip.reset();
  } else {
    if (r == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    cairo_region_t* result;
    if (mode == RGN_COPY || !clip) {
      // Without a clip region, combining starts from the whole surface.
      if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
        // Cutting the whole area down to r leaves r itself, so RGN_AND gives the same copy as
        // RGN_COPY.
        result = cairo_region_copy(r);
        if (mode == RGN_OR) {
          // Stands for an unlimited area: from -(1 << 27) to 1 << 27 on both axes, so the edges
          // stay well within an int.
          const cairo_rectangle_int_t all{-(1 << 27), -(1 << 27), 1 << 28, 1 << 28};
          cairo_region_union_rectangle(result, &all);
        }
      } else {
        const cairo_rectangle_int_t all{-(1 << 27), -(1 << 27), 1 << 28, 1 << 28};
        result = cairo_region_create_rectangle(&all);
        if (mode == RGN_XOR) cairo_region_xor(result, r);
        else cairo_region_subtract(result, r);
      }
    } else {
      // Combines into a copy instead of editing in place, so another holder of the shared clip
      // pointer keeps the region it had.
      result = cairo_region_copy(clip.get());
      switch (mode) {
        case RGN_AND: cairo_region_intersect(result, r); break;
        case RGN_OR: cairo_region_union(result, r); break;
        case RGN_XOR: cairo_region_xor(result, r); break;
        case RGN_DIFF: cairo_region_subtract(result, r); break;
        default: break;
      }
    }
    // The deleter belongs to the shared pointer, so the region is destroyed when its last holder
    // lets go.
    clip.reset(result, cairo_region_destroy);
  }
  RECT box;
  // The returned kind describes the effective clip, which GetClipBox works out, and not just the
  // region selected here.
  return GetClipBox(hdc, &box);
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

namespace {

HRGN DeviceRectRegion(HDC hdc, int l, int t, int r, int b) {
  POINT p[2] = {{l, t}, {r, b}};
  // Clip rectangles arrive in logical units while the clip is kept in device units. The caller
  // must delete the returned handle.
  LPtoDP(hdc, p, 2);
  return CreateRectRgn(p[0].x, p[0].y, p[1].x, p[1].y);
}

}  // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  HRGN rect = DeviceRectRegion(hdc, l, t, r, b);
  const int kind = ExtSelectClipRgn(hdc, rect, RGN_AND);
  DeleteObject(rect);
  return kind;
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  HRGN rect = DeviceRectRegion(hdc, l, t, r, b);
  // Without a clip set, RGN_DIFF cuts the rectangle out of the unlimited area, so drawing goes on
  // everywhere else.
  const int kind = ExtSelectClipRgn(hdc, rect, RGN_DIFF);
  DeleteObject(rect);
  return kind;
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  auto dc = FindDC(hdc);
  if (!dc) return ERROR;
  if (dc->settings.clipRegion) {
    // The offset is a distance, so the origin is mapped too and subtracted. With scale 2 and a
    // shift of 100, (0, 0) becomes (100, 100) and (3, 4) becomes (106, 108), a move of (6, 8).
    POINT d[2] = {{0, 0}, {dx, dy}};
    LPtoDP(hdc, d, 2);
    cairo_region_t* moved = cairo_region_copy(dc->settings.clipRegion.get());
    cairo_region_translate(moved, d[1].x - d[0].x, d[1].y - d[0].y);
    dc->settings.clipRegion.reset(moved, cairo_region_destroy);
  }
  RECT box;
  return GetClipBox(hdc, &box);
}

int GetClipBox(HDC hdc, RECT* box) {
  auto dc = FindDC(hdc);
  if (!dc || box == nullptr) return ERROR;
  cairo_region_t* clip = EffectiveClip(*dc);
  // The effective clip is in surface coordinates; taking off the context's origin gives device
  // coordinates, which DPtoLP expects. The region belongs to this function and is destroyed below.
  cairo_region_translate(clip, -dc->origin.x, -dc->origin.y);
  cairo_rectangle_int_t e;
  cairo_region_get_extents(clip, &e);
  const int kind = RegionKind(clip);
  cairo_region_destroy(clip);
  POINT p[2] = {{e.x, e.y}, {e.x + e.width, e.y + e.height}};
  if (kind == NULLREGION) p[0] = p[1] = POINT{0, 0};
  // Mapping back may flip an axis, so the box is sorted again with min and max.
  DPtoLP(hdc, p, 2);
  *box = RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
  return kind;
}

int GetClipRgn(HDC hdc, HRGN region) {
  auto dc = FindDC(hdc);
  auto target = FindObject<Region>(region, Kind::Region);
  if (!dc || !target) return -1;
  // No clip set gives 0 and leaves the target region untouched; 1 means that it now holds a copy.
  if (!dc->settings.clipRegion) return 0;
  cairo_region_destroy(target->region);
  target->region = cairo_region_copy(dc->settings.clipRegion.get());
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  POINT p{x, y};
  LPtoDP(hdc, &p, 1);
  cairo_region_t* clip = EffectiveClip(*dc);
  // The point is moved by the origin because the effective clip is in surface coordinates, the
  // reverse of the step in GetClipBox.
  const bool in = cairo_region_contains_point(clip, p.x + dc->origin.x, p.y + dc->origin.y);
  cairo_region_destroy(clip);
  return in ? TRUE : FALSE;
}
