// A 32-bit top-down drawing surface selected into a memory device context, for pictures drawn
// off screen and read back pixel by pixel (0xRRGGBB). Tests and benches draw into it headless.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi/gdi.h"

namespace quill::testing {

class DibSurface {
 public:
  DibSurface(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~DibSurface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  RECT all() const { return RECT{0, 0, width_, height_}; }
  size_t pixel_count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

  // The pixels, top row first, once what was drawn has reached them.
  const uint32_t* pixels() const {
    GdiFlush();
    return bits_;
  }
  // The colour at a pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    return pixels()[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

}  // namespace quill::testing
