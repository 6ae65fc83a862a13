// The path classes registered once for every test, and the runtime's process-wide objects
// freed after the last, so that the leak checker reports only what a test itself lost.
#include <gtest/gtest.h>

#include "model/paths/comp_path.h"
#include "model/paths/paths.h"
#include "runtime/collections/collections.h"
#include "runtime/numeric/xform.h"

namespace {

class PathsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterPathClasses();
  }
  void TearDown() override {
    ReleaseSharedMissingGlyphList();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PathsEnvironment);

}  // namespace
