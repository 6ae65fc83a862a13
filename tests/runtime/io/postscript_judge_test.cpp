// Ghostscript reads back what the text and hexadecimal writers produce.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"

namespace {

// Runs Ghostscript on a program file and answers what it printed.
std::string RunGhostscript(const std::string& program_path) {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const char* argv[] = {"gs", "-q", "-dNODISPLAY", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                          program_path.c_str(), nullptr};
    execvp("gs", const_cast<char* const*>(argv));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "\n(gs failed)";
  return text;
}

std::string Written(const HeapStream& s) {
  auto b = s.Bytes();
  return std::string(b.begin(), b.end());
}

// The byte values of a string object, one number per line.
std::string Expected(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t b : bytes) text += std::to_string(b) + "\n";
  return text;
}

class Ghostscript : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quill-gs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::remove((folder_ + "/program.ps").c_str());
    rmdir(folder_.c_str());
  }
  std::string Run(const std::string& program) {
    std::string path = folder_ + "/program.ps";
    std::ofstream(path, std::ios::binary) << program;
    return RunGhostscript(path);
  }
  std::string folder_;
};

TEST_F(Ghostscript, ReadsEveryByteOfAPostScriptString) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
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
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  auto heap = std::make_shared<HeapStream>();
  auto hex = NewFilter<HexWrite>(heap);
  hex->CountBytes(32);
  int32_t n = 100;
  hex->Write(n, bytes.data());
  n = 200;
  hex->Write(n, bytes.data() + 100);
  std::string output = Run("<" + Written(*heap) + "> { = } forall\n");
  EXPECT_EQ(output, Expected(bytes));
}

}  // namespace
