// The fixture every framework test starts from: the runtime's and the framework's classes
// attached, a fresh headless window layer, empty framework state and the fakes installed.
#pragma once

#include <gtest/gtest.h>

#include "runtime/core/object.h"

namespace ui::framework::testing {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A test on the framework's real window classes (no fakes) with an application object.
class RealWindowTest : public FrameworkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjRef app = kNullObject;
};

}  // namespace ui::framework::testing
