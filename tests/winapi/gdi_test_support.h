// Pieces shared by the drawing tests: a 32-bit canvas with direct pixel access, and golden
// images compared exactly or within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "winapi/gdi.h"

namespace winapi_test {

// A memory context over a top-down 32-bit DIB section, filled with a colour.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The colour at a pixel, read straight from the bits.
  COLORREF At(int x, int y) const;
  std::uint32_t Raw(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
  const std::uint32_t* bits() const { return bits_; }
  void Fill(COLORREF color);
  // The pixels as PNG.
  bool SavePng(const std::string& path) const;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* bits_ = nullptr;
  int width_, height_;
};

// Selects the union of rectangles (device coordinates) as the context's clip region; no
// rectangles give an empty clip.
void SelectClipRects(HDC dc, const std::vector<RECT>& rects);

// Compares a canvas with tests/winapi/golden/<name>.png: every channel within `tolerance`,
// and at most `allowedOff` pixels beyond it. With QUILL_UPDATE_GOLDEN=1 in the environment the
// golden file is written instead. A mismatch leaves the picture made in the temporary folder.
void ExpectGolden(const Canvas& canvas, const std::string& name, int tolerance = 0, int allowedOff = 0);

}  // namespace winapi_test
