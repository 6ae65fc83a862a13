// The classes the PostScript output layer needs registered once for every test, and the
// runtime's process-wide objects freed after the last.
#include <gtest/gtest.h>

#include "app/fontio/font_rw.h"
#include "generate/eps_generator.h"
#include "generate/ps_font_generator_class.h"
#include "generate/truetype_class.h"
#include "generate/eps_read.h"
#include "generate/metrics_file_classes.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "postscript/executive.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

// Registers the classes and methods of the runtime, the model and the output layer once before the
// first test, and releases the process-wide state after the last. SetUp registers classes before
// it installs methods, and interns the tag names at the end. TearDown shuts the collections down
// last, after the graphics, document and PostScript state has been let go.
class GenerateEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterStreamClasses();
    RegisterHintClasses();
    RegisterPostScriptClasses();
    bitmaps::RegisterBitmapClasses();
    bitmaps::InstallStrikeMethods();
    fontio::RegisterFontRWMethods();
    generate::InstallEPSGeneratorMethods();
    generate::InstallPSFontGeneratorMethods();
    generate::InstallTrueTypeMethods();
    generate::InstallEPSReadMethods();
    generate::InstallMetricsFileMethods();
    InternTagNames();
  }
  void TearDown() override {
    graphics::GShutdown();
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};

// The initializer runs before main, so the environment is known before the tests start. GoogleTest
// takes ownership of the object and deletes it, so nothing here may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GenerateEnvironment);

}  // namespace
