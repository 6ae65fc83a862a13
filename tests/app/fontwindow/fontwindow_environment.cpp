// The classes the font window's tests send to, registered once, and the process-wide objects
// freed after the last test.
#include <gtest/gtest.h>

#include "app/fontwindow/cell_pictures.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

namespace {

class FontWindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
  }
  void TearDown() override {
    fontwindow::ResetCellPictures();
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FontWindowEnvironment);

}  // namespace
