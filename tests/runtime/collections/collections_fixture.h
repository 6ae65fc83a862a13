// Shared set-up of the collection tests: the classes registered, and helpers to make the
// small objects the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "runtime/collections/collections.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/object.h"

class CollectionsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterCollectionClasses(); }

  // A text object of class MString with count 0 (the caller frees it).
  static ObjRef Text(std::string_view text) { return NewMString(kClassMString, text); }

  static int16_t FailureOf(const std::function<void()>& body) {
    int16_t code = 0;
    if (TryWithFrame(body, [&](int16_t c, int32_t) { code = c; })) return 0;
    return code;
  }
};
