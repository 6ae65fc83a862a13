// Resets the runtime's contexts once every test has run, freeing the objects they hold, so
// that the leak checker reports only what a test itself lost.
#include <gtest/gtest.h>

#include "runtime/collections/collections_context.h"

namespace {

class CollectionsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ResetRuntimeContexts(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CollectionsEnvironment);

}  // namespace
