// Small Type 1 fonts assembled with t1asm at test time: the tiny font of the fixtures, text
// edits of it, and a two-master version of it (axis Weight 100..900, glyph A 600 units wide
// in the light master and 650 in the bold one, its apex 50 units further right).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {

inline std::string TinySource() {
  std::ifstream in(std::string(QUILL_TEST_DATA) + "/type1/tiny.t1asm");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The source assembled by t1asm: "-b" gives PFB, "-a" PFA.
inline std::vector<uint8_t> Assembled(const std::string& source, const char* form) {
  quill::testing::ScratchDir scratch;
  std::ofstream(scratch.Path("font.txt")) << source;
  quill::testing::ProgramResult run =
      quill::testing::RunProgram({"t1asm", form, scratch.Path("font.txt"), scratch.Path("font.out")});
  EXPECT_EQ(run.status, 0) << run.output;
  return quill::testing::ReadFileBytes(scratch.Path("font.out"));
}

inline std::string TwoMasterSource() {
  std::string source = Replaced(TinySource(), "/FSType 12 def\nend readonly def\n",
                                "/FSType 12 def\n/BlendDesignPositions [[0][1]] def\n"
                                "/BlendDesignMap [[[100 0][900 1]]] def\n/BlendAxisTypes [/Weight] def\nend readonly def\n"
                                "/WeightVector [0.25 0.75] def\n");
  source = Replaced(source, "/BlueValues [700 720 -20 0] def",
                    "/Blend 3 dict dup begin\n/BlueValues [[-20 -22][0 0][650 660][670 682]] def\n/StdHW [80 90] def");
  source = Replaced(source, "/ForceBold true def", "/ForceBold [true false] def");
  return Replaced(source, "/A {\n\t20 600 hsbw", "/A {\n\t20 2 2 14 callothersubr 600 50 2 14 callothersubr hsbw");
}

}  // namespace fontlib::test
