// What the frame shows of the window in front, on the real program under Xvfb with X input:
// the tool palette shows while an outline window is the key window and hides while the font
// window is, and the Preferences dialog's "View by" choice retitles the font window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kPaletteType = "_NET_WM_WINDOW_TYPE_UTILITY";

class KeyWindowRoad : public e2e::RoadTest {
 protected:
  KeyWindowRoad() : RoadTest("quill-key-window-") {}

  // The frame of the program started on the font, its font window drawn and given the
  // keyboard; 0 when it did not come up.
  Window Start(e2e::ProgramProcess& program) {
    const Window frame = StartFrameWithGrid(program);
    if (frame != 0) screen_.Focus(frame);
    return frame;
  }

  // Whether the tool palette is on the screen, waited for a moment to become `shown`.
  bool PaletteShown(bool shown) {
    bool now = !shown;
    for (int waited = 0; waited < 5000 && now != shown; waited += 50) {
      now = !screen_.FindWindowsOfType(kPaletteType).empty();
      if (now != shown) e2e::Settle(50);
    }
    return now;
  }

  // The frame's title, waited for a moment to hold `part`.
  std::string FrameTitleWith(Window frame, const std::string& part) {
    std::string title;
    for (int waited = 0; waited < 5000; waited += 100) {
      title = screen_.Title(frame);
      if (title.find(part) != std::string::npos) break;
      e2e::Settle(100);
    }
    return title;
  }
};

// The palette comes up when the outline window opens in front, goes when a click on the font
// window's caption brings that window in front, and comes back with a click on the outline
// window.
TEST_F(KeyWindowRoad, TheToolPaletteShowsWithAnOutlineWindowInFrontAndHidesWithTheFontWindow) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {kFont}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  int font_x = 0, font_y = 0;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &font_x, &font_y));
  EXPECT_FALSE(PaletteShown(false)) << "a palette shows with the font window in front";

  screen_.KeyChord({"Control_L", "h"});  // the outline window of the selected glyph
  ASSERT_TRUE(PaletteShown(true)) << "no palette with the outline window in front\n" << program.Output();
  int outline_x = font_x, outline_y = font_y;
  for (int waited = 0; waited < 5000 && outline_x == font_x && outline_y == font_y; waited += 100) {
    e2e::Settle(100);
    if (!e2e::FindActiveDocumentCaption(screen_, frame, &outline_x, &outline_y)) outline_x = font_x, outline_y = font_y;
  }
  ASSERT_FALSE(outline_x == font_x && outline_y == font_y) << "the outline window's caption did not come up";

  screen_.Click(font_x + 60, font_y + 4);
  EXPECT_FALSE(PaletteShown(false)) << "the palette stayed with the font window in front";
  int x = 0, y = 0;
  EXPECT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && x == font_x && y == font_y)
      << "the click did not bring the font window in front";

  // The font window in front covers the outline window's caption; the outline window's view
  // shows below it, down to the frame's bottom.
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  screen_.Click(outline_x + 300, top + height - 60);
  EXPECT_TRUE(PaletteShown(true)) << "the palette did not come back with the outline window in front";
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();
}

// "View by" on the Windows and dialogs page of Preferences names the font window by its font,
// its file, or both: the maximised font window's title in the frame's follows the choice at OK.
TEST_F(KeyWindowRoad, PreferencesViewByRetitlesTheFontWindow) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {kFont}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  int x = 0, y = 0;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &x, &y));
  // A double-click on the caption maximises the window: its title shows in the frame's.
  for (int attempt = 0; attempt < 2 && screen_.Title(frame).find("[DejaVu Sans]") == std::string::npos; ++attempt) {
    screen_.DoubleClick(x + 60, y + 4);
    FrameTitleWith(frame, "[DejaVu Sans]");
  }
  ASSERT_NE(screen_.Title(frame).find("[DejaVu Sans]"), std::string::npos) << screen_.Title(frame);

  screen_.KeyChord({"Control_L", "Shift_L", "p"});
  const Window preferences = screen_.WaitForWindow("Preferences", 10000);
  ASSERT_NE(preferences, 0u) << "no Preferences dialog\n" << program.Output();
  e2e::Settle(1000);
  // The dialog opens with the keyboard on its tabs: the fifth page, its third control (View
  // by), the entry after the font's name (the file's name), OK.
  for (int i = 0; i < 4; ++i) screen_.KeyChord({"Right"});
  for (int i = 0; i < 3; ++i) screen_.KeyChord({"Tab"});
  screen_.KeyChord({"Down"});
  e2e::Settle(300);
  screen_.KeyChord({"Return"});
  EXPECT_TRUE(screen_.WaitUntilGone("Preferences", 5000)) << "the dialog stayed";
  EXPECT_NE(FrameTitleWith(frame, "[DejaVuSans.ttf]").find("[DejaVuSans.ttf]"), std::string::npos)
      << "the font window was not retitled by its file's name\n" << program.Output();
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();
}

}  // namespace
