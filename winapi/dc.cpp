// Device contexts: over window pixel buffers, memory bitmaps and the screen; object selection,
// saved states, mix and background modes, colours, mapping modes and world transforms.
#include <algorithm>
#include <cmath>
#include <utility>

#include "winapi/backend/backend.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/raster.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/print.h"

using namespace winapi::detail;

namespace {

// Each new memory context starts on this one bitmap, made on first use. Its surface is RGB24 but
// bitsPixel is 1, so IsMonochrome answers true until a bitmap of another depth is selected.
HBITMAP StockBitmap() {
  static HBITMAP stock = [] {
    auto b = std::make_shared<Bitmap>();
    b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    b->bitsPixel = 1;
    b->stock = true;
    return MakeHandle<HBITMAP>(AddObject(Kind::Bitmap, b));
  }();
  return stock;
}

// The context takes its own reference to the surface and drops the one it held. The bitmap's
// selections count is left to the caller: SelectObject raises it, CreateCompatibleDC does not, so
// many contexts can start on the stock bitmap.
void AimAtBitmap(DeviceContext& dc, HBITMAP handle, Bitmap& bitmap) {
  dc.bitmap = handle;
  if (dc.surface != nullptr) cairo_surface_destroy(dc.surface);
  dc.surface = cairo_surface_reference(bitmap.surface);
}

}  // namespace

namespace winapi::detail {

std::shared_ptr<DeviceContext> FindDC(HDC hdc) { return FindObject<DeviceContext>(hdc, Kind::DeviceContext); }

std::shared_ptr<DeviceContext> NewDeviceContext() {
  auto dc = std::make_shared<DeviceContext>();
  dc->settings.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc->settings.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  dc->settings.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  return dc;
}

std::shared_ptr<Bitmap> SelectedBitmap(const DeviceContext& dc) {
  return dc.bitmap != nullptr ? FindObject<Bitmap>(dc.bitmap, Kind::Bitmap) : nullptr;
}

bool IsMonochrome(const DeviceContext& dc) {
  auto b = SelectedBitmap(dc);
  return b && b->bitsPixel == 1;
}

COLORREF NearestMonochrome(COLORREF c) {
  // Luminance at or above the middle is white.
  const int y = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
  // The weights add up to 100, so 12800 stands for grey 128: grey 127 gives 12700 and turns black,
  // pure green gives 15045 and turns white, pure red gives 7650 and turns black.
  return y >= 12800 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// Can also re-aim a context already in use, so the surface and clip it holds are given up first.
// limit is measured from the window's origin on the surface; null leaves the whole visible region.
void AimWindowDC(DeviceContext& dc, HWND hwnd, const cairo_region_t* limit) {
  dc.hwnd = hwnd;
  if (dc.surface != nullptr) cairo_surface_destroy(dc.surface);
  if (dc.clip != nullptr) cairo_region_destroy(dc.clip);
  dc.surface = nullptr;
  dc.clip = nullptr;
  POINT origin{};
  cairo_surface_t* surface = SurfaceOf(hwnd, &origin);
  if (surface == nullptr) {
    // A window without a surface gets an empty clip rather than a null one, so the context exists
    // but its clip admits no pixels.
    dc.clip = cairo_region_create();
    return;
  }
  dc.surface = cairo_surface_reference(surface);
  dc.origin = origin;
  dc.clip = VisibleRegion(hwnd);
  if (limit != nullptr) {
    // A copy is moved because limit still belongs to the caller. With an origin of (8, 30), a
    // limit starting at (0, 0) starts at (8, 30) on the surface before it cuts the visible region.
    cairo_region_t* l = cairo_region_copy(limit);
    cairo_region_translate(l, origin.x, origin.y);
    cairo_region_intersect(dc.clip, l);
    cairo_region_destroy(l);
  }
}

HDC MakeWindowDC(HWND hwnd, const cairo_region_t* limit) {
  auto dc = NewDeviceContext();
  AimWindowDC(*dc, hwnd, limit);
  return MakeHandle<HDC>(AddObject(Kind::DeviceContext, dc));
}

HDC MakeFrameDC(HWND hwnd) {
  auto dc = NewDeviceContext();
  dc->hwnd = hwnd;
  POINT origin{};
  // The origin comes from FrameRegion here; SurfaceOf is asked for the surface alone, and the clip
  // is set even when there is none.
  cairo_surface_t* surface = SurfaceOf(hwnd, nullptr);
  dc->clip = FrameRegion(hwnd, &origin);
  if (surface != nullptr) {
    dc->surface = cairo_surface_reference(surface);
    dc->origin = origin;
  }
  return MakeHandle<HDC>(AddObject(Kind::DeviceContext, dc));
}

void FreeDC(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc) return;
  // Gives the bitmap back; otherwise its count would stay above zero and SelectObject would refuse
  // it in other contexts.
  if (auto b = SelectedBitmap(*dc)) b->selections--;
  RemoveObject(hdc);
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  // Small values are no handles but a system colour index plus one, as in a window class
  // background: COLOR_WINDOW + 1 is 6 and reads colour 5. A null brush or unknown handle answers
  // false and leaves color untouched.
  if (value >= 1 && value <= 31) {
    *color = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto b = FindObject<Brush>(brush, Kind::Brush);
  if (!b || b->style == BS_NULL) return false;
  *color = b->color;
  return true;
}

void FillWithColor(DeviceContext& dc, const RECT& rect, COLORREF color) {
  const cairo_matrix_t m = LogicalToSurface(dc);
  auto build = [&](cairo_t* cr) {
    // Two opposite corners are mapped, and a flipped axis swaps their order, hence the min and
    // fabs: x from 10 to 30 under a scale of -1 gives -10 and -30, drawn from -30 with a width of
    // 20.
    double x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    x0 = ClampFar(x0), y0 = ClampFar(y0), x1 = ClampFar(x1), y1 = ClampFar(y1);
    cairo_rectangle(cr, std::round(std::min(x0, x1)), std::round(std::min(y0, y1)), std::round(std::fabs(x1 - x0)),
                    std::round(std::fabs(y1 - y0)));
  };
  FillShape(dc, build, CAIRO_FILL_RULE_WINDING, SolidPaint(dc, color), R2_COPYPEN);
}

}  // namespace winapi::detail

// The argument is not used. The new context has a single pixel to draw on until the caller selects
// a bitmap.
HDC CreateCompatibleDC(HDC) {
  auto dc = NewDeviceContext();
  const HBITMAP stock = StockBitmap();
  if (auto b = FindObject<Bitmap>(stock, Kind::Bitmap)) AimAtBitmap(*dc, stock, *b);
  return MakeHandle<HDC>(AddObject(Kind::DeviceContext, dc));
}

BOOL DeleteDC(HDC hdc) {
  auto dc = FindDC(hdc);
  // Contexts tied to a window are refused here; FreeDC itself makes no such check.
  if (!dc || dc->hwnd != nullptr) return FALSE;
  ForgetPrinterContext(hdc);
  FreeDC(hdc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = FindDC(hdc);
  if (!dc) return nullptr;
  auto& s = dc->settings;
  // The object's kind decides which slot is exchanged, and callers keep the answer to select it
  // back later. For a region the answer is the number from SelectClipRgn, not a handle.
  if (FindObject<Brush>(object, Kind::Brush)) return std::exchange(s.brush, static_cast<HBRUSH>(object));
  if (FindObject<Pen>(object, Kind::Pen)) return std::exchange(s.pen, static_cast<HPEN>(object));
  if (FindObject<Font>(object, Kind::Font)) return std::exchange(s.font, static_cast<HFONT>(object));
  if (auto region = FindObject<Region>(object, Kind::Region)) {
    const int kind = SelectClipRgn(hdc, static_cast<HRGN>(object));
    return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(kind));
  }
  if (auto bitmap = FindObject<Bitmap>(object, Kind::Bitmap)) {
    // A bitmap counted as selected elsewhere is refused, as is any bitmap for a window context.
    // Selecting the one already held is allowed: its count goes from 1 to 0 and back to 1 below.
    if (dc->hwnd != nullptr || (bitmap->selections > 0 && dc->bitmap != object)) return nullptr;
    HGDIOBJ old = dc->bitmap;
    if (auto ob = SelectedBitmap(*dc)) ob->selections--;
    bitmap->selections++;
    AimAtBitmap(*dc, static_cast<HBITMAP>(object), *bitmap);
    return old;
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->settings.pen;
    case OBJ_BRUSH: return dc->settings.brush;
    case OBJ_FONT: return dc->settings.font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
  }
}

int SaveDC(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc) return 0;
  // Copies DcSettings only: the selected bitmap and the surface lie outside it, so a later restore
  // leaves them as they are. Levels count from 1.
  dc->saved.push_back(dc->settings);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // With three saved states, -1 gives target 3, restores index 2 and leaves two states; level 1
  // restores the first and leaves none. States above the target are discarded too, and level 0
  // fails.
  const int target = level < 0 ? depth + level + 1 : level;  // -1: the last saved state
  if (target < 1 || target > depth) return FALSE;
  dc->settings = dc->saved[static_cast<std::size_t>(target - 1)];
  dc->saved.resize(static_cast<std::size_t>(target - 1));
  return TRUE;
}

namespace {

// Sets one setting and answers its previous value; `fail` when the context is unknown.
template <class T, class F>
T Exchange(HDC hdc, T fail, F member, T value) {
  // T is deduced from both fail and value, so the two must have the same type; callers cast the
  // failure value where it would differ.
  auto dc = FindDC(hdc);
  if (!dc) return fail;
  return std::exchange(dc->settings.*member, value);
}

template <class T, class F>
T Read(HDC hdc, T fail, F member) {
  auto dc = FindDC(hdc);
  return dc ? dc->settings.*member : fail;
}

}  // namespace

// Valid modes start at 1, so they cannot be confused with the failure answer 0; the other mode
// setters below rely on the same.
int SetROP2(HDC hdc, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return Exchange(hdc, 0, &DcSettings::rop2, mode);
}
int GetROP2(HDC hdc) { return Read(hdc, 0, &DcSettings::rop2); }
int SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(hdc, 0, &DcSettings::bkMode, mode);
}
int GetBkMode(HDC hdc) { return Read(hdc, 0, &DcSettings::bkMode); }
// The mask clears the top byte, so a colour stored here cannot equal CLR_INVALID, the failure
// answer.
COLORREF SetBkColor(HDC hdc, COLORREF c) { return Exchange(hdc, CLR_INVALID, &DcSettings::bkColor, c & 0xFFFFFF); }
COLORREF GetBkColor(HDC hdc) { return Read(hdc, CLR_INVALID, &DcSettings::bkColor); }
COLORREF SetTextColor(HDC hdc, COLORREF c) {
  return Exchange(hdc, CLR_INVALID, &DcSettings::textColor, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) { return Read(hdc, CLR_INVALID, &DcSettings::textColor); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
  return Exchange(hdc, CLR_INVALID, &DcSettings::dcBrushColor, c & 0xFFFFFF);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) {
  return Exchange(hdc, CLR_INVALID, &DcSettings::dcPenColor, c & 0xFFFFFF);
}
UINT SetTextAlign(HDC hdc, UINT align) { return Exchange(hdc, static_cast<UINT>(GDI_ERROR), &DcSettings::textAlign, align); }
UINT GetTextAlign(HDC hdc) { return Read(hdc, static_cast<UINT>(GDI_ERROR), &DcSettings::textAlign); }
int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Exchange(hdc, 0, &DcSettings::polyFillMode, mode);
}
int GetPolyFillMode(HDC hdc) { return Read(hdc, 0, &DcSettings::polyFillMode); }
int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Exchange(hdc, 0, &DcSettings::stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) { return Read(hdc, 0, &DcSettings::stretchMode); }
int SetArcDirection(HDC hdc, int direction) {
  if (direction != AD_CLOCKWISE && direction != AD_COUNTERCLOCKWISE) return 0;
  return Exchange(hdc, 0, &DcSettings::arcDirection, direction);
}
int GetArcDirection(HDC hdc) { return Read(hdc, 0, &DcSettings::arcDirection); }
int SetGraphicsMode(HDC hdc, int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  return Exchange(hdc, 0, &DcSettings::graphicsMode, mode);
}
int GetGraphicsMode(HDC hdc) { return Read(hdc, 0, &DcSettings::graphicsMode); }
// Zero and negative spacing are valid previous values, so the lowest int marks failure instead.
int SetTextCharacterExtra(HDC hdc, int extra) {
  return Exchange(hdc, static_cast<int>(0x80000000), &DcSettings::textCharacterExtra, extra);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->settings.brushOrg;
  dc->settings.brushOrg = POINT{x, y};
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  auto dc = FindDC(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  auto& s = dc->settings;
  const int old = s.mapMode;
  s.mapMode = mode;
  if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
    // Starts from the metric scale of MM_LOMETRIC, as a fresh isotropic mapping does.
    s.windowExt = SIZE{254, 254};
    // 254 window units of 0.1 mm make one inch, shown as 96 pixels, and the minus sign turns y
    // upward. Coming from MM_ANISOTROPIC, the extents in force are kept.
    s.viewportExt = SIZE{96, -96};
  } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
    s.windowExt = SIZE{1, 1};
    s.viewportExt = SIZE{1, 1};
  }
  return old;
}
int GetMapMode(HDC hdc) { return Read(hdc, 0, &DcSettings::mapMode); }

namespace {

// Isotropic mapping keeps one unit the same size on both axes: the viewport extent shrinks on
// the axis that would scale more.
void KeepIsotropic(DcSettings& s) {
  // A zero window extent would divide by zero. A window of 100 by 100 with a viewport of 300 by
  // 200 scales by 3 and 2, so the viewport width becomes 2 * 100 = 200. The sign is kept because
  // it carries the axis direction.
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  const double sx = std::fabs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
  const double sy = std::fabs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  if (sx > sy) {
    const double v = sy * s.windowExt.cx;
    s.viewportExt.cx = static_cast<LONG>(std::lround(s.viewportExt.cx < 0 ? -v : v));
  } else if (sy > sx) {
    const double v = sx * s.windowExt.cy;
    s.viewportExt.cy = static_cast<LONG>(std::lround(s.viewportExt.cy < 0 ? -v : v));
  }
}

BOOL SetPoint(HDC hdc, POINT DcSettings::*member, int x, int y, POINT* previous) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->settings.*member;
  dc->settings.*member = POINT{x, y};
  return TRUE;
}

BOOL SetExtent(HDC hdc, SIZE DcSettings::*member, int cx, int cy, SIZE* previous) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  auto& s = dc->settings;
  // Filled before the checks, so the caller gets the old extent even when nothing is changed.
  if (previous != nullptr) *previous = s.*member;
  // Extents mean something only in the two scalable modes.
  if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return TRUE;
  if (cx == 0 || cy == 0) return FALSE;
  s.*member = SIZE{cx, cy};
  // This shrinks the stored viewport for good, so in MM_ISOTROPIC the window extent should be set
  // first. From a window of 254 by 254, a viewport of 300 by 200 is cut to 200 by 200, and a
  // window of 300 by 200 then leaves 200 by 133; the other order keeps 300 by 200.
  KeepIsotropic(s);
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
  return SetPoint(hdc, &DcSettings::viewportOrg, x, y, previous);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) {
  return SetPoint(hdc, &DcSettings::windowOrg, x, y, previous);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
  auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  const POINT p = dc->settings.viewportOrg;
  return SetViewportOrgEx(hdc, p.x + dx, p.y + dy, previous);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* out) {
  auto dc = FindDC(hdc);
  if (!dc || out == nullptr) return FALSE;
  *out = dc->settings.viewportOrg;
  return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* out) {
  auto dc = FindDC(hdc);
  if (!dc || out == nullptr) return FALSE;
  *out = dc->settings.windowOrg;
  return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int cx, int cy, SIZE* previous) {
  return SetExtent(hdc, &DcSettings::viewportExt, cx, cy, previous);
}
BOOL SetWindowExtEx(HDC hdc, int cx, int cy, SIZE* previous) {
  return SetExtent(hdc, &DcSettings::windowExt, cx, cy, previous);
}

BOOL SetWorldTransform(HDC hdc, const XFORM* xf) {
  auto dc = FindDC(hdc);
  if (!dc || xf == nullptr || dc->settings.graphicsMode != GM_ADVANCED) return FALSE;
  // A zero determinant flattens the plane to a line or a point, which DPtoLP could not invert.
  if (xf->eM11 * xf->eM22 - xf->eM12 * xf->eM21 == 0) return FALSE;
  dc->settings.world = *xf;
  return TRUE;
}

BOOL GetWorldTransform(HDC hdc, XFORM* xf) {
  auto dc = FindDC(hdc);
  if (!dc || xf == nullptr) return FALSE;
  *xf = dc->settings.world;
  return TRUE;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode) {
  auto dc = FindDC(hdc);
  if (!dc || dc->settings.graphicsMode != GM_ADVANCED) return FALSE;
  XFORM& w = dc->settings.world;
  if (mode == MWT_IDENTITY) {
    w = XFORM{1, 0, 0, 1, 0, 0};
    return TRUE;
  }
  if (xf == nullptr) return FALSE;
  auto multiply = [](const XFORM& a, const XFORM& b) {  // a then b
    return XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21, a.eM11 * b.eM12 + a.eM12 * b.eM22,
                 a.eM21 * b.eM11 + a.eM22 * b.eM21, a.eM21 * b.eM12 + a.eM22 * b.eM22,
                 a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
  };
  // Left applies xf before the current transform, right applies it after. With a world that shifts
  // x by 10 and an xf that doubles it, left gives 2x + 10 and right gives 2x + 20.
  if (mode == MWT_LEFTMULTIPLY) w = multiply(*xf, w);
  else if (mode == MWT_RIGHTMULTIPLY) w = multiply(w, *xf);
  else return FALSE;
  return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  auto dc = FindDC(hdc);
  if (!dc || (points == nullptr && count > 0)) return FALSE;
  const cairo_matrix_t m = LogicalToDevice(dc->settings);
  for (int i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    points[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
  }
  return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  auto dc = FindDC(hdc);
  if (!dc || (points == nullptr && count > 0)) return FALSE;
  cairo_matrix_t m = LogicalToDevice(dc->settings);
  // Without an inverse the points stay untouched. Rounding makes the round trip inexact: at 96
  // pixels to 254 units, logical 1 becomes 0.38, is stored as 0 and comes back as 0.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return FALSE;
  for (int i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    cairo_matrix_transform_point(&m, &x, &y);
    points[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
  }
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = FindDC(hdc);
  // An unknown handle is no error here; it gets the answers of a 32-bit context.
  const bool mono = dc && IsMonochrome(*dc);
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  switch (index) {
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return screen.right - screen.left;
    case VERTRES: return screen.bottom - screen.top;
    // Millimetres at 96 pixels per inch of 25.4 mm: 1920 pixels give 1920 * 254 / 960 = 508.
    // Multiplying first keeps the integer division from dropping the fraction too early.
    case HORZSIZE: return (screen.right - screen.left) * 254 / 960;
    case VERTSIZE: return (screen.bottom - screen.top) * 254 / 960;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT;
    default: return 0;
  }
}
