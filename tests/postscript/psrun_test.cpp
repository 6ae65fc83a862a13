// The psrun tool end to end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/type1_text.h"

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

// With an error budget the run ends at the failure that spends it, and psrun shows it.
TEST(Psrun, AnErrorBudgetShowsTheFailureThatEndsTheRun) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string errors;
    std::string output;
  };
  const Case cases[] = {
      {{"-e", "1 nosuchname 2"}, 0, "", "2\n"},
      {{"--errors", "1", "-e", "1 nosuchname 2"}, 1, "failure 1004 0\n", ""},
      {{"--errors", "2", "-e", "1 nosuchname 2 (a) 3 get"}, 1, "failure 1000 0\n", ""},
      {{"--errors", "1", "-e", "1 (abc"}, 1, "failure 11200 0\n", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{PSRUN_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto run = quill::testing::RunProgram({argv, "", "", true});
    EXPECT_EQ(run.status, c.status) << c.arguments.back() << ": " << run.errors;
    EXPECT_EQ(run.errors, c.errors) << c.arguments.back();
    EXPECT_EQ(run.output, c.output) << c.arguments.back();
  }
}

// A Type 1 style text: a private section under eexec (hexadecimal as in a PFA, or binary)
// that runs "1 2 add" and closes its file, then clear text again. psrun runs it and ends
// cleanly (the sanitizers see the program's exit too).
TEST(Psrun, RunsEexecSectionsInEveryLayout) {
  const std::string cipher = quill::testing::Type1Encrypted(std::string(4, '\0') + "1 2 add currentfile closefile ");
  const std::string hex = quill::testing::HexDigits(cipher);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"hexadecimal", "/x 5 def\ncurrentfile eexec\n" + hex + "\n3 4 add\n"},
      {"hexadecimal after CR LF", "/x 5 def\r\ncurrentfile eexec\r\n" + hex + "\r\n3 4 add\r\n"},
      {"hexadecimal after blanks", "currentfile eexec \t\n\n" + hex + "\n3 4 add\n"},
      {"binary", "/x 5 def\ncurrentfile eexec\n" + cipher + "\n3 4 add\n"},
      {"binary after CR LF", "/x 5 def\r\ncurrentfile eexec\r\n" + cipher + "\r\n3 4 add\r\n"},
  };
  char folder[] = "/tmp/psrun_eexec_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/font.ps";
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    const auto run = Psrun({path});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.output;
    EXPECT_EQ(run.output, "7\n3\n") << c.name;
  }
  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace
