/*
 * Runs a program with temporary files as its standard input and output instead of pipes. The whole
 * input is written before the child starts and the output is read only after it exits, so neither
 * side can block on a full pipe.
 */
#include "program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool ProgramOutput(const std::vector<std::string>& argv, const std::string& input,
                   std::string& output) {
  char in_name[] = "/tmp/psinXXXXXX";
  char out_name[] = "/tmp/psoutXXXXXX";
  const int in_fd = mkstemp(in_name);
  const int out_fd = mkstemp(out_name);
  if (in_fd < 0 || out_fd < 0) return false;
  const bool written = write(in_fd, input.data(), input.size()) == ssize_t(input.size());
  // The child shares this descriptor's file offset, so without the rewind it would start at the
  // end of the input.
  lseek(in_fd, 0, SEEK_SET);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn rather than fork: forking a sanitized process copies its huge mappings.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  pid_t child = -1;
  const bool started =
      written && posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 1;
  if (started) waitpid(child, &status, 0);
  output.clear();
  // The child's writes moved the shared offset to the end of the output, hence another rewind
  // before reading.
  lseek(out_fd, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t n; (n = read(out_fd, buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
  close(in_fd);
  close(out_fd);
  unlink(in_name);
  unlink(out_name);
  return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
