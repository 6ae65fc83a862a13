#include "framework_test_env.h"

#include "framework_fakes.h"
#include "runtime/collections/collections.h"
#include "runtime/core/alert.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/windows/main_frame.h"
#include "winapi/headless.h"

namespace ui::framework::testing {

void FrameworkTest::SetUp() {
  RegisterCollectionClasses();
  RegisterFrameworkClasses();
  winapi::headless::UseHeadless();
  ResetFrameworkState();
  InitFrameworkState();
  InstallFakes();
}

void FrameworkTest::TearDown() {
  RemoveFakes();
  ResetFrameworkState();
  FreeKept();
  SetPreferenceStore({});
  SetAlertPresenter({});
  winapi::headless::Reset();
}

void RealWindowTest::SetUp() {
  FrameworkTest::SetUp();
  RemoveFakes();
  RegisterFrameworkClasses();
  ASSERT_TRUE(RegisterWindowClasses(nullptr));
  app = Keep(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
  SetTheApp(app);
}

void RealWindowTest::TearDown() {
  SetTheApp(kNullObject);
  FrameworkTest::TearDown();
}

}  // namespace ui::framework::testing

namespace {

// Frees the runtime's process-wide objects once every test has run, so that the leak
// checker reports only what a test itself lost.
class RuntimeEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ShutdownCollections(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

}  // namespace
