// The bitmap classes (registered by the model tests' environment, linked in beside this one)
// with the GDI drawing installed, as start-up leaves them.
#include <gtest/gtest.h>

#include "app/bitmaps/bitmap_gdi.h"

namespace {

class BitmapDrawingEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { bitmaps::InstallBitmapDrawing(); }
};

const auto* const kDrawingEnvironment = ::testing::AddGlobalTestEnvironment(new BitmapDrawingEnvironment);

}  // namespace
