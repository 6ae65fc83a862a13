// The metrics window as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, Ctrl+K on the selected "A" brings up the metrics window as the active
// document window, and "AVA" typed into its text line sets a line three glyphs long. Pictures
// of the screen are kept in the temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/road_test.h"

namespace {

constexpr int kCodeOfA = 65;  // the grid opens at its top with "A" selected
constexpr int kCaptionHeight = 20, kToolbarHeight = 59;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class MetricsWindowRoad : public e2e::RoadTest {
 protected:
  MetricsWindowRoad() : RoadTest("quill-metrics-window-") {}

  // Saves a picture of the screen for a person to look at.
  void Keep(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-metrics-window-" + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // The width of the ink (near-black pixels) in the glyph line under the caption at (x, y):
  // from the leftmost to the rightmost inked column, the window's dark edges left out.
  int InkWidth(int x, int y, int length) {
    if (!screen_.Grab()) return -1;
    int first = -1, last = -1;
    const int top = y + kCaptionHeight + kToolbarHeight + 4;
    for (int column = x + 6; column < x + length - 6; ++column) {
      for (int row = top; row < top + 100; ++row) {
        const unsigned long p = screen_.Pixel(column, row);
        if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) {
          if (first < 0) first = column;
          last = column;
          break;
        }
      }
    }
    return first < 0 ? 0 : last - first + 1;
  }
};

TEST_F(MetricsWindowRoad, CtrlKOpensTheLineOfTheSelectedGlyphAndTypingSetsIt) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, e2e::kStartMs);
  ASSERT_GE(grid.columns, 4) << program.Output();
  Pause(1000);
  ASSERT_EQ(e2e::SelectedCell(screen_, grid, kCodeOfA + 1), kCodeOfA);
  int font_x = 0, font_y = 0, font_length = 0;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &font_x, &font_y, &font_length));

  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "k"});
  // The new window may cascade to the font window's place: its caption is told by its length.
  int x = font_x, y = font_y, length = font_length;
  const auto same = [&] { return x == font_x && y == font_y && length == font_length; };
  for (int waited = 0; waited < e2e::kStartMs && same(); waited += 200) {
    Pause(200);
    if (!e2e::FindActiveDocumentCaption(screen_, frame, &x, &y, &length)) x = font_x, y = font_y, length = font_length;
  }
  Pause(500);
  Keep("opened");
  ASSERT_FALSE(same()) << "no metrics window came up\n" << program.Output();
  const int one = InkWidth(x, y, length);
  EXPECT_GT(one, 10) << "the line shows the selected A";

  screen_.TypeText("AVA");
  Pause(1000);
  Keep("typed");
  const int three = InkWidth(x, y, length);
  EXPECT_GT(three, one * 5 / 2) << "the line shows three glyphs: " << one << " then " << three;
  EXPECT_TRUE(program.Running()) << program.Output();

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  Pause(300);
  screen_.KeyChord({"x"});
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
