// The main road as a user walks it: the editor started on a real X display with fonts named
// on the command line, driven with the keyboard and mouse through XTest, and judged by the
// windows it shows and the pixels on the screen.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "tests/app/e2e/program_process.h"
#include "tests/app/fontwindow/freetype_cells.h"
#include "tests/support/run_program.h"
#include "tests/support/x_drop_source.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly

class MainRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    ASSERT_TRUE(screen_.HasXTest()) << "the X server lacks the XTest extension";
  }

  // Starts the editor and waits for its frame; the frame's window, or 0.
  Window Start(e2e::ProgramProcess& program) {
    if (!program.started()) return 0;
    const Window frame = screen_.WaitForWindow(kFrameTitle, kStartMs);
    if (frame == 0) ADD_FAILURE() << "no frame appeared; the program said:\n" << program.Output();
    return frame;
  }

  // A failed test leaves the screen as it was in the temporary folder, for a person to look at.
  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-main-road-" + name + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // File, then Exit, from the keyboard.
  void QuitThroughTheFileMenu(Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen_.KeyChord({"x"});
  }

  std::vector<std::string> SdlEnvironment() const { return {"QUILL_WINAPI_BACKEND=sdl"}; }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(MainRoad, StartsWithItsFrameAndQuitsThroughTheFileMenu) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  QuitThroughTheFileMenu(frame);
  EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
}

// Where the font window's glyph grid stands on the screen: the left edge and top of its first
// row of cells, found as the label band (the band's grey over at least four cells) right under
// the toolbar's bottom line, and how many columns of cells the band's separators show.
struct GridOnScreen {
  int left = -1, top = -1, columns = 0;
};
constexpr unsigned long kToolbarLine = 0xAAAAAA, kLabelBand = 0xF5F5F5, kLabelSeparator = 0xC8C8C8;
constexpr int kCellWidth = 45, kCellHeight = 59, kLabelHeight = 16;

GridOnScreen FindGrid(XScreen& screen, Window frame) {
  GridOnScreen grid;
  int left, top, width, height;
  if (!screen.Geometry(frame, &left, &top, &width, &height) || !screen.Grab()) return grid;
  for (int y = top + 40; y < top + height && grid.top < 0; ++y) {
    for (int x = left; x < left + width - 4 * kCellWidth; ++x) {
      if (screen.Pixel(x, y - 1) != kToolbarLine || screen.Pixel(x, y) != kLabelBand) continue;
      int run = 0;
      while (run < 4 * kCellWidth && screen.Pixel(x + run, y) != kToolbarLine &&
             screen.Pixel(x + run, y - 1) == kToolbarLine)
        ++run;
      if (run == 4 * kCellWidth) {
        grid.left = x;
        grid.top = y;
        break;
      }
    }
  }
  if (grid.top < 0) return grid;
  // A cell's label band starts one separator after the last; the last column may have none.
  while (screen.Pixel(grid.left + grid.columns * kCellWidth + 1, grid.top + 1) == kLabelBand &&
         (grid.columns == 0 || screen.Pixel(grid.left + grid.columns * kCellWidth - 1, grid.top + 1) == kLabelSeparator))
    ++grid.columns;
  return grid;
}

// Waits for a font window's grid in the frame (at most the start-up time).
GridOnScreen WaitForGrid(XScreen& screen, Window frame) {
  GridOnScreen grid;
  for (int waited = 0; waited < kStartMs && grid.columns < 4; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    grid = FindGrid(screen, frame);
  }
  return grid;
}

TEST_F(MainRoad, FontsNamedOnTheCommandLineOpenInFontWindows) {
  // Debian ships the URW Type 1 fonts as ".t1", an extension the font kinds do not list; the
  // test gives the font its usual PFB form with t1utils.
  const std::string pfb = home_.root() + "/NimbusSans-Regular.pfb";
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", pfb})
                .status,
            0);
  const std::string kFonts[] = {
      "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      pfb,
  };
  for (const std::string& font : kFonts) {
    SCOPED_TRACE(font);
    e2e::ScratchHome home;
    e2e::ProgramProcess program(e2e::ProgramPath(), {font}, home, SdlEnvironment());
    const Window frame = Start(program);
    ASSERT_NE(frame, 0u);
    EXPECT_GE(WaitForGrid(screen_, frame).columns, 4) << "no font window\n" << program.Output();
    EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();
    QuitThroughTheFileMenu(frame);
    EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
  }
}

TEST_F(MainRoad, TheFontWindowsCellsShowTheGlyphsAsFreeTypeDrawsThem) {
  const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  e2e::ProgramProcess program(e2e::ProgramPath(), {kFont}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  const GridOnScreen grid = WaitForGrid(screen_, frame);
  ASSERT_GE(grid.columns, 4) << "no glyph grid on the screen\n" << program.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // cells still painting
  ASSERT_TRUE(screen_.Grab());

  // The grid shows the glyphs in the file's order, one cell each; the first cell is selected.
  fontwindow::testing::FreeTypeCells judge(kFont);
  const FT_Face face = judge.face();
  ASSERT_NE(face, nullptr);
  // The document takes the typographic ascent and descent (the horizontal header's without them).
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double ascent = os2 != nullptr && os2->sTypoAscender != 0 ? os2->sTypoAscender : face->ascender;
  const double descent = os2 != nullptr && os2->sTypoDescender != 0 ? os2->sTypoDescender : face->descender;
  int compared = 0;
  for (int index = 1; index < 50; ++index) {
    const int row = index / grid.columns, column = index % grid.columns;
    const int x0 = grid.left + column * kCellWidth, y0 = grid.top + row * kCellHeight + kLabelHeight;
    if (screen_.Pixel(x0, y0 + 41) == 0xFFFFFFFF) break;  // below the screen
    ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_NO_SCALE), 0);
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    if (face->glyph->outline.n_points == 0) continue;  // nothing to draw
    const Rect units{static_cast<int32_t>(box.xMin * 65536), static_cast<int32_t>(box.yMax * 65536),
                     static_cast<int32_t>(box.xMax * 65536), static_cast<int32_t>(box.yMin * 65536)};
    const auto coverage = judge.GlyphCoverage(static_cast<uint32_t>(index), units, ascent, descent, 1.0);
    const auto d = fontwindow::testing::CompareCell(coverage, [&](int x, int y) {
      const unsigned long p = screen_.Pixel(x0 + x, y0 + y);
      return static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
    });
    // Antialiased edges differ a little between the two rasterisers, more where a glyph has
    // many edges ("@"); a wrong glyph, scale or place is far beyond both limits.
    EXPECT_LE(d.mean, 6.0) << "glyph " << index;
    EXPECT_LE(d.far_off, 12) << "glyph " << index;
    ++compared;
  }
  EXPECT_GE(compared, 30);
  QuitThroughTheFileMenu(frame);
  EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
}

TEST_F(MainRoad, AFontDroppedOnTheFrameOpensInAFontWindow) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  // Wait until the empty frame has painted, so that its view of the screen is grey.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(FindGrid(screen_, frame).columns, 0);
  int left, top, width, height;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  ASSERT_TRUE(quill::testing::DropFiles(screen_, frame, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                        left + width / 2, top + height / 2))
      << "the frame took no drop:\n" << program.Output();
  EXPECT_GE(WaitForGrid(screen_, frame).columns, 4) << "no font window\n" << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u) << "an alert came up:\n" << program.Output();
  QuitThroughTheFileMenu(frame);
  EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
}

TEST_F(MainRoad, ASecondStartHandsItsFileToTheRunningEditorAndEnds) {
  e2e::ProgramProcess first(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(first);
  ASSERT_NE(frame, 0u);
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  e2e::ProgramProcess second(e2e::ProgramPath(), {font}, home_, SdlEnvironment());
  EXPECT_EQ(second.WaitExit(kStartMs), 0) << second.Output();
  EXPECT_NE(second.Output().find("handed over"), std::string::npos) << second.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u);  // no second frame
  EXPECT_TRUE(first.Running());
}

TEST_F(MainRoad, ADamagedFontGivesOneAlertAndTheEditorKeepsRunning) {
  // The first 3,000 bytes of a real font: its directory promises tables the file does not hold.
  const std::string damaged = home_.root() + "/damaged.otf";
  {
    std::ifstream in("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf", std::ios::binary);
    std::vector<char> head(3000);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(damaged, std::ios::binary).write(head.data(), in.gcount());
  }
  e2e::ProgramProcess program(e2e::ProgramPath(), {damaged}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  // The alert is a window of its own beside the frame (both carry the program's name).
  Window alert = 0;
  for (int waited = 0; waited < kStartMs && alert == 0; waited += 100) {
    for (Window w : screen_.FindWindows(kFrameTitle)) {
      if (w != frame) alert = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(alert, 0u) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 2u);  // one alert, not one per reader
  // Nothing crashed: the editor is still running behind its alert.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(program.Running()) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 2u);
}

}  // namespace


