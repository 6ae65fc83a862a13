// Frees the process-wide objects of the collections once every test has run, so that the
// leak checker reports only what a test itself lost.
#include <gtest/gtest.h>

#include "runtime/collections/collections.h"

namespace {

class CollectionsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ShutdownCollections(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CollectionsEnvironment);

}  // namespace
