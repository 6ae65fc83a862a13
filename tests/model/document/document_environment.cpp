// The classes the document model needs registered once for every test, and the runtime's
// process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "model/paths/paths.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

namespace {

class DocumentEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterPathClasses();
    InternTagNames();
  }
  void TearDown() override { ShutdownCollections(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DocumentEnvironment);

}  // namespace
