// The classes opening and saving fonts need registered once for every test, and the
// runtime's process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "app/fontio/font_rw.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "model/truetype/glyph_objects.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

class FontIOEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterStreamClasses();
    RegisterHintClasses();
    RegisterGlyphClasses();
    RegisterPostScriptClasses();
    fontio::RegisterFontRWMethods();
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

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FontIOEnvironment);

}  // namespace
