// The classes the TrueType glyph model needs registered once for every test, and the
// runtime's process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

namespace {

class TrueTypeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterHintClasses();
    RegisterGlyphClasses();
    InternTagNames();
  }
  void TearDown() override {
    ResetDocManagerState();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TrueTypeEnvironment);

}  // namespace
