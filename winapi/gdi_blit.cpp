// Blits: the ternary raster operations of BitBlt, StretchBlt, PatBlt and MaskBlt, parallelogram
// blits, scrolling, gradients, alpha blending and transparent copies, pixel by pixel over the
// rectangles of the destination's clip. Sources are read from a snapshot, so a context may
// blit onto itself.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "winapi/detail/figures.h"
#include "winapi/detail/raster.h"
#include "winapi/detail/regions.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

// A copy of a rectangle of a source context's pixels (device coordinates), converted to the
// destination's kind: monochrome to colour takes the destination's text colour for black and
// its background colour for white; colour to monochrome makes the source's background colour
// white and everything else black.
struct Snapshot {
  int x = 0, y = 0, w = 0, h = 0;  // device coordinates of the source
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> present;  // 0: outside the source surface
  bool Get(int sx, int sy, std::uint32_t* out) const {
    if (sx < x || sy < y || sx >= x + w || sy >= y + h) return false;
    const std::size_t i = static_cast<std::size_t>(sy - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx - x);
    if (!present[i]) return false;
    *out = pixels[i];
    return true;
  }
};

Snapshot Take(const DeviceContext& src, const DeviceContext& dst, int x, int y, int w, int h) {
  Snapshot s;
  if (src.surface == nullptr || w <= 0 || h <= 0) return s;
  // Only the part inside the source surface has pixels to take.
  const int left = std::max(x, -src.origin.x), top = std::max(y, -src.origin.y);
  const long long right = std::min<long long>(static_cast<long long>(x) + w,
                                              cairo_image_surface_get_width(src.surface) - src.origin.x);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + h,
                                               cairo_image_surface_get_height(src.surface) - src.origin.y);
  if (right <= left || bottom <= top) return s;
  s.x = left, s.y = top, s.w = static_cast<int>(right - left), s.h = static_cast<int>(bottom - top);
  const std::size_t n = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h);
  s.pixels.assign(n, 0);
  s.present.assign(n, 0);
  const Pixels p = PixelsOf(src.surface);
  const bool fromMono = IsMonochrome(src), toMono = IsMonochrome(dst);
  const std::uint32_t text = Pixel(dst.settings.textColor), back = Pixel(dst.settings.bkColor);
  const std::uint32_t srcBack = Pixel(src.settings.bkColor);
  for (int j = 0; j < s.h; ++j) {
    const int py = y + j + src.origin.y;
    if (py < 0 || py >= p.height) continue;
    for (int i = 0; i < s.w; ++i) {
      const int px = x + i + src.origin.x;
      if (px < 0 || px >= p.width) continue;
      std::uint32_t v = p.At(px, py) & 0xFFFFFF;
      if (fromMono && !toMono) v = v ? back : text;
      else if (!fromMono && toMono) v = v == srcBack ? 0xFFFFFF : 0;
      const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(s.w) + static_cast<std::size_t>(i);
      s.pixels[k] = v;
      s.present[k] = 1;
    }
  }
  return s;
}

// The pixels of a monochrome mask bitmap, read as a source: white bits are set.
Snapshot MaskSnapshot(Bitmap& mask) {
  LoadDibBits(mask);
  Snapshot bits;
  const Pixels mp = PixelsOf(mask.surface);
  bits.w = mp.width, bits.h = mp.height;
  for (int j = 0; j < mp.height; ++j) {
    for (int i = 0; i < mp.width; ++i) {
      bits.pixels.push_back(mp.At(i, j) & 0xFFFFFF);
      bits.present.push_back(1);
    }
  }
  return bits;
}

// Runs `row(pixels, n, x, y)` for each run of pixels of a rectangle (device pixels of the
// context) that lies inside its clip: `pixels` the run's first pixel, `n` its length, (x, y)
// where it starts, in the context's device coordinates.
template <class Row>
void ForEachRow(const DeviceContext& dc, int x, int y, int w, int h, Row&& row) {
  if (dc.surface == nullptr || w <= 0 || h <= 0) return;
  cairo_region_t* clip = EffectiveClip(dc);
  const cairo_rectangle_int_t area{x + dc.origin.x, y + dc.origin.y, w, h};
  cairo_region_intersect_rectangle(clip, &area);
  const Pixels p = PixelsOf(dc.surface);
  const int n = cairo_region_num_rectangles(clip);
  for (int r = 0; r < n; ++r) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(clip, r, &c);
    for (int py = c.y; py < c.y + c.height; ++py) row(&p.At(c.x, py), c.width, c.x - dc.origin.x, py - dc.origin.y);
  }
  cairo_region_destroy(clip);
  Done(dc.surface);
}

// Calls `each` for every surface pixel of a destination rectangle (device coordinates) that
// lies in the clip, row by row over the clip's rectangles.
template <class Each>
void ForEachPixel(const DeviceContext& dc, int x, int y, int w, int h, Each&& each) {
  ForEachRow(dc, x, y, w, h, [&](std::uint32_t* pixels, int n, int rowX, int rowY) {
    for (int i = 0; i < n; ++i) each(rowX + i, rowY, pixels[i]);
  });
}

// The destination rectangle of logical coordinates in device pixels (width and height may be
// negative, mirroring the copy).
struct DeviceRect {
  int x, y, w, h;
};
DeviceRect ToDeviceRect(const DeviceContext& dc, int x, int y, int w, int h) {
  auto end = [](int a, int b) {
    return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(a) + b, INT32_MIN, INT32_MAX));
  };
  const POINT c[2] = {{x, y}, {end(x, w), end(y, h)}};
  const std::vector<POINT> d = ToDevice(dc, c, 2);
  return DeviceRect{d[0].x, d[0].y, d[1].x - d[0].x, d[1].y - d[0].y};
}

bool UsesSource(unsigned index) { return ((index >> 2) & 0x33) != (index & 0x33); }
bool UsesPattern(unsigned index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

constexpr unsigned kSrcCopy = 0xCC;
constexpr unsigned kSrcAnd = 0x88;

// A copy or a logical AND between surfaces of one kind, row by row, so that source and
// destination may overlap. The AND keeps each destination pixel's top byte, as the general
// blit does.
void CopyRows(DeviceContext& d, const DeviceRect& dr, const DeviceContext& s, const DeviceRect& sr, unsigned rop) {
  if (d.surface == nullptr || s.surface == nullptr) return;
  const Pixels from = PixelsOf(s.surface);
  // The part of the source rectangle inside its surface, in destination surface coordinates.
  const int sx0 = std::max(sr.x + s.origin.x, 0), sy0 = std::max(sr.y + s.origin.y, 0);
  const int sx1 = std::min(sr.x + s.origin.x + sr.w, from.width), sy1 = std::min(sr.y + s.origin.y + sr.h, from.height);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const int shiftX = dr.x + d.origin.x - (sr.x + s.origin.x), shiftY = dr.y + d.origin.y - (sr.y + s.origin.y);
  cairo_region_t* clip = EffectiveClip(d);
  const cairo_rectangle_int_t area{sx0 + shiftX, sy0 + shiftY, sx1 - sx0, sy1 - sy0};
  cairo_region_intersect_rectangle(clip, &area);
  const int w = sx1 - sx0;
  // Rows of another surface are read in place; rows of the same surface are taken first,
  // whole, before any of them is written.
  const bool sameSurface = s.surface == d.surface;
  std::unique_ptr<std::uint32_t[]> taken;
  if (sameSurface) {
    taken.reset(new std::uint32_t[static_cast<std::size_t>(w) * static_cast<std::size_t>(sy1 - sy0)]);
    for (int y = sy0; y < sy1; ++y) std::memcpy(&taken[static_cast<std::size_t>(y - sy0) * w], &from.At(sx0, y), static_cast<std::size_t>(w) * 4);
  }
  const Pixels to = PixelsOf(d.surface);
  const bool keepAlpha = cairo_image_surface_get_format(d.surface) == CAIRO_FORMAT_ARGB32;
  for (int i = 0; i < cairo_region_num_rectangles(clip); ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(clip, i, &c);
    for (int y = c.y; y < c.y + c.height; ++y) {
      const int sy = y - shiftY, sx = c.x - shiftX;
      const std::uint32_t* src = sameSurface ? &taken[static_cast<std::size_t>(sy - sy0) * w + (sx - sx0)] : &from.At(sx, sy);
      std::uint32_t* dst = &to.At(c.x, y);
      if (rop == kSrcAnd) {
        for (int x = 0; x < c.width; ++x) dst[x] &= src[x] | 0xFF000000;
        continue;
      }
      if (!keepAlpha) {
        std::memcpy(dst, src, static_cast<std::size_t>(c.width) * 4);
        continue;
      }
      for (int x = 0; x < c.width; ++x) dst[x] = (dst[x] & 0xFF000000) | (src[x] & 0xFFFFFF);
    }
  }
  cairo_region_destroy(clip);
  Done(d.surface);
}

// The general blit: destination and source rectangles in device pixels, a ROP3 index, and an
// optional monochrome mask choosing between two operations per pixel.
BOOL Blit(DeviceContext& d, DeviceRect dr, DeviceContext* s, DeviceRect sr, unsigned fore, unsigned back,
          const Snapshot* mask, int mx, int my) {
  // Mirroring: a negative extent on one side only flips the copy.
  const bool flipX = (dr.w < 0) != (sr.w < 0), flipY = (dr.h < 0) != (sr.h < 0);
  if (dr.w < 0) dr.x += dr.w, dr.w = -dr.w;
  if (dr.h < 0) dr.y += dr.h, dr.h = -dr.h;
  if (sr.w < 0) sr.x += sr.w, sr.w = -sr.w;
  if (sr.h < 0) sr.y += sr.h, sr.h = -sr.h;
  if (dr.w == 0 || dr.h == 0) return TRUE;
  const bool needSource = UsesSource(fore) || UsesSource(back);
  if (needSource && (s == nullptr || sr.w == 0 || sr.h == 0)) return FALSE;
  if ((fore == kSrcCopy || fore == kSrcAnd) && back == fore && mask == nullptr && !flipX && !flipY && sr.w == dr.w &&
      sr.h == dr.h && IsMonochrome(*s) == IsMonochrome(d)) {
    CopyRows(d, dr, *s, sr, fore);
    return TRUE;
  }
  Snapshot src;
  if (needSource) src = Take(*s, d, sr.x, sr.y, sr.w, sr.h);
  const bool needPattern = UsesPattern(fore) || UsesPattern(back);
  const Paint pattern = needPattern ? BrushPaint(d, d.settings.brush) : Paint{};
  ForEachPixel(d, dr.x, dr.y, dr.w, dr.h, [&](int x, int y, std::uint32_t& dst) {
    unsigned index = fore;
    if (mask != nullptr) {
      std::uint32_t m = 0xFFFFFF;
      mask->Get(mx + (x - dr.x), my + (y - dr.y), &m);
      if (m == 0) index = back;
    }
    std::uint32_t sv = 0, pv = 0;
    if (needSource) {
      // Nearest source pixel of the destination pixel's centre.
      long long i = (static_cast<long long>(x - dr.x) * 2 + 1) * sr.w / (2LL * dr.w);
      long long j = (static_cast<long long>(y - dr.y) * 2 + 1) * sr.h / (2LL * dr.h);
      if (flipX) i = sr.w - 1 - i;
      if (flipY) j = sr.h - 1 - j;
      if (!src.Get(sr.x + static_cast<int>(i), sr.y + static_cast<int>(j), &sv)) return;
    }
    // Sources and patterns arrive in the destination's kind, so monochrome stays monochrome.
    if (needPattern && !pattern.At(x + d.origin.x, y + d.origin.y, &pv)) pv = 0;
    dst = (dst & 0xFF000000) | MixRop3(index, pv, sv, dst & 0xFFFFFF);
  });
  return TRUE;
}

unsigned Rop3Index(DWORD rop) { return (rop >> 16) & 0xFF; }

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  auto d = FindDC(dest);
  if (!d) return FALSE;
  auto s = source != nullptr ? FindDC(source) : nullptr;
  if (source != nullptr && !s) return FALSE;
  DibSync dsync(*d);
  std::unique_ptr<DibSync> ssync;
  if (s && s != d) ssync = std::make_unique<DibSync>(*s);
  const unsigned index = Rop3Index(rop);
  const DeviceRect sr = s ? ToDeviceRect(*s, sx, sy, sw, sh) : DeviceRect{0, 0, 0, 0};
  return Blit(*d, ToDeviceRect(*d, x, y, width, height), s.get(), sr, index, index, nullptr, 0, 0);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  const unsigned index = Rop3Index(rop);
  if (UsesSource(index)) return FALSE;
  return StretchBlt(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop4) {
  if (mask == nullptr) return BitBlt(dest, x, y, width, height, source, sx, sy, rop4 & 0x00FFFFFF);
  auto d = FindDC(dest);
  auto s = source != nullptr ? FindDC(source) : nullptr;
  auto m = FindObject<Bitmap>(mask, Kind::Bitmap);
  if (!d || !m || m->bitsPixel != 1) return FALSE;
  DibSync dsync(*d);
  const Snapshot bits = MaskSnapshot(*m);
  const unsigned fore = Rop3Index(rop4), back = (rop4 >> 24) & 0xFF;
  const DeviceRect dr = ToDeviceRect(*d, x, y, width, height);
  const DeviceRect sr = s ? ToDeviceRect(*s, sx, sy, width, height) : DeviceRect{0, 0, 0, 0};
  return Blit(*d, dr, s.get(), sr, fore, back, &bits, mx, my);
}

BOOL PlgBlt(HDC dest, const POINT* corners, HDC source, int sx, int sy, int width, int height, HBITMAP mask, int mx,
            int my) {
  auto d = FindDC(dest);
  auto s = FindDC(source);
  if (!d || !s || corners == nullptr || width == 0 || height == 0) return FALSE;
  std::shared_ptr<Bitmap> m = mask != nullptr ? FindObject<Bitmap>(mask, Kind::Bitmap) : nullptr;
  if (mask != nullptr && (!m || m->bitsPixel != 1)) return FALSE;
  DibSync dsync(*d);
  std::unique_ptr<DibSync> ssync;
  if (s != d) ssync = std::make_unique<DibSync>(*s);
  const std::vector<POINT> c = ToDevice(*d, corners, 3);
  const DeviceRect sr = ToDeviceRect(*s, sx, sy, width, height);
  const Snapshot src = Take(*s, *d, std::min(sr.x, sr.x + sr.w), std::min(sr.y, sr.y + sr.h), std::abs(sr.w), std::abs(sr.h));
  // Source (u, v) in [0, w) × [0, h) maps to corner0 + u/w · (corner1 - corner0) + v/h · (corner2 - corner0).
  const double ax = c[1].x - c[0].x, ay = c[1].y - c[0].y, bx = c[2].x - c[0].x, by = c[2].y - c[0].y;
  const double det = ax * by - ay * bx;
  if (det == 0) return FALSE;
  const int minX = std::min({c[0].x, c[1].x, c[2].x, static_cast<LONG>(c[1].x + bx)});
  const int maxX = std::max({c[0].x, c[1].x, c[2].x, static_cast<LONG>(c[1].x + bx)});
  const int minY = std::min({c[0].y, c[1].y, c[2].y, static_cast<LONG>(c[1].y + by)});
  const int maxY = std::max({c[0].y, c[1].y, c[2].y, static_cast<LONG>(c[1].y + by)});
  const Snapshot maskBits = m ? MaskSnapshot(*m) : Snapshot{};
  const int w = std::abs(sr.w), h = std::abs(sr.h);
  ForEachPixel(*d, minX, minY, maxX - minX + 1, maxY - minY + 1, [&](int x, int y, std::uint32_t& dst) {
    const double px = x + 0.5 - c[0].x, py = y + 0.5 - c[0].y;
    const double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
    if (u < 0 || v < 0 || u >= 1 || v >= 1) return;
    const int i = static_cast<int>(u * w), j = static_cast<int>(v * h);
    if (m) {
      std::uint32_t bit = 0;
      if (!maskBits.Get(mx + i, my + j, &bit) || bit == 0) return;
    }
    std::uint32_t sv;
    if (!src.Get(src.x + (sr.w < 0 ? w - 1 - i : i), src.y + (sr.h < 0 ? h - 1 - j : j), &sv)) return;
    dst = (dst & 0xFF000000) | sv;
  });
  return TRUE;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN update, RECT* updateRect) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  DibSync sync(*dc);
  // Everything in device coordinates of the context.
  cairo_region_t* visible = EffectiveClip(*dc);
  cairo_region_translate(visible, -dc->origin.x, -dc->origin.y);
  auto deviceRegion = [&](const RECT* r) {
    if (r == nullptr) return cairo_region_copy(visible);
    POINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
    LPtoDP(hdc, p, 2);
    const cairo_rectangle_int_t c{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::abs(p[1].x - p[0].x),
                                  std::abs(p[1].y - p[0].y)};
    return cairo_region_create_rectangle(&c);
  };
  cairo_region_t* area = deviceRegion(scroll);
  cairo_region_t* limit = deviceRegion(clipRect);
  cairo_region_intersect(area, limit);
  // What lands inside the area with valid pixels: the visible part of the area, moved.
  cairo_region_t* moved = cairo_region_copy(area);
  cairo_region_intersect(moved, visible);
  cairo_region_translate(moved, dx, dy);
  cairo_region_intersect(moved, area);
  cairo_region_intersect(moved, visible);
  if (dc->surface != nullptr && !cairo_region_is_empty(moved)) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(moved, &e);
    const Snapshot src = Take(*dc, *dc, e.x - dx, e.y - dy, e.width, e.height);
    const Pixels p = PixelsOf(dc->surface);
    const int n = cairo_region_num_rectangles(moved);
    for (int r = 0; r < n; ++r) {
      cairo_rectangle_int_t c;
      cairo_region_get_rectangle(moved, r, &c);
      for (int y = c.y; y < c.y + c.height; ++y) {
        for (int x = c.x; x < c.x + c.width; ++x) {
          std::uint32_t v;
          if (src.Get(x - dx, y - dy, &v)) {
            std::uint32_t& d = p.At(x + dc->origin.x, y + dc->origin.y);
            d = (d & 0xFF000000) | v;
          }
        }
      }
    }
    Done(dc->surface);
  }
  // The rest of the area needs painting.
  cairo_region_t* exposed = cairo_region_copy(area);
  cairo_region_subtract(exposed, moved);
  if (update != nullptr) {
    if (auto target = FindObject<Region>(update, Kind::Region)) {
      cairo_region_destroy(target->region);
      target->region = cairo_region_copy(exposed);
    }
  }
  if (updateRect != nullptr) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(exposed, &e);
    POINT p[2] = {{e.x, e.y}, {e.x + e.width, e.y + e.height}};
    if (cairo_region_is_empty(exposed)) p[0] = p[1] = POINT{0, 0};
    DPtoLP(hdc, p, 2);
    *updateRect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  }
  for (cairo_region_t* r : {visible, area, limit, moved, exposed}) cairo_region_destroy(r);
  return TRUE;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG count, const void* mesh, ULONG meshCount, ULONG mode) {
  auto dc = FindDC(hdc);
  if (!dc || v == nullptr || mesh == nullptr || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  DibSync sync(*dc);
  auto channel = [](double a, double b, double t) {
    return static_cast<std::uint32_t>(std::clamp((a + (b - a) * t) / 256.0, 0.0, 255.0));
  };
  auto color = [&](const TRIVERTEX& a, const TRIVERTEX& b, double t) {
    return PackRgb(channel(a.Red, b.Red, t), channel(a.Green, b.Green, t), channel(a.Blue, b.Blue, t));
  };
  for (ULONG m = 0; m < meshCount; ++m) {
    if (mode != GRADIENT_FILL_TRIANGLE) {
      const auto& g = static_cast<const GRADIENT_RECT*>(mesh)[m];
      if (g.UpperLeft >= count || g.LowerRight >= count) return FALSE;
      const TRIVERTEX& a = v[g.UpperLeft];
      const TRIVERTEX& b = v[g.LowerRight];
      const DeviceRect r = ToDeviceRect(*dc, std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
      const bool horizontal = mode == GRADIENT_FILL_RECT_H;
      const TRIVERTEX& first = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
      const TRIVERTEX& last = &first == &a ? b : a;
      const int span = horizontal ? r.w : r.h;
      auto colorAt = [&](int at) {
        const double t = span > 1 ? static_cast<double>(at) / (span - 1) : 0;
        return color(first, last, t);
      };
      // The colour depends on the column (or row) alone: each is worked out once.
      std::vector<std::uint32_t> colors;
      if (r.w > 0 && r.h > 0) {
        colors.resize(static_cast<std::size_t>(span));
        for (int at = 0; at < span; ++at) colors[static_cast<std::size_t>(at)] = colorAt(at);
      }
      // Every pixel inside the clip lies inside the rectangle: its place along the span is in
      // range. A row of a vertical gradient takes one colour.
      ForEachRow(*dc, r.x, r.y, r.w, r.h, [&](std::uint32_t* d, int n, int x, int y) {
        if (horizontal) {
          const std::uint32_t* c = colors.data() + (x - r.x);
          for (int i = 0; i < n; ++i) d[i] = (d[i] & 0xFF000000) | c[i];
        } else {
          const std::uint32_t c = colors[static_cast<std::size_t>(y - r.y)];
          for (int i = 0; i < n; ++i) d[i] = (d[i] & 0xFF000000) | c;
        }
      });
    } else {
      const auto& g = static_cast<const GRADIENT_TRIANGLE*>(mesh)[m];
      if (g.Vertex1 >= count || g.Vertex2 >= count || g.Vertex3 >= count) return FALSE;
      const TRIVERTEX* t[3] = {&v[g.Vertex1], &v[g.Vertex2], &v[g.Vertex3]};
      POINT p[3] = {{t[0]->x, t[0]->y}, {t[1]->x, t[1]->y}, {t[2]->x, t[2]->y}};
      LPtoDP(hdc, p, 3);
      const double det = static_cast<double>(p[1].y - p[2].y) * (p[0].x - p[2].x) +
                         static_cast<double>(p[2].x - p[1].x) * (p[0].y - p[2].y);
      if (det == 0) continue;
      const int minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
      const int minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
      ForEachPixel(*dc, minX, minY, maxX - minX, maxY - minY, [&](int x, int y, std::uint32_t& d) {
        const double px = x + 0.5, py = y + 0.5;
        const double l0 = ((p[1].y - p[2].y) * (px - p[2].x) + (p[2].x - p[1].x) * (py - p[2].y)) / det;
        const double l1 = ((p[2].y - p[0].y) * (px - p[2].x) + (p[0].x - p[2].x) * (py - p[2].y)) / det;
        const double l2 = 1 - l0 - l1;
        if (l0 < 0 || l1 < 0 || l2 < 0) return;
        auto mix = [&](WORD TRIVERTEX::*c) {
          return static_cast<std::uint32_t>(std::clamp((l0 * (t[0]->*c) + l1 * (t[1]->*c) + l2 * (t[2]->*c)) / 256.0, 0.0, 255.0));
        };
        d = (d & 0xFF000000) | PackRgb(mix(&TRIVERTEX::Red), mix(&TRIVERTEX::Green), mix(&TRIVERTEX::Blue));
      });
    }
  }
  return TRUE;
}

namespace {

// A scaled copy through a per-pixel rule: `combine(source, destination&)`.
BOOL ScaledCopy(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                const std::function<void(std::uint32_t, std::uint32_t&)>& combine) {
  auto d = FindDC(dest);
  auto s = FindDC(source);
  if (!d || !s || width < 0 || height < 0 || sw < 0 || sh < 0) return FALSE;
  DibSync dsync(*d);
  std::unique_ptr<DibSync> ssync;
  if (s != d) ssync = std::make_unique<DibSync>(*s);
  const DeviceRect dr = ToDeviceRect(*d, x, y, width, height);
  const DeviceRect sr = ToDeviceRect(*s, sx, sy, sw, sh);
  if (dr.w <= 0 || dr.h <= 0 || sr.w <= 0 || sr.h <= 0) return TRUE;
  // Whole pixels, alpha byte included, of the part of the source inside its surface.
  Snapshot src = Take(*s, *s, sr.x, sr.y, sr.w, sr.h);
  const Pixels p = PixelsOf(s->surface);
  for (int j = 0; j < src.h; ++j) {
    for (int i = 0; i < src.w; ++i) {
      src.pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(src.w) + static_cast<std::size_t>(i)] =
          p.At(src.x + i + s->origin.x, src.y + j + s->origin.y);
    }
  }
  ForEachPixel(*d, dr.x, dr.y, dr.w, dr.h, [&](int px, int py, std::uint32_t& dst) {
    const long long i = (static_cast<long long>(px - dr.x) * 2 + 1) * sr.w / (2LL * dr.w);
    const long long j = (static_cast<long long>(py - dr.y) * 2 + 1) * sr.h / (2LL * dr.h);
    std::uint32_t v;
    if (src.Get(sr.x + static_cast<int>(i), sr.y + static_cast<int>(j), &v)) combine(v, dst);
  });
  return TRUE;
}

std::uint32_t Blend(std::uint32_t s, std::uint32_t d, unsigned srcWeight, unsigned dstWeight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= std::min(255u, (sc * srcWeight + dc * dstWeight + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
  if (blend.BlendOp != AC_SRC_OVER) return FALSE;
  const unsigned constant = blend.SourceConstantAlpha;
  const bool perPixel = blend.AlphaFormat == AC_SRC_ALPHA;
  return ScaledCopy(dest, x, y, width, height, source, sx, sy, sw, sh, [&](std::uint32_t s, std::uint32_t& d) {
    if (perPixel) {
      // Premultiplied source: its colour scaled by the constant, the destination kept by the
      // source's remaining transparency.
      const unsigned a = ((s >> 24) * constant + 127) / 255;
      d = (d & 0xFF000000) | Blend(s, d, constant, 255 - a);
    } else {
      d = (d & 0xFF000000) | Blend(s, d, constant, 255 - constant);
    }
  });
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent) {
  const std::uint32_t key = Pixel(transparent);
  return ScaledCopy(dest, x, y, width, height, source, sx, sy, sw, sh, [&](std::uint32_t s, std::uint32_t& d) {
    if ((s & 0xFFFFFF) != key) d = (d & 0xFF000000) | (s & 0xFFFFFF);
  });
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = FindDC(hdc);
  if (!dc || dc->surface == nullptr) return CLR_INVALID;
  DibSync sync(*dc);
  POINT p{x, y};
  LPtoDP(hdc, &p, 1);
  cairo_region_t* clip = EffectiveClip(*dc);
  const int px = p.x + dc->origin.x, py = p.y + dc->origin.y;
  const bool in = cairo_region_contains_point(clip, px, py);
  cairo_region_destroy(clip);
  if (!in) return CLR_INVALID;
  const std::uint32_t v = PixelsOf(dc->surface).At(px, py);
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  DibSync sync(*dc);
  POINT p{x, y};
  LPtoDP(hdc, &p, 1);
  const std::uint32_t v = SolidPaint(*dc, color).color;
  bool set = false;
  ForEachPixel(*dc, p.x, p.y, 1, 1, [&](int, int, std::uint32_t& d) {
    d = (d & 0xFF000000) | v;
    set = true;
  });
  if (!set) return CLR_INVALID;
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

BOOL GdiFlush() { return TRUE; }
