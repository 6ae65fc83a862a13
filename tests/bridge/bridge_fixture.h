// What every bridge test starts from: the built-in encodings loaded, a preference store
// (preference 10, the Type 1 standard encoding, off), and a count of live objects to check
// that everything received was freed again.
#pragma once

#include <gtest/gtest.h>

#include "model/document/encoding_loader.h"
#include "runtime/core/object.h"
#include "runtime/core/preferences.h"

namespace bridge::testing {

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; },
                        []() -> int16_t { return 0; }});
    LoadEncodingLists();
    liveBefore_ = LiveHandleCount();
  }
  void TearDown() override { SetPreferenceStore({}); }
  // Objects made since the test began and still alive.
  long LiveSinceStart() const { return static_cast<long>(LiveHandleCount()) - static_cast<long>(liveBefore_); }

 private:
  size_t liveBefore_ = 0;
};

}  // namespace bridge::testing
