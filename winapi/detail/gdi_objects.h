// Drawing objects behind HDC, HBRUSH and HBITMAP handles.
#pragma once

#include <cairo.h>

#include "winapi/detail/state.h"

namespace winapi::detail {

struct Brush : Object {
  COLORREF color = 0;
  bool hollow = false;
  bool stock = false;  // stock and system-colour brushes are never deleted
};

struct Bitmap : Object {
  cairo_surface_t* surface = nullptr;  // RGB24 for screen-compatible bitmaps, ARGB32 for images
  bool stock = false;
  int selections = 0;  // a bitmap is selected into at most one memory context
  ~Bitmap() override {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

struct DeviceContext : Object {
  HWND hwnd = nullptr;  // null for memory contexts and the screen
  bool ownDC = false;
  cairo_surface_t* surface = nullptr;  // referenced; null draws nowhere
  POINT origin{};                      // device origin inside the surface
  cairo_region_t* clip = nullptr;      // surface coordinates; null: the whole surface
  POINT viewport{};
  HBRUSH brush = nullptr;
  HBITMAP bitmap = nullptr;  // memory contexts
  ~DeviceContext() override {
    if (surface != nullptr) cairo_surface_destroy(surface);
    if (clip != nullptr) cairo_region_destroy(clip);
  }
};

// A device context over a window's client area, clipped to its visible part and, when given,
// to `limit` (client coordinates).
HDC MakeWindowDC(HWND hwnd, const cairo_region_t* limit);
// Points a context at a window again (CS_OWNDC contexts are reused).
void AimWindowDC(DeviceContext& dc, HWND hwnd, const cairo_region_t* limit);
void FreeDC(HDC hdc);
// The colour of a brush handle, including the system-colour form (COLOR_x + 1); false for a
// hollow brush or an unknown handle.
bool BrushColor(HBRUSH brush, COLORREF* color);
// Fills a rectangle of a context with a colour, within its clip.
void FillWithColor(DeviceContext& dc, const RECT& rect, COLORREF color);

}  // namespace winapi::detail
