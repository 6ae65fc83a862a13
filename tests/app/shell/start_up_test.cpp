#include "app/shell/start_up.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"

namespace app::shell {
namespace {

// Runs the program with `args` (argv[0] included) and answers its exit code and output.
struct ProgramRun {
  int exit_code = -1;
  std::string output;
};

ProgramRun RunWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ProgramRun run;
  run.exit_code = RunProgram(static_cast<int>(args.size()), argv.data(), out);
  std::fclose(out);
  run.output.assign(buffer, size);
  std::free(buffer);
  return run;
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClassInitialisation();
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request.message);
      return 1;
    });
  }
  void TearDown() override {
    SetAlertPresenter({});
    ResetClassInitialisation();
  }

  std::vector<std::string> alerts_;
};

TEST_F(StartUpTest, RunInitialisesTheRuntimeAndNamesTheDocuments) {
  const ProgramRun run = RunWith({"quillamander", "Sans.qlm", "Serif Bold.otf"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("object runtime initialised (264 classes, 1269 messages"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("  would open: Sans.qlm\n  would open: Serif Bold.otf\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(ClassesInitialised());
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(StartUpTest, ClassInitialisersRunOnceInASingleStartUp) {
  static int calls = 0;
  calls = 0;
  SetClassInitializer(219, [](ClassId) { ++calls; });
  const StartUpResult first = InitialiseGlobals();
  EXPECT_TRUE(first.initialised);
  EXPECT_GE(first.initialisers_run, 1);
  const StartUpResult second = InitialiseGlobals();
  EXPECT_TRUE(second.initialised);
  EXPECT_EQ(second.initialisers_run, 0);
  EXPECT_EQ(calls, 1);
}

// A failure while initialising ends the program with exit code 1 and one report; a failure
// that names no operation is reported as a failure to initialise the program.
TEST_F(StartUpTest, FailureDuringStartUpIsReportedAndEndsTheProgram) {
  struct Case {
    int16_t code;
    int32_t extra;
    size_t alerts;
    const char* mentions;
  };
  const Case cases[] = {
      {kErrNotEnoughMemory, 0, 1, "initialize the program"},
      {kErrNotEnoughMemory, FailureOperation(3), 1, "read the file"},
      {0, 0, 0, nullptr},  // a plain abort ends the program silently
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    alerts_.clear();
    ResetClassInitialisation();
    static Case raised;
    raised = c;
    SetClassInitializer(219, [](ClassId) { Failure(raised.code, raised.extra); });
    const ProgramRun run = RunWith({"quillamander", "Sans.qlm"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "");
    ASSERT_EQ(alerts_.size(), c.alerts);
    if (c.mentions != nullptr) {
      EXPECT_NE(alerts_[0].find(c.mentions), std::string::npos) << alerts_[0];
    }
  }
}

}  // namespace
}  // namespace app::shell
