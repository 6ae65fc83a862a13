/*
 * Runs a program as a child process with its standard streams redirected to files in a scratch
 * folder, waits for it to end, and reads those files back into the result. The two shorter
 * overloads only repackage their arguments, so every run passes through the one taking a
 * ProgramRun. The scratch folder is a local of that call, so the output has to be copied into
 * strings before it returns.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <iterator>

#include "tests/support/test_files.h"

extern char** environ;

namespace quill::testing {

namespace {

std::string ReadText(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult result;
  if (run.argv.empty()) return result;
  // The streams go through files in a private folder: no pipe to drain while waiting, and
  // posix_spawn does not copy the sanitizers' large mappings as fork would.
  ScratchDir streams;
  const std::string in = streams.Path("in"), out = streams.Path("out"), err = streams.Path("err");
  WriteFileBytes(in, std::vector<std::uint8_t>(run.input.begin(), run.input.end()));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child, in the order they are added, before the program starts.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (run.separateErrors) {
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    // This has to follow the opening of descriptor 1. Sharing that open file gives both streams
    // one write position, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
  std::vector<char*> args;
  // The pointers borrow from run.argv, which outlives the call; the list must end with a null
  // pointer.
  for (const std::string& a : run.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  // A signal caught by the test can interrupt the wait, which is then simply resumed.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = ReadText(out);
  if (run.separateErrors) result.errors = ReadText(err);
  return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder) {
  return RunProgram(ProgramRun{argv, folder, {}, false});
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  ProgramResult result = RunProgram(argv);
  if (output != nullptr) *output = std::move(result.output);
  return result.status;
}

}  // namespace quill::testing
