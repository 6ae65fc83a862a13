// The shell as a user meets it on a real X display (Xvfb, SDL back end, XTest input): later
// starts handing files over while an alert is open, and many outline windows opened at once,
// judged by the windows on the screen, the program's memory and how soon it answers the
// display's pings.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;
using Clock = std::chrono::steady_clock;

constexpr const char* kProgramName = "Quillamander";
using e2e::kStartMs;
constexpr const char* kOpenTypeFont = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The program's process, read from its frame window (SDL sets _NET_WM_PID); 0 when unknown.
pid_t ProcessOf(Display* display, Window w) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(display, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && count == 1 && format == 32)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  return pid;
}

// A field of /proc/<pid>/status in kB ("VmRSS"); -1 when it cannot be read.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// The processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

// Pings a window as a window manager does (_NET_WM_PING) over a connection of its own, and
// measures how long the program takes to answer.
class Pinger {
 public:
  explicit Pinger(Window target) : display_(XOpenDisplay(nullptr)), target_(target) {
    if (display_ == nullptr) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display_, "_NET_WM_PING", False);
  }
  ~Pinger() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Pinger(const Pinger&) = delete;
  Pinger& operator=(const Pinger&) = delete;

  // Milliseconds until the answer came; `limit_ms` when none came within it.
  int Ping(int limit_ms) {
    if (display_ == nullptr) return limit_ms;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target_;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = ++serial_;
    event.xclient.data.l[2] = static_cast<long>(target_);
    const auto sent = Clock::now();
    XSendEvent(display_, target_, False, NoEventMask, &event);
    XFlush(display_);
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent answer;
        XNextEvent(display_, &answer);
        if (answer.type == ClientMessage && answer.xclient.data.l[0] == static_cast<long>(ping_) &&
            answer.xclient.data.l[1] == serial_)
          return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
      }
      if (Clock::now() - sent > std::chrono::milliseconds(limit_ms)) return limit_ms;
      e2e::Settle(5);
    }
  }

 private:
  Display* display_;
  Window target_;
  Atom protocols_ = 0, ping_ = 0;
  long serial_ = 0;
};

class ShellRoad : public e2e::RoadTest {
 protected:
  ShellRoad() : RoadTest("quill-shell-road-") {}

  // The program's alerts: its windows titled with the program's name alone.
  std::vector<Window> Alerts() {
    std::vector<Window> found;
    for (Window w : screen_.FindWindows(kProgramName))
      if (screen_.Title(w) == kProgramName) found.push_back(w);
    return found;
  }
  Window WaitForAlert(int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
      const std::vector<Window> alerts = Alerts();
      if (!alerts.empty()) return alerts.front();
      e2e::Settle(100);
    }
    return 0;
  }
  // Return on the alert; true when it went.
  bool AnswerWithReturn(Window alert) {
    screen_.Focus(alert);
    e2e::Settle(300);
    screen_.KeyChord({"Return"});
    for (int waited = 0; waited < 5000; waited += 100) {
      const std::vector<Window> alerts = Alerts();
      if (std::find(alerts.begin(), alerts.end(), alert) == alerts.end()) return true;
      e2e::Settle(100);
    }
    return false;
  }

  // From the frame, the keys that open a file dialog titled `title`; `text` typed into its name
  // box, then Return. The dialog's window, or 0 when none came.
  Window TypeIntoFileDialog(Window frame, const std::vector<std::string>& keys, const char* title,
                            const std::string& text) {
    screen_.Focus(frame);
    screen_.KeyChord(keys);
    const Window dialog = screen_.WaitForWindow(title, 10000);
    if (dialog == 0) return 0;
    screen_.Focus(dialog);
    e2e::Settle(300);
    screen_.TypeText(text);
    screen_.KeyChord({"Return"});
    return dialog;
  }

  // File, then Exit, from the keyboard; the program must end with status 0.
  void QuitThroughTheFileMenu(e2e::ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
    screen_.KeyChord({"x"});
    EXPECT_EQ(program.WaitExit(30000), 0) << program.Output();
  }

};

// A file handed over by a later start that cannot be read brings up an alert; while it is up
// a third start hands over another unreadable file. Both starts end at once, the alerts come
// one after the other, and the editor keeps running with its font.
TEST_F(ShellRoad, LaterStartsHandingOverUnreadableFilesWhileAnAlertIsOpenLeaveTheEditorRunning) {
  const std::string text = home_.root() + "/text.ttf", empty = home_.root() + "/empty.ttf";
  std::ofstream(text) << "This is a letter, not a font.\n";
  std::ofstream(empty).flush();

  e2e::ProgramProcess first(e2e::ProgramPath(), {kOpenTypeFont}, home_, SdlEnvironment());
  const Window frame = StartFrame(first);
  ASSERT_NE(frame, 0u);
  ASSERT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << first.Output();

  e2e::ProgramProcess second(e2e::ProgramPath(), {text}, home_, SdlEnvironment());
  EXPECT_EQ(second.WaitExit(kStartMs), 0) << second.Output();
  const Window alert = WaitForAlert(kStartMs);
  ASSERT_NE(alert, 0u) << "the unreadable file gave no alert\n" << first.Output();

  e2e::ProgramProcess third(e2e::ProgramPath(), {empty}, home_, SdlEnvironment());
  EXPECT_EQ(third.WaitExit(kStartMs), 0) << "the running editor did not take the file\n" << third.Output();
  e2e::Settle(500);  // the hand-over timer keeps polling inside the alert's loop

  ASSERT_TRUE(AnswerWithReturn(alert)) << "the first alert stayed\n" << first.Output();
  e2e::Settle(500);
  ASSERT_TRUE(first.Running()) << "the editor ended\n" << first.Output();
  const Window next = WaitForAlert(10000);
  ASSERT_NE(next, 0u) << "the third start's file gave no alert\n" << first.Output();
  ASSERT_TRUE(AnswerWithReturn(next));
  e2e::Settle(500);
  EXPECT_TRUE(Alerts().empty());
  ASSERT_TRUE(first.Running()) << first.Output();
  EXPECT_GE(e2e::FindGrid(screen_, frame).columns, 4) << "the font window went";
  QuitThroughTheFileMenu(first, frame);
}

// Save As takes a typed path as the file's place; a path whose folder is missing is refused
// by an alert over the dialog, and once that alert is answered the dialog has the keyboard
// again (no window manager hands it back here). The next Open starts in the folder the file
// went to, so a bare name finds a font there.
TEST_F(ShellRoad, TypedPathsNameTheFilesPlaceAndTheKeyboardComesBackAfterANestedAlert) {
  const std::string folder = home_.root() + "/fonts";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", folder + "/Bold.ttf");
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  ASSERT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << program.Output();

  const Window dialog = TypeIntoFileDialog(frame, {"Control_L", "Shift_L", "s"}, "Save As", "nowhere/Sans.qlm");
  ASSERT_NE(dialog, 0u) << program.Output();
  // The refusal is a second window titled as the dialog; Return answers it.
  Window refusal = 0;
  for (int waited = 0; waited < 10000 && refusal == 0; waited += 100) {
    for (Window w : screen_.FindWindows("Save As"))
      if (w != dialog) refusal = w;
    e2e::Settle(100);
  }
  ASSERT_NE(refusal, 0u) << "a path into a missing folder was not refused\n" << program.Output();
  screen_.Focus(refusal);
  // The pointer rests off the program's windows: the display's focus does not follow it there.
  screen_.MoveTo(2, screen_.height() - 2);
  e2e::Settle(300);
  screen_.KeyChord({"Return"});
  e2e::WaitUntil([&] { return screen_.FindWindows("Save As").size() <= 1; }, 5000);
  ASSERT_EQ(screen_.FindWindows("Save As").size(), 1u) << "the refusal stayed";
  // No focus given by hand: the keys must reach the dialog's name box.
  e2e::Settle(500);
  screen_.KeyChord({"Control_L", "a"});
  screen_.TypeText(folder + "/Sans.qlm");  // the dialog shows the imported font's folder
  screen_.KeyChord({"Return"});
  const std::string saved = folder + "/Sans.qlm";
  e2e::WaitUntil([&] { return std::filesystem::exists(saved); }, 20000);
  ASSERT_TRUE(std::filesystem::exists(saved)) << "the typed path was not saved to\n" << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone("Save As", 5000));

  e2e::Settle(500);
  ASSERT_NE(TypeIntoFileDialog(frame, {"Control_L", "o"}, "Open", "Bold.ttf"), 0u) << program.Output();
  EXPECT_TRUE(screen_.WaitUntilGone("Open", 5000)) << "the Open dialog did not start in the folder last saved to";
  e2e::Settle(2000);
  EXPECT_TRUE(Alerts().empty()) << program.Output();
  EXPECT_TRUE(program.Running()) << program.Output();
}

// A signal to end the program: with nothing unsaved it ends at once with status 0; while an
// alert is open the request waits for the alert to be answered, then the program ends.
TEST_F(ShellRoad, SigtermEndsTheEditorCleanlyAndWaitsForAnOpenAlert) {
  e2e::ProgramProcess idle(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = StartFrame(idle);
  ASSERT_NE(frame, 0u);
  const pid_t pid = ProcessOf(screen_.display(), frame);
  ASSERT_GT(pid, 0) << "the frame does not name its process";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // Once, with eight suites running beside it, the window went at once but the process took
  // over half a minute to end: the wait is a minute, and a program still running is ended so
  // that the next start does not hand its file over to it.
  const int ended = idle.WaitExit(60000);
  EXPECT_EQ(ended, 0) << idle.Output();
  if (ended == -1) idle.Kill();

  const std::string text = home_.root() + "/text.ttf";
  std::ofstream(text) << "This is a letter, not a font.\n";
  e2e::ProgramProcess alerting(e2e::ProgramPath(), {text}, home_, SdlEnvironment());
  const Window second_frame = StartFrame(alerting);
  ASSERT_NE(second_frame, 0u);
  const Window alert = WaitForAlert(kStartMs);
  ASSERT_NE(alert, 0u) << alerting.Output();
  ASSERT_EQ(::kill(ProcessOf(screen_.display(), second_frame), SIGTERM), 0);
  e2e::Settle(1000);
  EXPECT_TRUE(alerting.Running()) << "the program ended under its alert\n" << alerting.Output();
  ASSERT_TRUE(AnswerWithReturn(alert));
  EXPECT_EQ(alerting.WaitExit(10000), 0) << alerting.Output();
}

// The outline tools' palette comes up with the current tool's cell selected, and its first
// click selects another tool (the cell it leaves goes back to its plain picture).
TEST_F(ShellRoad, TheToolPaletteShowsItsSelectedToolFromTheStartAndTakesTheFirstClick) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, kStartMs);
  ASSERT_GE(grid.columns, 4) << "no font window\n" << program.Output();
  screen_.Focus(frame);
  screen_.DoubleClick(grid.CentreX(65), grid.CentreY(65));  // "A" opens in its outline window
  // The palette is the program's one window without a title.
  Window palette = 0;
  for (int waited = 0; waited < 10000 && palette == 0; waited += 250) {
    e2e::Settle(250);
    for (Window w : screen_.FindWindows(""))
      if (screen_.Title(w).empty()) palette = w;
  }
  ASSERT_NE(palette, 0u) << "no tool palette came up\n" << program.Output();
  e2e::Settle(1000);
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(screen_.Geometry(palette, &left, &top, &width, &height));
  // Two columns of ten 27-pixel cells fill the palette above its 3-pixel frame.
  const auto corner = [&](int cell, int* x, int* y) {
    *x = left + 3 + (cell % 2) * 27;
    *y = top + height - 3 - 10 * 27 + (cell / 2) * 27;
  };
  const auto picture = [&](int cell) {
    std::vector<unsigned long> pixels;
    int x0 = 0, y0 = 0;
    corner(cell, &x0, &y0);
    if (!screen_.Grab()) return pixels;
    for (int y = y0; y < y0 + 26; ++y)
      for (int x = x0; x < x0 + 26; ++x) pixels.push_back(screen_.Pixel(x, y));
    return pixels;
  };
  const auto click = [&](int cell) {
    int x = 0, y = 0;
    corner(cell, &x, &y);
    screen_.Click(x + 13, y + 13);
    e2e::Settle(1000);
  };
  const std::vector<unsigned long> first_at_start = picture(0), second_at_start = picture(1);
  click(1);
  EXPECT_TRUE(picture(1) != second_at_start) << "the first click on the palette selected nothing";
  const std::vector<unsigned long> first_plain = picture(0);
  EXPECT_TRUE(first_plain != first_at_start) << "the first tool was not shown selected at the start";
  click(0);
  EXPECT_TRUE(picture(0) == first_at_start) << "the first tool selected again looks other than at the start";
  EXPECT_TRUE(program.Running()) << program.Output();
}

// Opening many outline windows at once (a run of glyphs selected, Return, OK on the question)
// costs each window little memory, and the program answers the display's pings meanwhile.
// QUILL_E2E_OUTLINE_WINDOWS sets how many windows (at least; whole rows of the grid are
// selected); the figures are printed.
TEST_F(ShellRoad, ManyOutlineWindowsOpenWithLittleMemoryEachWhileTheProgramAnswersPings) {
  const char* asked = std::getenv("QUILL_E2E_OUTLINE_WINDOWS");
  const int wanted = asked != nullptr ? std::max(11, std::atoi(asked)) : 40;
  // A sanitizer build keeps freed memory in quarantine, which would count as the windows'.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", ((sanitizer != nullptr ? std::string(sanitizer) + ":" : std::string()) +
                            "quarantine_size_mb=0:thread_local_quarantine_size_kb=0").c_str(), 1);
  e2e::ProgramProcess program(e2e::ProgramPath(), {kTrueTypeFont}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, kStartMs);
  ASSERT_GE(grid.columns, 4) << "no font window\n" << program.Output();
  const pid_t pid = ProcessOf(screen_.display(), frame);
  ASSERT_GT(pid, 0) << "the frame does not name its process";
  e2e::Settle(1000);  // the cells still paint

  // The font opens with "A" selected; Shift+Down adds a row of glyphs at a time.
  screen_.Focus(frame);
  e2e::Settle(300);
  // Shift is held across the arrows, as a hand holds it: the program reads it when each arrow
  // is handled.
  const int rows = (wanted + grid.columns - 2) / grid.columns;
  const KeyCode shift = XKeysymToKeycode(screen_.display(), XK_Shift_L);
  XTestFakeKeyEvent(screen_.display(), shift, True, CurrentTime);
  XFlush(screen_.display());
  e2e::Settle(200);
  for (int row = 0; row < rows; ++row) {
    screen_.KeyChord({"Down"});
    e2e::Settle(50);
  }
  e2e::Settle(300);
  XTestFakeKeyEvent(screen_.display(), shift, False, CurrentTime);
  XFlush(screen_.display());
  const int windows = rows * grid.columns + 1;
  e2e::Settle(500);
  screen_.KeyChord({"Return"});
  const Window question = WaitForAlert(10000);
  ASSERT_NE(question, 0u) << "opening " << windows << " windows asked nothing\n" << program.Output();
  e2e::Settle(500);
  const long rss_before = StatusKb(pid, "VmRSS");
  screen_.Focus(question);
  e2e::Settle(300);
  screen_.KeyChord({"Return"});
  const auto started = Clock::now();

  // Ping every quarter second until the program has been idle for two seconds.
  Pinger pinger(frame);
  int slowest = 0, pings = 0, idle_ms = 0;
  bool progress_seen = false;
  long ticks = CpuTicks(pid);
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  while (idle_ms < 2000 && Clock::now() - started < std::chrono::minutes(10) && program.Running()) {
    slowest = std::max(slowest, pinger.Ping(30000));
    ++pings;
    progress_seen = progress_seen || !screen_.FindWindows("Please Wait").empty();
    e2e::Settle(250);
    const long now = CpuTicks(pid);
    idle_ms = now - ticks < ticks_per_second / 20 ? idle_ms + 250 : 0;
    ticks = now;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count() - 2.0;
  const long rss_after = StatusKb(pid, "VmRSS");
  ASSERT_TRUE(program.Running()) << program.Output();
  const double per_window_mb = double(rss_after - rss_before) / 1024.0 / windows;
  std::printf("%d outline windows: %.1f s, resident %.0f MB (%.2f MB a window), slowest of %d pings %d ms, "
              "progress window %s\n",
              windows, seconds, double(rss_after) / 1024.0, per_window_mb, pings, slowest,
              progress_seen ? "shown" : "not shown");
  EXPECT_LT(slowest, 2000) << "the program did not answer the display for " << slowest << " ms";
  // A window's bitmap the size of its client area is some 1.6 MB here; the outline view's two
  // buffers and its screen, of about as much each, are kept by the window in front only. 500
  // windows stay under 1.5 GB.
  EXPECT_LT(per_window_mb, 3.0);
}

}  // namespace
