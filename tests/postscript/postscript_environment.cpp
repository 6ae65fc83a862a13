// Frees the process-wide interpreter and runtime objects once every test has run, so that
// the leak checker reports only what a test itself lost.
#include <gtest/gtest.h>

#include "postscript/executive.h"
#include "runtime/collections/collections.h"

namespace {

class PostScriptEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    ShutdownPostScript();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PostScriptEnvironment);

}  // namespace
