// Device contexts over window pixel buffers and memory bitmaps; brushes; fills and blits.
#include <algorithm>
#include <array>
#include <cstring>

#include "winapi/backend/backend.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

void SetSource(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A cairo context on the DC's surface, clipped, with logical coordinates.
cairo_t* Begin(DeviceContext& dc) {
  if (dc.surface == nullptr) return nullptr;
  cairo_t* cr = cairo_create(dc.surface);
  if (dc.clip != nullptr) {
    const int n = cairo_region_num_rectangles(dc.clip);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(dc.clip, i, &r);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
  }
  cairo_translate(cr, dc.origin.x + dc.viewport.x, dc.origin.y + dc.viewport.y);
  return cr;
}

void Finish(DeviceContext& dc, cairo_t* cr) {
  cairo_destroy(cr);
  cairo_surface_flush(dc.surface);
}

std::shared_ptr<DeviceContext> FindDC(HDC hdc) { return FindObject<DeviceContext>(hdc, Kind::DeviceContext); }

HBITMAP StockBitmap() {
  static HBITMAP stock = [] {
    auto b = std::make_shared<Bitmap>();
    b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    b->stock = true;
    return MakeHandle<HBITMAP>(AddObject(Kind::Bitmap, b));
  }();
  return stock;
}

}  // namespace

namespace winapi::detail {

void AimWindowDC(DeviceContext& dc, HWND hwnd, const cairo_region_t* limit) {
  dc.hwnd = hwnd;
  if (dc.surface != nullptr) cairo_surface_destroy(dc.surface);
  if (dc.clip != nullptr) cairo_region_destroy(dc.clip);
  dc.surface = nullptr;
  dc.clip = nullptr;
  POINT origin{};
  cairo_surface_t* surface = SurfaceOf(hwnd, &origin);
  if (surface == nullptr) {
    dc.clip = cairo_region_create();
    return;
  }
  dc.surface = cairo_surface_reference(surface);
  dc.origin = origin;
  dc.clip = VisibleRegion(hwnd);
  if (limit != nullptr) {
    cairo_region_t* l = cairo_region_copy(limit);
    cairo_region_translate(l, origin.x, origin.y);
    cairo_region_intersect(dc.clip, l);
    cairo_region_destroy(l);
  }
}

HDC MakeWindowDC(HWND hwnd, const cairo_region_t* limit) {
  auto dc = std::make_shared<DeviceContext>();
  dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  AimWindowDC(*dc, hwnd, limit);
  return MakeHandle<HDC>(AddObject(Kind::DeviceContext, dc));
}

void FreeDC(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc) return;
  if (dc->bitmap != nullptr) {
    if (auto b = FindObject<Bitmap>(dc->bitmap, Kind::Bitmap)) b->selections--;
  }
  RemoveObject(hdc);
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  if (value >= 1 && value <= 31) {
    *color = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto b = FindObject<Brush>(brush, Kind::Brush);
  if (!b || b->hollow) return false;
  *color = b->color;
  return true;
}

void FillWithColor(DeviceContext& dc, const RECT& rect, COLORREF color) {
  cairo_t* cr = Begin(dc);
  if (cr == nullptr) return;
  SetSource(cr, color);
  cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  cairo_fill(cr);
  Finish(dc, cr);
}

}  // namespace winapi::detail

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<DeviceContext>();
  dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc->bitmap = StockBitmap();
  if (auto b = FindObject<Bitmap>(dc->bitmap, Kind::Bitmap)) dc->surface = cairo_surface_reference(b->surface);
  return MakeHandle<HDC>(AddObject(Kind::DeviceContext, dc));
}

BOOL DeleteDC(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc || dc->hwnd != nullptr) return FALSE;
  FreeDC(hdc);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return MakeHandle<HBITMAP>(AddObject(Kind::Bitmap, b));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color & 0x00FFFFFF;
  return MakeHandle<HBRUSH>(AddObject(Kind::Brush, b));
}

HGDIOBJ GetStockObject(int index) {
  static const std::array<HBRUSH, 6> brushes = [] {
    std::array<HBRUSH, 6> made{};
    const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                               RGB(0, 0, 0), 0};
    for (int i = 0; i < 6; ++i) {
      auto b = std::make_shared<Brush>();
      b->color = colors[i];
      b->hollow = i == NULL_BRUSH;
      b->stock = true;
      made[static_cast<std::size_t>(i)] = MakeHandle<HBRUSH>(AddObject(Kind::Brush, b));
    }
    return made;
  }();
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  return brushes[static_cast<std::size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  auto& slot = brushes[static_cast<std::size_t>(index)];
  if (slot == nullptr) {
    auto b = std::make_shared<Brush>();
    b->color = GetSysColor(index);
    b->stock = true;
    slot = MakeHandle<HBRUSH>(AddObject(Kind::Brush, b));
  }
  return slot;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = FindDC(hdc);
  if (!dc) return nullptr;
  if (auto brush = FindObject<Brush>(object, Kind::Brush)) {
    HGDIOBJ old = dc->brush;
    dc->brush = static_cast<HBRUSH>(object);
    return old;
  }
  if (auto bitmap = FindObject<Bitmap>(object, Kind::Bitmap)) {
    if (dc->hwnd != nullptr || (bitmap->selections > 0 && dc->bitmap != object)) return nullptr;
    HGDIOBJ old = dc->bitmap;
    if (auto ob = FindObject<Bitmap>(dc->bitmap, Kind::Bitmap)) ob->selections--;
    bitmap->selections++;
    dc->bitmap = static_cast<HBITMAP>(object);
    if (dc->surface != nullptr) cairo_surface_destroy(dc->surface);
    dc->surface = cairo_surface_reference(bitmap->surface);
    return old;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (auto brush = FindObject<Brush>(object, Kind::Brush)) {
    if (!brush->stock) RemoveObject(object);
    return TRUE;
  }
  if (auto bitmap = FindObject<Bitmap>(object, Kind::Bitmap)) {
    if (bitmap->stock) return TRUE;
    if (bitmap->selections > 0) return FALSE;  // still selected: not deleted
    RemoveObject(object);
    return TRUE;
  }
  return FALSE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = FindDC(hdc);
  COLORREF color;
  if (!dc || rect == nullptr) return FALSE;
  if (!BrushColor(brush, &color)) return TRUE;  // a hollow brush paints nothing
  FillWithColor(*dc, *rect, color);
  return TRUE;
}

namespace {

// The blits that use no source: black, white, or the selected brush.
BOOL FillByRop(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  COLORREF color;
  switch (rop) {
    case BLACKNESS: color = RGB(0, 0, 0); break;
    case WHITENESS: color = RGB(255, 255, 255); break;
    case PATCOPY:
      if (!BrushColor(dc->brush, &color)) return TRUE;
      break;
    default: SetLastError(ERROR_NOT_SUPPORTED); return FALSE;
  }
  FillWithColor(*dc, RECT{x, y, x + width, y + height}, color);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  if (rop != SRCCOPY) return FillByRop(dest, x, y, width, height, rop);
  auto d = FindDC(dest);
  auto s = FindDC(source);
  if (!d || !s) return FALSE;
  if (s->surface == nullptr) return TRUE;
  cairo_t* cr = Begin(*d);
  if (cr == nullptr) return TRUE;
  cairo_surface_t* from = s->surface;
  bool copied = false;
  if (from == d->surface) {
    // Overlapping copies within one surface go through a snapshot.
    from = cairo_surface_create_similar_image(s->surface, cairo_image_surface_get_format(s->surface),
                                              cairo_image_surface_get_width(s->surface),
                                              cairo_image_surface_get_height(s->surface));
    cairo_t* c2 = cairo_create(from);
    cairo_set_source_surface(c2, s->surface, 0, 0);
    cairo_set_operator(c2, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c2);
    cairo_destroy(c2);
    copied = true;
  }
  // Source pixel (sx, sy) of the source's logical space lands on (x, y).
  const double ox = x - (sx + s->origin.x + s->viewport.x);
  const double oy = y - (sy + s->origin.y + s->viewport.y);
  cairo_set_source_surface(cr, from, ox, oy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  Finish(*d, cr);
  if (copied) cairo_surface_destroy(from);
  return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = FindDC(hdc);
  if (!dc || dc->surface == nullptr) return CLR_INVALID;
  const int px = x + dc->origin.x + dc->viewport.x;
  const int py = y + dc->origin.y + dc->viewport.y;
  if (dc->clip != nullptr && !cairo_region_contains_point(dc->clip, px, py)) return CLR_INVALID;
  cairo_surface_flush(dc->surface);
  const int w = cairo_image_surface_get_width(dc->surface);
  const int h = cairo_image_surface_get_height(dc->surface);
  if (px < 0 || py < 0 || px >= w || py >= h) return CLR_INVALID;
  const unsigned char* data = cairo_image_surface_get_data(dc->surface);
  const int stride = cairo_image_surface_get_stride(dc->surface);
  std::uint32_t v;
  std::memcpy(&v, data + py * stride + px * 4, 4);
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  FillWithColor(*dc, RECT{x, y, x + 1, y + 1}, color);
  return color & 0x00FFFFFF;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->viewport;
  dc->viewport = POINT{x, y};
  return TRUE;
}

