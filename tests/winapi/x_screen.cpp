#include "tests/winapi/x_screen.h"

#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>

namespace winapi_test {

XScreen::XScreen() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  root_ = DefaultRootWindow(display_);
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, root_, &attributes);
  width_ = attributes.width;
  height_ = attributes.height;
}

XScreen::~XScreen() {
  if (image_ != nullptr) XDestroyImage(image_);
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool XScreen::Grab() {
  if (display_ == nullptr) return false;
  if (image_ != nullptr) XDestroyImage(image_);
  image_ = XGetImage(display_, root_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), AllPlanes,
                     ZPixmap);
  return image_ != nullptr;
}

unsigned long XScreen::Pixel(int x, int y) const {
  if (image_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  return XGetPixel(image_, x, y) & 0xFFFFFF;
}

bool XScreen::SavePng(const std::string& path) const {
  if (image_ == nullptr) return false;
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
  const int stride = cairo_image_surface_get_stride(png) / 4;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) data[y * stride + x] = static_cast<std::uint32_t>(Pixel(x, y));
  }
  cairo_surface_mark_dirty(png);
  const bool ok = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(png);
  return ok;
}

}  // namespace winapi_test
