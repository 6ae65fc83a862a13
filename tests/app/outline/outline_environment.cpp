// The classes the outline window needs registered once for the test executable.
#include <gtest/gtest.h>

#include "app/outline/outline_registration.h"
#include "model/document/encoding_loader.h"
#include "postscript/executive.h"
#include "runtime/collections/tag_dict.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/hints/hints.h"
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
    RegisterHintClasses();  // the Hints menu's commands and the hint display
    RegisterOutlineClasses();
    InternTagNames();
  }
  void TearDown() override {
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    ReleaseSharedMissingGlyphList();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OutlineEnvironment);

}  // namespace
