// A second start of the program, for the hand-over test: it joins its arguments into a
// command line (quoting names with blanks) and goes through the start-up claim. Exit codes:
// 0 handed over, 3 it became the running instance itself.
#include <string>

#include "ui/framework/app/instance_channel.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += name.find(' ') != std::string::npos ? '"' + name + '"' : name;
  }
  std::unique_ptr<ui::framework::InstanceListener> listener;
  return ui::framework::ClaimInstanceOrHandOver(commandLine, listener) ? 3 : 0;
}
