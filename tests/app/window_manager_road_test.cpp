// The editor under a real window manager on an X display (Xvfb, SDL back end, XTest input):
// its alerts stand at their own size above the frame, and its maximised frame fits the screen
// where the manager put it. Skipped where no window manager program is installed.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace {

constexpr const char* kManager = "/usr/bin/matchbox-window-manager";
constexpr const char* kProgramName = "Quillamander";
// The caption colours of the frame, active and inactive, and the face of its sizing border.
constexpr unsigned long kActiveCaption = 0x0a246a, kInactiveCaption = 0x808080, kBorderFace = 0xd4d0c8;

class WindowManagerRoad : public e2e::RoadTest {
 protected:
  WindowManagerRoad() : RoadTest("quill-window-manager-") {}

  void SetUp() override {
    if (!std::filesystem::exists(kManager)) GTEST_SKIP() << kManager << " is not installed";
    RoadTest::SetUp();
    manager_ = std::make_unique<e2e::ProgramProcess>(kManager, std::vector<std::string>{}, home_);
    bool announced = false;
    for (int waited = 0; waited < 10000 && !announced; waited += 100) {
      e2e::Settle(100);
      announced = ManagerAnnounced();
    }
    ASSERT_TRUE(announced) << "the window manager did not start:\n" << manager_->Output();
  }

  // The manager names its check window on the root window once it runs.
  bool ManagerAnnounced() {
    const Atom check = XInternAtom(screen_.display(), "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(screen_.display(), screen_.root(), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return found;
  }

  // The window `w` says it is transient for; 0 when it says nothing.
  Window TransientFor(Window w) {
    Window owner = 0;
    return XGetTransientForHint(screen_.display(), w, &owner) ? owner : 0;
  }

  // Whether the row `y` of the last picture shows the frame's caption between its sizing
  // borders: caption colour across the middle, the border's face just inside both edges.
  bool CaptionRowBetweenBorders(int left, int width, int y) {
    const unsigned long middle = screen_.Pixel(left + width / 2, y);
    return (middle == kActiveCaption || middle == kInactiveCaption) && screen_.Pixel(left + 2, y) == kBorderFace &&
           screen_.Pixel(left + width - 3, y) == kBorderFace;
  }

  std::unique_ptr<e2e::ProgramProcess> manager_;
};

// An alert is a dialog transient for the frame: the manager shows it at its own size over the
// frame instead of filling the screen with it.
TEST_F(WindowManagerRoad, AnAlertStandsAtItsOwnSizeOverTheFrame) {
  const std::string missing = home_.root() + "/missing.ttf";
  e2e::ProgramProcess program(e2e::ProgramPath(), {missing}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  Window alert = 0;
  for (int waited = 0; waited < e2e::kStartMs && alert == 0; waited += 100) {
    for (Window w : screen_.FindWindows(kProgramName))
      if (screen_.Title(w) == kProgramName) alert = w;
    if (alert == 0) e2e::Settle(100);
  }
  ASSERT_NE(alert, 0u) << "no alert about the missing file\n" << program.Output();
  e2e::Settle(1000);  // the manager has placed it
  int left, top, width, height;
  ASSERT_TRUE(screen_.Geometry(alert, &left, &top, &width, &height));
  EXPECT_LT(width, screen_.width() / 2) << "the alert fills the screen";
  EXPECT_LT(height, screen_.height() / 2) << "the alert fills the screen";
  EXPECT_EQ(TransientFor(alert), frame);
  program.Kill();
}

// Maximised (its caption's maximise button), the frame fills the screen as the manager gives
// it: its caption in view, its sizing borders at the screen's edges and not beyond them.
TEST_F(WindowManagerRoad, TheMaximisedFrameFitsTheScreen) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  e2e::Settle(1500);
  int left, top, width, height;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  const int caption_row = top + 11;
  ASSERT_TRUE(screen_.Grab());
  ASSERT_TRUE(CaptionRowBetweenBorders(left, width, caption_row)) << "the frame before maximising";

  // The caption's buttons at the screen's right edge show the restore button once the
  // frame is maximised.
  const auto buttons = [&] {
    std::vector<unsigned long> pixels;
    for (int y = top; y < top + 24; ++y)
      for (int x = screen_.width() - 80; x < screen_.width(); ++x) pixels.push_back(screen_.Pixel(x, y));
    return pixels;
  };
  const std::vector<unsigned long> before = buttons();
  // The maximise button, second from the right (a click on the caption itself goes to the
  // manager, which moves the window by it).
  screen_.Click(left + width - 33, caption_row);
  bool maximised = false;
  for (int waited = 0; waited < 5000 && !maximised; waited += 200) {
    e2e::Settle(200);
    maximised = screen_.Grab() && buttons() != before;
  }
  ASSERT_TRUE(maximised) << "the frame's caption did not change\n" << program.Output();
  e2e::Settle(1000);  // the manager's answer taken
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  ASSERT_TRUE(screen_.Grab());
  EXPECT_TRUE(CaptionRowBetweenBorders(left, width, top + 11))
      << "the maximised frame does not fit where the manager put it\n" << program.Output();
  EXPECT_LE(left + width, screen_.width());
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();
}

}  // namespace
