// Auto kern as a user meets it on a real X display (Xvfb, SDL back end, XTest input): DejaVu
// Sans opened, Metrics ▸ Auto kern…, Advanced, as many pairs as necessary, the Glyphs tab with
// "These glyphs:" A to Z as first letters and a to z as second letters, Kern. The font's
// kerning exported as an AFM file after the run differs from the one exported before it
// exactly in pairs of a capital followed by a small letter, and no pair of the font is lost;
// Ctrl+Z in the font window takes the run back and Ctrl+Y does it again, and Ctrl+Z in the
// metrics window (Ctrl+K) takes it back too. Pictures of the screen are kept in the temporary
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "tests/app/e2e/afm_kerning.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/metrics_window_screen.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"

namespace {

using Pairs = e2e::AfmPairs;

bool Capital(const std::string& name) { return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z'; }
bool Small(const std::string& name) { return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z'; }

class AutoKernRoad : public e2e::RoadTest {
 protected:
  AutoKernRoad() : RoadTest("quill-auto-kern-") {}

  // A click at a point given in the dialog's units (300 by 240, the caption about 22 pixels).
  void ClickInDialog(int x, int y, int du_x, int du_y) {
    constexpr int kCaption = 22;
    screen_.Click(x + width_ * du_x / 300, y + kCaption + (height_ - kCaption) * du_y / 240);
    e2e::Settle(300);
  }

  int width_ = 0, height_ = 0;
};

TEST_F(AutoKernRoad, CapitalsAgainstSmallLettersAreKernedAndUndoTakesThemBack) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  ASSERT_GE(e2e::WaitForGrid(screen_, frame, e2e::kStartMs).columns, 4) << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();

  // The kerning as DejaVu Sans brings it, exported before the run.
  const std::string original = home_.root() + "/original.afm";
  ASSERT_TRUE(e2e::ExportMetrics(screen_, frame, original)) << program.Output();

  // Metrics ▸ Auto kern… (the menu's second item).
  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "m"});
  e2e::Settle(300);
  screen_.KeyChord({"Down"});
  screen_.KeyChord({"Return"});
  const Window dialog = screen_.WaitForWindow("Auto Kern", 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  e2e::Settle(400);
  int x = 0, y = 0;
  ASSERT_TRUE(screen_.Geometry(dialog, &x, &y, &width_, &height_));
  Keep("easy");
  // Advanced; the first tab's title clicked, and on the Kerning page "As many as necessary"
  // (DejaVu Sans has more pairs than the limit of 500, which would stop the run); then the
  // title again and Right: the Glyphs tab.
  ClickInDialog(x, y, 70, 12);
  ClickInDialog(x, y, 14, 26);
  screen_.KeyChord({"Tab"});
  screen_.KeyChord({"Up"});
  e2e::Settle(300);
  Keep("as-many");
  ClickInDialog(x, y, 14, 26);
  screen_.KeyChord({"Right"});
  e2e::Settle(400);
  // From the tab control the keyboard walks the Glyphs page: past the source's radio buttons,
  // to the first letter's choices (Down: "These glyphs:"), its text, the second letter's
  // choices and text.
  screen_.KeyChord({"Tab"});
  screen_.KeyChord({"Tab"});
  screen_.KeyChord({"Down"});
  screen_.KeyChord({"Tab"});
  screen_.TypeText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  screen_.KeyChord({"Tab"});
  screen_.KeyChord({"Down"});
  screen_.KeyChord({"Tab"});
  screen_.TypeText("abcdefghijklmnopqrstuvwxyz");
  e2e::Settle(300);
  Keep("glyphs");
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(screen_.WaitUntilGone("Auto Kern", 60000)) << program.Output();
  e2e::Settle(1000);
  Keep("kerned");

  const std::string kerned = home_.root() + "/kerned.afm";
  ASSERT_TRUE(e2e::ExportMetrics(screen_, frame, kerned)) << program.Output();
  // The run is one step on the font's command stack: Ctrl+Z in the font window, where it was
  // chosen, takes it back and Ctrl+Y does it again; then Ctrl+Z in the metrics window (Ctrl+K)
  // takes it back.
  const std::string undone_here = home_.root() + "/undone-in-font-window.afm";
  const std::string redone = home_.root() + "/redone.afm";
  screen_.Focus(frame);
  e2e::Settle(500);
  screen_.KeyChord({"Control_L", "z"});
  e2e::Settle(1500);
  Keep("undone-in-font-window");
  ASSERT_TRUE(e2e::ExportMetrics(screen_, frame, undone_here)) << program.Output();
  screen_.Focus(frame);
  e2e::Settle(500);
  screen_.KeyChord({"Control_L", "y"});
  e2e::Settle(1500);
  ASSERT_TRUE(e2e::ExportMetrics(screen_, frame, redone)) << program.Output();
  const std::string undone = home_.root() + "/undone.afm";
  int metrics_x = 0, metrics_y = 0, metrics_length = 0;
  ASSERT_TRUE(e2e::OpenMetricsWindow(screen_, frame, e2e::kStartMs, &metrics_x, &metrics_y, &metrics_length))
      << "no metrics window came up\n"
      << program.Output();
  screen_.KeyChord({"Control_L", "z"});
  e2e::Settle(1500);
  Keep("undone");
  ASSERT_TRUE(e2e::ExportMetrics(screen_, frame, undone)) << program.Output();

  bool ran = false;
  const Pairs after = e2e::ReadAfmPairs(kerned, &ran);
  const Pairs before = e2e::ReadAfmPairs(original, &ran);
  if (!ran) GTEST_SKIP() << "fontTools is not installed";
  const Pairs taken_back = e2e::ReadAfmPairs(undone, &ran);
  EXPECT_TRUE(e2e::ReadAfmPairs(undone_here, &ran) == before) << "Ctrl+Z in the font window gives the font's own kerning back";
  EXPECT_TRUE(e2e::ReadAfmPairs(redone, &ran) == after) << "Ctrl+Y in the font window kerns again";
  EXPECT_TRUE(taken_back == before) << "Undo gives the font's own kerning back: " << taken_back.size() << " pairs, "
                                    << before.size() << " at the start";
  int changed = 0;
  for (const auto& [pair, value] : after) {
    const auto was = before.find(pair);
    if (was != before.end() && was->second == value) continue;
    ++changed;
    EXPECT_TRUE(Capital(pair.first) && Small(pair.second)) << pair.first << " " << pair.second << " " << value;
  }
  for (const auto& [pair, value] : before) {
    if (!after.count(pair)) ADD_FAILURE() << "the run removed " << pair.first << " " << pair.second;
  }
  std::printf("pairs changed by auto kern: %d (of %zu after, %zu before)\n", changed, after.size(), before.size());
  EXPECT_GE(changed, 50) << "auto kern kerned capitals against small letters";
  EXPECT_TRUE(program.Running()) << program.Output();

  Quit(program, frame);
}

}  // namespace
