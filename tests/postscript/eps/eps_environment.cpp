// The classes EPS reading needs registered once for every test, the program's lists (the
// built-in prolog among them), and the process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "app/shell/resource_lists.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "postscript/eps/eps_executive.h"
#include "postscript/executive.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

class EpsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterStreamClasses();
    RegisterHintClasses();
    RegisterEPSClasses();
    InternTagNames();
    graphics::GInit(32);
    app::shell::InstallResourceLists();
  }
  void TearDown() override {
    app::shell::RemoveResourceLists();
    graphics::GShutdown();
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EpsEnvironment);

}  // namespace
