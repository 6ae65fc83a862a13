// The program as a user meets it on an X display (run under xvfb-run): started with its own
// runtime and settings folders, it shows its main frame with the menu bar; a click on the
// frame's close box quits it, and it ends with exit status 0 having written its preferences.
// Started again, it quits through the menu command (File, then Exit, from the keyboard) with
// exit status 0. Arguments: a PNG file for the screen, for a person to look at, and optionally
// the program to start (by default the release build's program when there is one, else the
// test build's own). Exit status 0 when all held.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/support/x_screen.h"

extern char** environ;

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "program_xvfb_check: %s\n", what);
  return 1;
}

// Waits up to `seconds` for the child to end; its exit status, or -1.
int WaitForExit(pid_t child, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

// Starts the program; its process id, or 0.
pid_t Start(const std::string& program) {
  std::string path = program;
  char* child_argv[] = {path.data(), nullptr};
  pid_t child = 0;
  return posix_spawn(&child, path.c_str(), nullptr, nullptr, child_argv, environ) == 0 ? child : 0;
}

// The program a user runs: the release build's when it has been built, else the test build's.
std::string DefaultProgram() {
  struct stat info {};
  if (stat(RELEASE_PROGRAM_PATH, &info) == 0 && (info.st_mode & S_IXUSR) != 0) return RELEASE_PROGRAM_PATH;
  std::printf("no release build at %s: the test build's program is started\n", RELEASE_PROGRAM_PATH);
  return PROGRAM_PATH;
}

// Quit through the menu command: File, then Exit, as the keyboard chooses them. A key a loaded
// display dropped is given again.
bool QuitsThroughTheMenu(quill::testing::XScreen& screen, const std::string& program) {
  const pid_t child = Start(program);
  if (child == 0) return false;
  const Window frame = screen.WaitForWindow("Quillamander 5.2", 30000);
  int status = -1;
  for (int attempt = 0; frame != 0 && attempt < 3 && status != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt == 0 ? 1500 : 500));
    screen.Focus(frame);
    screen.KeyChord({"Alt_L", "f"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    screen.KeyChord({"x"});
    status = WaitForExit(child, 15);
  }
  if (status != 0) {
    kill(child, SIGKILL);
    WaitForExit(child, 5);
  }
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  quill::testing::XScreen screen;
  if (!screen.open()) return Fail("no X display");
  quill::testing::ScratchDir runtime, settings;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
  unsetenv("QUILL_WINAPI_BACKEND");
  const std::string program = argc > 2 ? argv[2] : DefaultProgram();
  std::printf("program: %s\n", program.c_str());
  const pid_t child = Start(program);
  if (child == 0) return Fail("cannot start");

  const Window frame = screen.WaitForWindow("Quillamander 5.2", 30000);
  if (frame == 0) {
    kill(child, SIGKILL);
    return Fail("no main frame appeared");
  }
  // The menu bar is drawn below the caption: its row is the frame's face colour with dark text.
  // A loaded machine paints late: the check waits for it.
  int left = 0, top = 0, width = 0, height = 0;
  int menu_ink = 0;
  for (int waited = 0; waited < 20000 && menu_ink == 0; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    screen.Geometry(frame, &left, &top, &width, &height);
    screen.Grab();
    for (int x = left + 4; x < left + 300; ++x) {
      if ((screen.Pixel(x, top + 30) & 0xFF) < 0x60) ++menu_ink;
    }
  }
  if (argc > 1) screen.SavePng(argv[1]);
  std::printf("main frame %dx%d at (%d,%d)\n", width, height, left, top);
  if (width < 400 || height < 300) {
    kill(child, SIGKILL);
    return Fail("the main frame is too small");
  }
  if (menu_ink == 0) {
    kill(child, SIGKILL);
    return Fail("no menu bar below the caption");
  }

  // Quit as a user does: the close box at the right end of the caption.
  screen.Click(left + width - 16, top + 12);
  int status = WaitForExit(child, 10);
  if (status != 0 && kill(child, 0) == 0) {
    // A click a loaded display dropped is given again, as a user would.
    screen.Click(left + width - 16, top + 12);
    status = WaitForExit(child, 30);
  }
  if (status != 0) {
    kill(child, SIGKILL);
    WaitForExit(child, 5);
    return Fail("the program did not end with exit status 0 after its frame was closed");
  }
  struct stat info {};
  const std::string prefs = settings.Path("Quillamander/Quillamander 5 Prefs");
  if (stat(prefs.c_str(), &info) != 0 || info.st_size != 10784 || (info.st_mode & 0777) != 0600) {
    return Fail("no private 10,784-byte preferences file was written at exit");
  }
  std::printf("quit with exit status 0; preferences written\n");
  if (!QuitsThroughTheMenu(screen, program)) return Fail("File, Exit did not end the program with exit status 0");
  std::printf("quit through the menu with exit status 0\n");
  return 0;
}
