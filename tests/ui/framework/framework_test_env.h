// The fixture every framework test starts from: the runtime's and the framework's classes
// attached, a fresh headless window layer, empty framework state and the fakes installed.
#pragma once

#include <gtest/gtest.h>

namespace ui::framework::testing {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace ui::framework::testing
