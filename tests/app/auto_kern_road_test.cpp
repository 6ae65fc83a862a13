// Auto kern as a user meets it on a real X display (Xvfb, SDL back end, XTest input): DejaVu
// Sans opened, Metrics ▸ Auto kern…, Advanced, as many pairs as necessary, the Glyphs tab with "These glyphs:" A to Z as
// first letters and a to z as second letters, Kern. The font's kerning exported as an AFM
// file after the run differs from the one exported before it exactly in pairs of a capital
// followed by a small letter, and no pair of the font is lost; Ctrl+Z in the metrics window
// (Ctrl+K) takes the run back. Pictures of the screen are
// kept in the temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/road_test.h"
#include "tests/support/run_program.h"

namespace {

using Pairs = std::map<std::pair<std::string, std::string>, double>;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The kerning pairs of an AFM file as fontTools' afmLib reads them; empty when it cannot run.
Pairs AfmPairs(const std::string& path, bool* ran) {
  constexpr const char* kDump =
      "import sys\n"
      "from fontTools.afmLib import AFM\n"
      "a = AFM(sys.argv[1])\n"
      "for (l, r), v in sorted(a._kerning.items()): print(l, r, v)\n";
  std::string output;
  Pairs pairs;
  *ran = std::filesystem::exists("/usr/bin/python3") &&
         quill::testing::RunProgram({"/usr/bin/python3", "-c", kDump, path}, &output) == 0;
  std::istringstream lines(output);
  std::string left, right;
  double value = 0;
  while (lines >> left >> right >> value) pairs[{left, right}] = value;
  return pairs;
}

bool Capital(const std::string& name) { return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z'; }
bool Small(const std::string& name) { return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z'; }

class AutoKernRoad : public e2e::RoadTest {
 protected:
  AutoKernRoad() : RoadTest("quill-auto-kern-") {}

  void Keep(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-auto-kern-" + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // A click at a point given in the dialog's units (300 by 240, the caption about 22 pixels).
  void ClickInDialog(int x, int y, int du_x, int du_y) {
    constexpr int kCaption = 22;
    screen_.Click(x + width_ * du_x / 300, y + kCaption + (height_ - kCaption) * du_y / 240);
    Pause(300);
  }

  // File ▸ Export ▸ Metrics… to `path`; true once the file is there.
  bool Export(Window frame, const std::string& path) {
    if (!e2e::ChooseThroughDialog(screen_, frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"m"}},
                                  "Save As", path))
      return false;
    for (int waited = 0; waited < 10000 && !std::filesystem::exists(path); waited += 200) Pause(200);
    return std::filesystem::exists(path);
  }

  int width_ = 0, height_ = 0;
};

TEST_F(AutoKernRoad, CapitalsAgainstSmallLettersAreKernedAndUndoTakesThemBack) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  ASSERT_GE(e2e::WaitForGrid(screen_, frame, e2e::kStartMs).columns, 4) << program.Output();
  Pause(1000);

  // The kerning as DejaVu Sans brings it, exported before the run.
  const std::string original = home_.root() + "/original.afm";
  ASSERT_TRUE(Export(frame, original)) << program.Output();

  // Metrics ▸ Auto kern… (the menu's second item).
  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "m"});
  Pause(300);
  screen_.KeyChord({"Down"});
  screen_.KeyChord({"Return"});
  const Window dialog = screen_.WaitForWindow("Auto Kern", 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  Pause(400);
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
  Pause(300);
  Keep("as-many");
  ClickInDialog(x, y, 14, 26);
  screen_.KeyChord({"Right"});
  Pause(400);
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
  Pause(300);
  Keep("glyphs");
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(screen_.WaitUntilGone("Auto Kern", 60000)) << program.Output();
  Pause(1000);
  Keep("kerned");

  const std::string kerned = home_.root() + "/kerned.afm";
  ASSERT_TRUE(Export(frame, kerned)) << program.Output();
  // The run is one step on the font's command stack: Ctrl+Z in the metrics window (Ctrl+K)
  // takes it back.
  const std::string undone = home_.root() + "/undone.afm";
  screen_.Focus(frame);
  Pause(500);
  screen_.KeyChord({"Control_L", "k"});
  Pause(2000);
  screen_.KeyChord({"Control_L", "z"});
  Pause(1500);
  Keep("undone");
  ASSERT_TRUE(Export(frame, undone)) << program.Output();

  bool ran = false;
  const Pairs after = AfmPairs(kerned, &ran);
  const Pairs before = AfmPairs(original, &ran);
  if (!ran) GTEST_SKIP() << "fontTools is not installed";
  const Pairs taken_back = AfmPairs(undone, &ran);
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

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  Pause(300);
  screen_.KeyChord({"x"});
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
