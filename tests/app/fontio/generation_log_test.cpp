// The generation log: one opening line per opening, lines appended across runs, the folder
// made under the user's data folder, and an unused log taken back without losing what
// earlier runs wrote.
#include "app/fontio/generation_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace fontio {
namespace {

class GenerationLog : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    savedXdg_ = old ? old : "";
    hadXdg_ = old != nullptr;
    setenv("XDG_DATA_HOME", scratch_.Path("data").c_str(), 1);
    ResetGenerationLog();
  }
  void TearDown() override {
    ResetGenerationLog();
    if (hadXdg_) {
      setenv("XDG_DATA_HOME", savedXdg_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  std::string Log() const {
    const auto bytes = quill::testing::ReadFileBytes(LogFilePath());
    return std::string(bytes.begin(), bytes.end());
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  quill::testing::ScratchDir scratch_;
  std::string savedXdg_;
  bool hadXdg_ = false;
};

TEST_F(GenerationLog, LinesFollowOneOpeningLinePerOpening) {
  EXPECT_EQ(LogFilePath(), scratch_.Path("data") + "/Quillamander/Quillamander.log");
  LogWrite("before any opening\n");  // skipped: the log is closed
  LogFileOpen();
  LogFileOpen();
  LogWrite("Failed to find character 65 of font 2\n");
  LogWrite("second line\n");
  LogFileClose();
  LogFileOpen();
  LogWrite("after a failure report\n");
  LogFileClose();
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Opened log file on "), 2);
  EXPECT_EQ(log.find("before any opening"), std::string::npos);
  EXPECT_LT(log.find("second line"), log.rfind("Opened log file on "));
  EXPECT_NE(log.find("after a failure report\n"), std::string::npos);
  EXPECT_EQ(LogText("Quillamander.log"), "Quillamander.log");
}

TEST_F(GenerationLog, UnusedLogOfARunIsTakenBackAndEarlierRunsStay) {
  // A run that opens the log and writes nothing leaves no file behind.
  LogFileOpen();
  LogFileClose();
  EXPECT_FALSE(quill::testing::FileExists(LogFilePath()));

  LogFileOpen();
  LogWrite("a line of an earlier run\n");
  LogFileClose();
  const std::string earlier = Log();

  ResetGenerationLog();  // the next run
  LogFileOpen();
  LogFileClose();
  LogFileOpen();
  LogFileClose();
  EXPECT_EQ(Log(), earlier);
}

}  // namespace
}  // namespace fontio
