// Every graphics test starts from a fresh state stack of 32 records drawing into a white
// image canvas, with no pending error.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "postscript/graphics/canvas.h"

namespace graphics::testing {

constexpr Fixed F(double v) { return Fixed(v * 65536); }

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::shared_ptr<ImageCanvas> canvas;
};

}  // namespace graphics::testing
