// Helpers of the licence-metadata tests: a private temporary folder and running outside
// tools with an argument vector.
#pragma once

#include <string>
#include <vector>

namespace epar::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct ToolResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs the program (looked up in PATH) with the arguments, without a shell.
ToolResult runTool(const std::vector<std::string>& argv);

std::vector<unsigned char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace epar::test
