// The classes the document model needs registered once for every test, and the runtime's
// process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

namespace {

class DocumentEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
  }
  void TearDown() override {
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DocumentEnvironment);

}  // namespace
