// Ghostscript reads back what the text and hexadecimal writers produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace {

// Runs Ghostscript on a program file and answers what it printed.
std::string RunGhostscript(const std::string& program_path) {
  auto run = quill::testing::RunProgram(
      {{"gs", "-q", "-dNODISPLAY", "-dSAFER", "-dBATCH", "-dNOPAUSE", program_path}, "", "", true});
  // The added text keeps a failed run from matching the expected numbers, and the test message
  // then shows what was printed.
  if (run.status != 0) run.output += "\n(gs failed)";
  return run.output;
}

std::string Written(const HeapStream& s) {
  auto b = s.Bytes();
  return std::string(b.begin(), b.end());
}

// The byte values of a string object, one number per line.
std::string Expected(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Matches the "{ = } forall" of the test programs, which prints each byte as a decimal number on
  // its own line.
  for (uint8_t b : bytes) text += std::to_string(b) + "\n";
  return text;
}

class Ghostscript : public ::testing::Test {
 protected:
  std::string Run(const std::string& program) {
    const std::string path = folder_.Path("program.ps");
    quill::testing::WriteFileBytes(path, std::vector<uint8_t>(program.begin(), program.end()));
    return RunGhostscript(path);
  }
  quill::testing::ScratchDir folder_;
};

TEST_F(Ghostscript, ReadsEveryByteOfAPostScriptString) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
  // These three already occurred in the loop. Repeated at the end, they put the backslash right
  // before the closing parenthesis, where a missing escape would keep the string from ending.
  bytes.push_back('(');
  bytes.push_back(')');
  bytes.push_back('\\');
  HeapStream s;
  StreamWritePSString(s, std::string(bytes.begin(), bytes.end()), true);
  std::string output = Run(Written(s) + " { = } forall\n");
  EXPECT_EQ(output, Expected(bytes));
}

TEST_F(Ghostscript, ReadsHexadecimalLines) {
  std::vector<uint8_t> bytes;
  // The product is cut to a byte: 37 * 7 = 259 becomes 3. As 7 is odd, the first 256 entries take
  // every byte value once.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  auto heap = std::make_shared<HeapStream>();
  auto hex = NewFilter<HexWrite>(heap);
  hex->CountBytes(32);
  // 100 bytes are three lines of 32 and 4 more, so the second write begins in the middle of a
  // line. Ghostscript ignores the line breaks between hexadecimal digits.
  int32_t n = 100;
  hex->Write(n, bytes.data());
  n = 200;
  hex->Write(n, bytes.data() + 100);
  std::string output = Run("<" + Written(*heap) + "> { = } forall\n");
  EXPECT_EQ(output, Expected(bytes));
}

}  // namespace
