#include "graphics_test_env.h"

#include "postscript/graphics/graphics_state.h"

namespace graphics::testing {

void GraphicsTest::SetUp() {
  GInit(32);
  canvas = std::make_shared<ImageCanvas>(200, 120);
  GSetCanvas(canvas);
  GClearPendingError();
}

void GraphicsTest::TearDown() {
  GShutdown();
  canvas.reset();
}

}  // namespace graphics::testing

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace {

// Cairo and fontconfig keep their font caches until told to let go; doing so once every
// test has run leaves the leak checker only what a test itself lost.
class FontCacheEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    graphics::GShutdown();
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FontCacheEnvironment);

}  // namespace
