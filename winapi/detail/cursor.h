// Cursors and icons behind HCURSOR and HICON: a picture with a hot spot, or a system cursor.
#pragma once

#include <cairo.h>

#include "winapi/detail/state.h"

namespace winapi::detail {

struct Cursor : Object {
  cairo_surface_t* image = nullptr;  // ARGB32; null for a system cursor
  POINT hotspot{};
  WORD systemId = 0;  // IDC_ number of a system cursor
  bool shared = true;
  ~Cursor() override {
    if (image != nullptr) cairo_surface_destroy(image);
  }
};

// Decodes a PNG into an ARGB32 surface; null when the bytes are not a readable PNG.
cairo_surface_t* DecodePng(const unsigned char* data, std::size_t size);

// The size of an icon's picture; false for a system cursor or an unknown handle.
bool IconSize(HICON icon, SIZE* size);

}  // namespace winapi::detail
