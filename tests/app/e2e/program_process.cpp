/*
 * Starts a program with fork and execve in an environment built from nothing, and follows it by
 * process id until it is reaped. The ScratchHome must outlive the ProgramProcess, whose working
 * directory and log lie in its folder. Running reaps without blocking; WaitExit polls it and Kill
 * asks it first, and once ended_ is set the process id is not used again.
 */
#include "tests/app/e2e/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// Copied from the tests' own environment when set; other variables reach the program only through
// the scratch home or extraEnv.
const char* const kPassedThrough[] = {"PATH", "DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                                      "SDL_FRAMEBUFFER_ACCELERATION"};

}  // namespace

ScratchHome::ScratchHome() {
  std::string pattern = std::filesystem::temp_directory_path() / "quill-e2e-XXXXXX";
  // mkdtemp writes the real name into pattern. On failure root_ stays empty, which the destructor
  // checks before removing anything.
  if (mkdtemp(pattern.data()) == nullptr) return;
  root_ = pattern;
  for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(root_ + "/" + sub);
  chmod((root_ + "/runtime").c_str(), 0700);
}

ScratchHome::~ScratchHome() {
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchHome::Environment() const {
  return {"HOME=" + root_, "XDG_CONFIG_HOME=" + root_ + "/config", "XDG_DATA_HOME=" + root_ + "/data",
          "XDG_RUNTIME_DIR=" + root_ + "/runtime"};
}

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const ScratchHome& home, const std::vector<std::string>& extraEnv) {
  // Numbers the logs, so that two programs started on one home do not share a file.
  static int serial = 0;
  log_ = home.root() + "/output-" + std::to_string(++serial) + ".txt";
  std::vector<std::string> env = home.Environment();
  for (const char* name : kPassedThrough) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());

  // These point into argv and env, so those strings must stay unchanged until execve has read
  // them; both lists end in null, as execve requires.
  std::vector<char*> argvPtrs, envPtrs;
  for (std::string& a : argv) argvPtrs.push_back(a.data());
  argvPtrs.push_back(nullptr);
  for (std::string& e : env) envPtrs.push_back(e.data());
  envPtrs.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    if (chdir(home.root().c_str()) != 0) _exit(126);
    execve(argvPtrs[0], argvPtrs.data(), envPtrs.data());
    // Reached only when execve fails. started() is still true then, and the failure shows as exit
    // status 127; _exit keeps the child from running the tests' own exit handlers.
    _exit(127);
  }
  pid_ = pid;
}

ProgramProcess::~ProgramProcess() { Kill(); }

bool ProgramProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  // With WNOHANG, 0 means the program has not ended yet.
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

int ProgramProcess::WaitExit(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

void ProgramProcess::Kill() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie.
  waitpid(pid_, &status, 0);
  ended_ = true;
  status_ = -1;
}

std::string ProgramProcess::Output() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ProgramPath() {
  // A variable that is set but empty counts as unset.
  if (const char* path = std::getenv("QUILL_E2E_PROGRAM"); path && *path) return path;
  return QUILL_E2E_DEFAULT_PROGRAM;
}

}  // namespace e2e
