// The classes the document side of the bridge needs registered once for every test, the
// program's reporting hooks of the library's write entry installed as at start-up, and the
// runtime's process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "bridge/library_write_reports.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

namespace {

class BridgeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterHintClasses();
    bitmaps::RegisterBitmapClasses();
    InternTagNames();
    bridge::InstallLibraryWriteReports();
  }
  void TearDown() override {
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new BridgeEnvironment);

}  // namespace
