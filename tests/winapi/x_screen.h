// The X display's screen read back for the checks that run under xvfb-run: pixels as
// 0xRRGGBB, and the whole screen as PNG for a person to look at.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace winapi_test {

class XScreen {
 public:
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool open() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window root() const { return root_; }
  // Takes a new picture of the screen; false when it could not be read.
  bool Grab();
  // A pixel of the last picture; 0xFFFFFFFF outside the screen or without one.
  unsigned long Pixel(int x, int y) const;
  bool SavePng(const std::string& path) const;

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
  int width_ = 0;
  int height_ = 0;
  XImage* image_ = nullptr;
};

}  // namespace winapi_test
