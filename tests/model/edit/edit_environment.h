// The edit tests' process: see edit_environment.cpp.
#pragma once

#include <gtest/gtest.h>

#include "runtime/core/object.h"
#include "tests/model/edit/edit_test_support.h"

namespace edit_fixture {

// Change notices the stand-in manager has received.
int& NoticeCount();
// An object that takes the change notices of performed commands (freed with DisposeHandle).
ObjRef NewManagerStandIn();

// A test on the edit glyph with the stand-in manager, both made again for each test.
class GlyphEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glyph.Build();
    manager = NewManagerStandIn();
  }
  void TearDown() override {
    DisposeHandle(manager);
    glyph.Free();
  }
  Glyph glyph;
  ObjRef manager = kNullObject;
};

}  // namespace edit_fixture
