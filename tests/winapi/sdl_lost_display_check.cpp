// A program whose X display goes away (the server killed, the session ended) ends within a
// few seconds instead of running on with no display. The check starts its own X server, runs
// a window on it through the SDL back end in a child process, kills the server and waits for
// the child. Then a program started on that display, now gone, must find no display rather
// than take one of SDL's drivers that show nothing. Exit status 0 when both hold.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/winapi/xvfb_support.h"
#include "winapi/backend/backend.h"
#include "winapi/user.h"

namespace {

using Clock = std::chrono::steady_clock;

// A private X server; its display number arrives on `ready` once it accepts clients. 0 when
// the server did not start.
pid_t StartServer(int* display) {
  int ready[2];
  if (pipe(ready) != 0) return 0;
  const pid_t server = fork();
  if (server == 0) {
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  // The server writes the number and its newline apart, and ends at once when the newline
  // finds the pipe closed: read up to the newline before closing.
  std::string text;
  char c = 0;
  while (server > 0 && read(ready[0], &c, 1) == 1 && c != '\n') text += c;
  close(ready[0]);
  if (c != '\n' || text.empty()) return 0;
  *display = std::atoi(text.c_str());
  return server;
}

// The child: a window on the display, and the message loop for ever (until the display goes).
[[noreturn]] void RunWindow(int display, int told) {
  setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  if (!winapi_test::UseSdlBackend("sdl_lost_display_check")) _exit(3);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"LostDisplayCheck";
  RegisterClassExW(&wc);
  // Shown and hidden windows, as a program has (documents, hidden palettes).
  for (int i = 0; i < 8; ++i) {
    const DWORD shown = i % 2 == 0 ? WS_VISIBLE : 0;
    CreateWindowExW(0, u"LostDisplayCheck", u"Lost display check", WS_OVERLAPPEDWINDOW | shown,
                    20 + 30 * i, 20, 200, 120, nullptr, nullptr, nullptr, nullptr);
  }
  winapi_test::PumpMessages(200);
  const char shown = 1;
  if (write(told, &shown, 1) != 1) _exit(4);
  close(told);
  for (;;) winapi_test::PumpMessages(1000);
}

// The child started on a display that is not there: exit status 0 when the SDL back end
// refused it, 1 when it came up (on a driver that shows nothing).
[[noreturn]] void StartOnMissingDisplay(int display) {
  setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  setenv("QUILL_WINAPI_BACKEND", "sdl", 1);
  _exit(winapi::backend::Current().Name() == std::string("sdl") ? 1 : 0);
}

// The child's status once it ended, waiting at most `ms`; -1 while it still runs.
int WaitFor(pid_t child, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

}  // namespace

int main() {
  int display = 0;
  const pid_t server = StartServer(&display);
  if (server == 0) {
    std::fprintf(stderr, "sdl_lost_display_check: no X server started\n");
    return 1;
  }
  int shown[2];
  if (pipe(shown) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(shown[0]);
    RunWindow(display, shown[1]);
  }
  close(shown[1]);
  char byte = 0;
  const bool up = read(shown[0], &byte, 1) == 1;
  close(shown[0]);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  if (!up) {
    std::fprintf(stderr, "sdl_lost_display_check: the window did not come up\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  // A sanitizer build ends slowly on a loaded machine; a hang never ends.
  const int status = WaitFor(child, 30000);
  if (status == -1) {
    std::fprintf(stderr, "sdl_lost_display_check: the program ran on after its display went\n");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  std::printf("the program ended %s %d once its display went\n",
              WIFEXITED(status) ? "with status" : "by signal",
              WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));

  std::fflush(stdout);  // not printed twice by the child
  const pid_t late = fork();
  if (late == 0) StartOnMissingDisplay(display);
  const int late_status = WaitFor(late, 30000);
  if (late_status == -1) kill(late, SIGKILL), waitpid(late, nullptr, 0);
  if (late_status == -1 || !WIFEXITED(late_status) || WEXITSTATUS(late_status) != 0) {
    std::fprintf(
        stderr,
        "sdl_lost_display_check: a program started on a display that is not there came up\n");
    return 1;
  }
  std::printf("a program started on the display once it was gone found no display\n");
  return 0;
}
