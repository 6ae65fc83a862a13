// The psrun tool end to end.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

quill::testing::ProgramResult Psrun(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{PSRUN_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return quill::testing::RunProgram({argv, "", "", true});
}

TEST(Psrun, PrintsTheStackBottomFirstInCanonicalForm) {
  const auto run = Psrun({"--canonical", "-e", "1 2 add (ab) /x [1 {2}]"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "int:3\nstr:97,98,\nlit:x\n[ int:1 { int:2 } ]\n");
}

TEST(Psrun, PrintsTheStackTopFirstAsPstackDoes) {
  const auto run = Psrun({"-e", "1 2.5 true"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "true\n2.5\n1\n");
}

TEST(Psrun, ReportsAFailureThatEndsTheRun) {
  EXPECT_NE(Psrun({"--budget", "1000", "-e", "{} loop"}).status, 0);
  EXPECT_NE(Psrun({"-e", "}"}).status, 0);
}

}  // namespace
