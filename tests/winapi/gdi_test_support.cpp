/*
 * Gives drawing tests a bitmap whose pixels they can read directly, and a check of that bitmap
 * against a stored PNG. GDI calls draw through the canvas's context into the same memory that At,
 * Raw and Fill index. ExpectGolden either rewrites the reference through SavePng or counts the
 * differing pixels, saving the actual picture only when too many differ.
 */
#include "tests/winapi/gdi_test_support.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace winapi_test {

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height stores the top row first, so y * width_ + x counts from the top left corner.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint32_t*>(bits);
  old_ = SelectObject(dc_, bitmap_);
  Fill(fill);
}

Canvas::~Canvas() {
  // A bitmap must be out of its context before it is deleted, so the original one goes back first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

COLORREF Canvas::At(int x, int y) const {
  const std::uint32_t v = bits_[y * width_ + x];
  // Pixels hold red in bits 16 to 23, while COLORREF holds it in the low byte: 0x00C86432 becomes
  // RGB(200, 100, 50).
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

void Canvas::Fill(COLORREF color) {
  const std::uint32_t v = (std::uint32_t{GetRValue(color)} << 16) | (std::uint32_t{GetGValue(color)} << 8) | GetBValue(color);
  for (int i = 0; i < width_ * height_; ++i) bits_[i] = v;
}

bool Canvas::SavePng(const std::string& path) const {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Copied by row because cairo picks its own stride, which may exceed width_ * 4.
  for (int y = 0; y < height_; ++y) std::memcpy(data + y * stride, bits_ + y * width_, static_cast<std::size_t>(width_) * 4);
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

void ExpectGolden(const Canvas& canvas, const std::string& name, int tolerance, int allowedOff) {
  const std::string golden = std::string(QUILL_SOURCE_DIR) + "/tests/winapi/golden/" + name + ".png";
  const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(canvas.SavePng(golden)) << golden;
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << "cannot read " << golden;
  ASSERT_EQ(cairo_image_surface_get_width(s), canvas.width());
  ASSERT_EQ(cairo_image_surface_get_height(s), canvas.height());
  cairo_surface_flush(s);
  const auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int off = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      std::uint32_t want;
      std::memcpy(&want, data + y * stride + x * 4, 4);
      const std::uint32_t got = canvas.Raw(x, y);
      for (int shift = 0; shift <= 16; shift += 8) {
        // With a tolerance of 90, a channel difference of 90 passes and 91 counts. The break
        // counts a pixel once however many channels differ, and the top byte is not compared.
        if (std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)) > tolerance) {
          if (off == 0) firstX = x, firstY = y;
          ++off;
          break;
        }
      }
    }
  }
  cairo_surface_destroy(s);
  if (off > allowedOff) {
    const std::string actual = (std::filesystem::temp_directory_path() / (name + ".actual.png")).string();
    canvas.SavePng(actual);
    ADD_FAILURE() << name << ": " << off << " pixels differ (first at " << firstX << "," << firstY
                  << "); the picture made is " << actual;
  }
}

void SelectClipRects(HDC dc, const std::vector<RECT>& rects) {
  // Starts empty so that the union with no rectangles clips everything out.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  SelectClipRgn(dc, region);
  // The context keeps its own copy of the region, so this one can go.
  DeleteObject(region);
}

}  // namespace winapi_test
