// Drawing icons: the picture of an HICON painted over a device context, its transparent
// pixels letting the background show through.
#include <cmath>

#include "winapi/detail/cursor.h"
#include "winapi/detail/figures.h"
#include "winapi/detail/raster.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

using namespace winapi::detail;

namespace winapi::detail {

// Icons are stored as Cursor objects, so an HICON is looked up under that kind. On a false return
// *size is left untouched.
bool IconSize(HICON icon, SIZE* size) {
  auto c = FindObject<Cursor>(icon, Kind::Cursor);
  if (!c || c->image == nullptr) return false;
  size->cx = cairo_image_surface_get_width(c->image);
  size->cy = cairo_image_surface_get_height(c->image);
  return true;
}

}  // namespace winapi::detail

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto dc = FindDC(hdc);
  auto c = FindObject<Cursor>(icon, Kind::Cursor);
  if (!dc || !c || c->image == nullptr) return FALSE;
  // A DC without a surface, or flags without DI_IMAGE, counts as success with nothing painted.
  if (dc->surface == nullptr || (flags & DI_IMAGE) == 0) return TRUE;
  const int width = cairo_image_surface_get_width(c->image);
  const int height = cairo_image_surface_get_height(c->image);
  if (width <= 0 || height <= 0) return TRUE;
  // A size of zero or less selects the picture's own size, which is what DrawIcon relies on when
  // it passes 0, 0.
  if (cx <= 0) cx = width;
  if (cy <= 0) cy = height;
  DibSync sync(*dc);
  // Both corners go through the mapping, so its scale affects the size as well as the position. A
  // result that is empty or mirrored is not painted.
  const POINT corners[2] = {{x, y}, {x + cx, y + cy}};
  const std::vector<POINT> d = ToDevice(*dc, corners, 2);
  if (d[1].x <= d[0].x || d[1].y <= d[0].y) return TRUE;
  cairo_t* cr = cairo_create(dc->surface);
  ClipToDc(cr, *dc);
  // Translate before scale: the offset is in surface pixels and must not itself be scaled. A 32
  // pixel wide picture drawn 64 wide gets a factor of 2.0.
  cairo_translate(cr, d[0].x + dc->origin.x, d[0].y + dc->origin.y);
  cairo_scale(cr, static_cast<double>(d[1].x - d[0].x) / width, static_cast<double>(d[1].y - d[0].y) / height);
  cairo_set_source_surface(cr, c->image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawStateA(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM, int x, int y, int cx, int cy, UINT flags) {
  // Only an icon in the normal state is handled; text, bitmaps and the disabled or other states
  // answer FALSE.
  if ((flags & 0x000F) != DST_ICON || (flags & 0xFFF0) != DSS_NORMAL) return FALSE;
  return DrawIconEx(hdc, x, y, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
}
