// The editor started as a user starts it, for the end-to-end tests: its own process with an
// argument vector (never a shell string), a private home and runtime folder so that
// preferences, recent files and the single-instance socket of one test never meet another's,
// and what it prints kept in a file for the failure message.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// A scratch home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR
// (mode 0700) under one temporary folder, removed at the end.
class ScratchHome {
 public:
  ScratchHome();
  ~ScratchHome();
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  const std::string& root() const { return root_; }
  std::vector<std::string> Environment() const;

 private:
  std::string root_;
};

class ProgramProcess {
 public:
  // Starts `program` with `args` in `home`'s environment plus `extraEnv` ("NAME=value").
  ProgramProcess(const std::string& program, const std::vector<std::string>& args, const ScratchHome& home,
                 const std::vector<std::string>& extraEnv = {});
  // Kills the program if it still runs.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool started() const { return pid_ > 0; }
  bool Running();
  // Waits at most `ms` for the program to end; its exit status, or -1 when it is still
  // running (or was killed by a signal).
  int WaitExit(int ms);
  void Kill();
  // What the program printed so far (standard output and error together).
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string log_;
};

// The program under test: QUILL_E2E_PROGRAM when set, else the one built beside the tests.
std::string ProgramPath();

}  // namespace e2e
