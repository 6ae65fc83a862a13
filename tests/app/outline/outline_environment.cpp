// The classes the outline window needs registered once for the test executable.
#include <gtest/gtest.h>

#include "app/tools/guides.h"
#include "app/tools/tool_framework.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/paths/comp_path.h"
#include "runtime/collections/collections.h"
#include "runtime/numeric/xform.h"

namespace {

class OutlineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InstallGuidelinesMethods();
    InstallToolMethods();
  }
  void TearDown() override {
    ResetDocManagerState();
    ReleaseSharedMissingGlyphList();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OutlineEnvironment);

}  // namespace
