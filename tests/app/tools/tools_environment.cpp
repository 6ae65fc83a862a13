// The classes the tools need registered once for every test executable, a graphics state
// drawing into a small image, and the preferences the tools read.
#include "model/hints/hints.h"
#include "tests/app/tools/tools_test_support.h"

#include <gtest/gtest.h>

#include <array>

#include "app/tools/guides.h"
#include "app/tools/tool_framework.h"
#include "app/tools/tools_context.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/paths/comp_path.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/collections.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"

// A static inside the function is built on first use, so the table exists whichever source file
// asks for it first.
std::map<int, intptr_t>& TestPrefs() {
  static std::map<int, intptr_t> prefs;
  return prefs;
}

namespace {
// The alignment lets callers read wider values, such as the word of TestPrefWord, from the start
// of the bytes.
struct alignas(8) PrefBlock {
  std::array<uint8_t, 64> bytes{};
};
std::map<int, PrefBlock>& PrefBlocks() {
  static std::map<int, PrefBlock> blocks;
  return blocks;
}
}  // namespace

// Asking for a number creates its zeroed block. Map entries do not move, so the address holds
// until UseTestPrefBlocks clears the map.
uint8_t* TestPrefBlock(int number) { return PrefBlocks()[number].bytes.data(); }
int32_t& TestPrefWord(int number) { return *reinterpret_cast<int32_t*>(TestPrefBlock(number)); }

// Call this after ToolsTest::SetUp, which installs a store without block addresses. Values already
// in TestPrefs stay, and a number not in the table reads as 0 without being added.
void UseTestPrefBlocks() {
  PrefBlocks().clear();
  SetPreferenceStore({[](int n) -> intptr_t {
                        const auto it = TestPrefs().find(n);
                        return it == TestPrefs().end() ? 0 : it->second;
                      },
                      [](int n) -> void* { return TestPrefBlock(n); }, nullptr});
}

// The table outlives a test, so it is cleared here before the store is installed. Both em scales
// are 1000 in 16.16 fixed point, which makes font units and internal units equal.
void ToolsTest::SetUp() {
  TestPrefs().clear();
  TestPrefs()[17] = 3;
  SetPreferenceStore({[](int n) -> intptr_t {
                        const auto it = TestPrefs().find(n);
                        return it == TestPrefs().end() ? 0 : it->second;
                      },
                      nullptr, nullptr});
  graphics::GInit(32);
  graphics::GInitGraphics();
  canvas = std::make_shared<graphics::ImageCanvas>(200, 200);
  graphics::GSetCanvas(canvas);
  ResetEmUnitScales();
  SetFontUnitsScale(1000 << 16);
  SetInternalUnitsScale(1000 << 16);
}

void ToolsTest::TearDown() {
  ResetToolsContext();
  graphics::GShutdown();
  SetPreferenceStore({});
  ResetEmUnitScales();
}

void SetViewScale(Fixed pixels_per_unit) {
  XformRecord m{};
  XformSetScale(m, pixels_per_unit, pixels_per_unit);
  graphics::GSetMatrix(m);
}

namespace {

// Registration runs once before the first test and the clean-up after the last, with the
// collections shut down at the end.
class ToolsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    RegisterHintClasses();
    InstallGuidelinesMethods();
    InstallToolMethods();
  }
  void TearDown() override {
    ResetDocManagerState();
    ReleaseSharedMissingGlyphList();
    ShutdownCollections();
  }
};

// Initialising this variable registers the environment before main runs the tests; GoogleTest then
// owns the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ToolsEnvironment);

}  // namespace
