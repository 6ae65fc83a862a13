// A fixture for canvases and views: a headless popup window of a known client size, a fake
// framework window over it that answers for its canvas (a real window canvas), and helpers to
// read the canvas's pixels.
#pragma once

#include <memory>
#include <vector>

#include "framework_test_env.h"
#include "runtime/core/object.h"
#include "ui/framework/canvas/canvas.h"

namespace ui::framework::testing {

// A 16.16 value written as a number.
constexpr Fixed F(double v) { return Fixed(v * 65536); }

class CanvasTest : public FrameworkTest {
 public:
  // 0xRRGGBB of a device pixel of a canvas.
  static uint32_t Pixel(const Canvas& canvas, int x, int y);

 protected:
  void SetUp() override;
  void TearDown() override;

  // A popup window with a client area of w × h pixels and its fake framework window.
  void MakeWindow(int w, int h);
  // A root view filling the client area, linked into the window.
  ObjRef MakeRootView();
  // Views (and other objects with a Free of their own) freed when the test ends.
  ObjRef Own(ObjRef obj) {
    owned_.push_back(obj);
    return obj;
  }

  HWND hwnd = nullptr;
  ObjRef window = kNullObject;
  ObjRef canvas = kNullObject;  // the window's canvas object

 private:
  std::vector<ObjRef> owned_;
};

}  // namespace ui::framework::testing
