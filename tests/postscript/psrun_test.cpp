// The psrun tool end to end.
#include <gtest/gtest.h>

#include "program_output.h"

namespace {

TEST(Psrun, PrintsTheStackBottomFirstInCanonicalForm) {
  std::string output;
  ASSERT_TRUE(ProgramOutput({PSRUN_PATH, "--canonical", "-e", "1 2 add (ab) /x [1 {2}]"}, "",
                            output));
  EXPECT_EQ(output, "int:3\nstr:97,98,\nlit:x\n[ int:1 { int:2 } ]\n");
}

TEST(Psrun, PrintsTheStackTopFirstAsPstackDoes) {
  std::string output;
  ASSERT_TRUE(ProgramOutput({PSRUN_PATH, "-e", "1 2.5 true"}, "", output));
  EXPECT_EQ(output, "true\n2.5\n1\n");
}

TEST(Psrun, ReportsAFailureThatEndsTheRun) {
  std::string output;
  EXPECT_FALSE(ProgramOutput({PSRUN_PATH, "--budget", "1000", "-e", "{} loop"}, "", output));
  EXPECT_FALSE(ProgramOutput({PSRUN_PATH, "-e", "}"}, "", output));
}

}  // namespace
