// Drawing objects behind the HDC, HPEN, HBRUSH, HBITMAP, HRGN and HFONT handles.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "winapi/detail/state.h"
#include "winapi/gdi_types.h"

namespace winapi::detail {

struct Pen : Object {
  int style = PS_SOLID;  // PS_* kind of line
  int width = 0;         // 0: one pixel whatever the mapping
  bool geometric = false;
  int endCap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  COLORREF color = 0;
  std::vector<DWORD> userStyle;  // PS_USERSTYLE dash and gap lengths
  bool stock = false;
};

struct Bitmap;

struct Brush : Object {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // BS_PATTERN: the pattern's pixels (0x00RRGGBB) and, for a monochrome pattern, that it takes
  // the text and background colours of the context it paints in (set bits: background).
  std::vector<std::uint32_t> pattern;
  int patternWidth = 0;
  int patternHeight = 0;
  bool patternMonochrome = false;
  bool stock = false;
};

struct Bitmap : Object {
  // Pixels as 0x00RRGGBB in an RGB24 surface (ARGB32 for images with transparency). A
  // monochrome bitmap keeps only black and white pixels in it.
  cairo_surface_t* surface = nullptr;
  int bitsPixel = 32;
  bool stock = false;
  int selections = 0;  // a bitmap is selected into at most one memory context
  // A DIB section: the bits the caller sees. 32-bit sections share their memory with the
  // surface; 1-bit sections are copied in before and out after each use of the surface.
  bool dibSection = false;
  bool topDown = false;
  // The section's bytes, zeroed by calloc: a large block comes as fresh pages that are zero
  // already, so it is not written over once more before the caller paints it.
  struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], FreeBytes> dibBits;
  RGBQUAD monoColors[2]{};
  ~Bitmap() override {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

struct Region : Object {
  cairo_region_t* region = cairo_region_create();
  ~Region() override { cairo_region_destroy(region); }
};

class FontInstance;
struct Font : Object {
  LOGFONTW logFont{};
  bool stock = false;
  std::shared_ptr<FontInstance> instance;  // made on first use
};

// Figures of lines and Bézier curves in device coordinates, with the point types of GetPath
// (PT_MOVETO, PT_LINETO, PT_BEZIERTO, each possibly with PT_CLOSEFIGURE).
struct Figures {
  struct Point {
    double x, y;
    BYTE type;
  };
  std::vector<Point> points;
  void MoveTo(double x, double y) { points.push_back({x, y, PT_MOVETO}); }
  void LineTo(double x, double y) { points.push_back({x, y, PT_LINETO}); }
  void BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    points.push_back({x1, y1, PT_BEZIERTO});
    points.push_back({x2, y2, PT_BEZIERTO});
    points.push_back({x3, y3, PT_BEZIERTO});
  }
  void Close() {
    if (!points.empty()) points.back().type |= PT_CLOSEFIGURE;
  }
};

// A path under construction between BeginPath and EndPath, and after it until it is used.
struct PathRecord {
  Figures figures;
  bool open = false;    // between BeginPath and EndPath
  bool closed = false;  // EndPath done: ready for filling or stroking
};

// What SaveDC keeps and RestoreDC brings back.
struct DcSettings {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  int rop2 = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  UINT textAlign = TA_LEFT | TA_TOP;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int graphicsMode = GM_COMPATIBLE;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  SIZE windowExt{1, 1};
  POINT viewportOrg{0, 0};
  SIZE viewportExt{1, 1};
  XFORM world{1, 0, 0, 1, 0, 0};
  POINT current{0, 0};  // logical
  POINT brushOrg{0, 0};
  std::shared_ptr<cairo_region_t> clipRegion;  // device coordinates; null: no clip region
  int textCharacterExtra = 0;
};

struct DeviceContext : Object {
  HWND hwnd = nullptr;  // null for memory contexts and the screen
  bool ownDC = false;
  cairo_surface_t* surface = nullptr;  // referenced; null draws nowhere
  POINT origin{};                      // device origin inside the surface
  cairo_region_t* clip = nullptr;      // visible part, surface coordinates; null: the whole surface
  HBITMAP bitmap = nullptr;            // memory contexts
  DcSettings settings;
  std::vector<DcSettings> saved;
  PathRecord path;
  ~DeviceContext() override {
    if (surface != nullptr) cairo_surface_destroy(surface);
    if (clip != nullptr) cairo_region_destroy(clip);
  }
};

std::shared_ptr<DeviceContext> FindDC(HDC hdc);
// A context with the default objects selected and default settings, drawing nowhere yet.
std::shared_ptr<DeviceContext> NewDeviceContext();

// A device context over a window's client area, clipped to its visible part and, when given,
// to `limit` (client coordinates).
HDC MakeWindowDC(HWND hwnd, const cairo_region_t* limit);
// Points a context at a window again (CS_OWNDC contexts are reused).
void AimWindowDC(DeviceContext& dc, HWND hwnd, const cairo_region_t* limit);
// A device context over a window's non-client area: origin at the window's top-left corner,
// clipped to the visible part outside the client area.
HDC MakeFrameDC(HWND hwnd);
void FreeDC(HDC hdc);
// The colour of a brush handle, including the system-colour form (COLOR_x + 1); false for a
// hollow brush or an unknown handle.
bool BrushColor(HBRUSH brush, COLORREF* color);
// Fills a rectangle of a context (logical coordinates) with a colour, within its clip.
void FillWithColor(DeviceContext& dc, const RECT& rect, COLORREF color);

// The bitmap selected into a memory context (null for window contexts).
std::shared_ptr<Bitmap> SelectedBitmap(const DeviceContext& dc);
bool IsMonochrome(const DeviceContext& dc);
// The colour a monochrome surface keeps for a colour: white or black, whichever is nearer.
COLORREF NearestMonochrome(COLORREF color);
// 1-bit DIB sections: their bits into the surface before drawing, and back after.
void LoadDibBits(Bitmap& b);
void StoreDibBits(Bitmap& b);

}  // namespace winapi::detail
