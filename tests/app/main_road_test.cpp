// The main road as a user walks it: the editor started on a real X display with fonts named
// on the command line, driven with the keyboard and mouse through XTest, and judged by the
// windows it shows and the pixels on the screen.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/pointer_drag.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/app/fontwindow/freetype_cells.h"
#include "tests/support/run_program.h"
#include "tests/support/x_drop_source.h"
#include "tests/support/x_screen.h"

namespace {

using e2e::Drag;
using quill::testing::XScreen;

// The frame carries the program's name and version; an alert carries the name alone.
constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr const char* kProgramName = "Quillamander";
constexpr int kStartMs = 20000;  // a sanitizer build starts slowly

// Waits for a font window's grid in the frame (at most the start-up time).
e2e::GridOnScreen WaitForGrid(XScreen& screen, Window frame) { return e2e::WaitForGrid(screen, frame, kStartMs); }

struct OutlineOfA;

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

  // The editor started on one font, with its frame and the font window's grid as they came
  // on the screen.
  struct StartedOnFont {
    StartedOnFont(const std::string& font, const e2e::ScratchHome& home)
        : program(e2e::ProgramPath(), {font}, home, SdlEnvironment()) {}
    e2e::ProgramProcess program;
    Window frame = 0;
    e2e::GridOnScreen grid;
  };

  // Waits for the frame, then for the font window's grid and for its cells to paint, and takes
  // a picture of the screen; false (the test failed, saying what the program printed) when
  // either window did not come.
  bool OpensItsFontWindow(StartedOnFont& started) {
    started.frame = Start(started.program);
    if (started.frame == 0) return false;
    started.grid = WaitForGrid(screen_, started.frame);
    if (started.grid.columns < 4) {
      ADD_FAILURE() << "no font window\n" << started.program.Output();
      return false;
    }
    if (!FrameAtRest(started.frame)) {
      ADD_FAILURE() << "the frame never came to rest (cells still painting)\n"
                    << started.program.Output();
      return false;
    }
    if (!screen_.Grab()) {
      ADD_FAILURE() << "no picture of the screen";
      return false;
    }
    return true;
  }

  // Waits until the frame (every window of the program inside it) has shown the same pixels
  // for a moment: the program done painting; false when it did not within the start-up time.
  bool FrameAtRest(Window frame) {
    e2e::ScreenArea area;
    if (!screen_.Geometry(frame, &area.x, &area.y, &area.width, &area.height)) return false;
    return e2e::WaitForStillArea(screen_, area, e2e::kStillMs, kStartMs);
  }

  // The font window came, opened at its top with "A" selected, and a double click opened the
  // outline window of "A"; false (the test failed) when a step did not come about.
  bool OpensTheOutlineOfA(StartedOnFont& started, OutlineOfA* a);

  // A failed test leaves the screen as it was in the temporary folder, for a person to look at.
  void TearDown() override {
    if (!HasFailure() || !screen_.Grab()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-main-road-" + name + ".png")).string();
    if (screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // File, then Exit, from the keyboard; the program must then end with status 0 (the test
  // fails otherwise). True when it did.
  bool QuitThroughTheFileMenu(e2e::ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
    screen_.KeyChord({"x"});
    const int status = program.WaitExit(10000);
    EXPECT_EQ(status, 0) << program.Output();
    return status == 0;
  }

  // A font window comes up in the frame with no alert beside it; then the program quits
  // cleanly.
  void ExpectAFontWindowAloneThenQuit(e2e::ProgramProcess& program, Window frame) {
    EXPECT_GE(WaitForGrid(screen_, frame).columns, 4) << "no font window\n" << program.Output();
    EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 1u) << "an alert came up:\n" << program.Output();
    QuitThroughTheFileMenu(program, frame);
  }

  // Answers the Save As dialog that comes up: its name box takes the home folder (shown at
  // Return), then the file's name; true when the file was written and the dialog went (the
  // test failed otherwise).
  bool AnswerSaveAs(e2e::ProgramProcess& program, const std::string& name) {
    const Window dialog = screen_.WaitForWindow("Save As", 10000);
    if (dialog == 0) {
      ADD_FAILURE() << "no Save As dialog\n" << program.Output();
      return false;
    }
    const std::string saved = home_.root() + "/" + name;
    screen_.Focus(dialog);
    e2e::Settle(300);
    screen_.TypeText(home_.root() + "/");
    screen_.KeyChord({"Return"});
    e2e::Settle(500);
    screen_.TypeText(name);
    screen_.KeyChord({"Return"});
    const bool written = e2e::WaitUntil([&] { return std::filesystem::exists(saved); }, 20000) &&
                         screen_.WaitUntilGone("Save As", 5000);
    EXPECT_TRUE(written) << saved << "\n" << program.Output();
    e2e::Settle(500);
    return written;
  }

  static std::vector<std::string> SdlEnvironment() { return {"QUILL_WINAPI_BACKEND=sdl"}; }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(MainRoad, StartsWithItsFrameAndQuitsThroughTheFileMenu) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  QuitThroughTheFileMenu(program, frame);
}

// A TrueType font read with the program's encodings takes the Windows encoding: cell c of the
// grid holds the glyph named at code c there, and the grid opens at its top with "A" (code
// 65) selected. The codes 32 to 95 (printable ASCII, Unicode = code) fill four rows.
constexpr int kCodeOfA = 65;
constexpr int kFirstPrintable = 32, kPrintableCells = 64;

// True when the grid opened at its top with "A" selected; fails the test otherwise.
bool OpensAtTheTopWithASelected(XScreen& screen, const e2e::GridOnScreen& grid) {
  const int selected = e2e::SelectedCell(screen, grid, kCodeOfA + 1);
  EXPECT_EQ(selected, kCodeOfA) << "the grid does not show A selected at its Windows code";
  return selected == kCodeOfA;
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
    ExpectAFontWindowAloneThenQuit(program, frame);
  }
}

TEST_F(MainRoad, TheFontWindowsCellsShowTheGlyphsAsFreeTypeDrawsThem) {
  const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  StartedOnFont started(kFont, home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;

  // Each cell of the printable codes shows the glyph that the font maps the code's character to.
  fontwindow::testing::FreeTypeCells judge(kFont);
  const FT_Face face = judge.face();
  ASSERT_NE(face, nullptr);
  // The document takes the typographic ascent and descent (the horizontal header's without them).
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double ascent = os2 != nullptr && os2->sTypoAscender != 0 ? os2->sTypoAscender : face->ascender;
  const double descent = os2 != nullptr && os2->sTypoDescender != 0 ? os2->sTypoDescender : face->descender;
  ASSERT_TRUE(OpensAtTheTopWithASelected(screen_, grid));
  int compared = 0;
  for (int code = kFirstPrintable; code < kFirstPrintable + kPrintableCells; ++code) {
    const int row = code / grid.columns, column = code % grid.columns;
    const int x0 = grid.left + column * e2e::kCellWidth, y0 = grid.top + row * e2e::kCellHeight + e2e::kLabelHeight;
    if (screen_.Pixel(x0, y0 + 41) == 0xFFFFFFFF) break;  // below the screen
    if (code == kCodeOfA) continue;                          // tinted as selected
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    ASSERT_NE(index, 0u) << "code " << code;
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE), 0);
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    if (face->glyph->outline.n_points == 0) continue;  // nothing to draw
    const Rect units{static_cast<int32_t>(box.xMin * 65536), static_cast<int32_t>(box.yMax * 65536),
                     static_cast<int32_t>(box.xMax * 65536), static_cast<int32_t>(box.yMin * 65536)};
    const auto coverage = judge.GlyphCoverage(index, units, ascent, descent, 1.0);
    const auto d = fontwindow::testing::CompareCell(coverage, [&](int x, int y) {
      const unsigned long p = screen_.Pixel(x0 + x, y0 + y);
      return static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
    });
    // Antialiased edges differ a little between the two rasterisers, more where a glyph has
    // many edges ("@"); a wrong glyph, scale or place is far beyond both limits.
    EXPECT_LE(d.mean, 6.0) << "code " << code;
    EXPECT_LE(d.far_off, 12) << "code " << code;
    ++compared;
  }
  EXPECT_GE(compared, 50);
  QuitThroughTheFileMenu(program, frame);
}

TEST_F(MainRoad, ADoubleClickOnACellOpensItsOutlineWindowNamingTheGlyph) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;
  int fontCaptionX = 0, fontCaptionY = 0;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &fontCaptionX, &fontCaptionY));

  // The outline window of "A" comes up as the active document window, with a caption of its
  // own; maximised, its title shows in the frame's.
  screen_.Focus(frame);
  ASSERT_TRUE(OpensAtTheTopWithASelected(screen_, grid));
  screen_.DoubleClick(grid.CentreX(kCodeOfA), grid.CentreY(kCodeOfA));
  int x = fontCaptionX, y = fontCaptionY;
  for (int waited = 0; waited < kStartMs && x == fontCaptionX && y == fontCaptionY; waited += 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!e2e::FindActiveDocumentCaption(screen_, frame, &x, &y)) x = fontCaptionX, y = fontCaptionY;
  }
  ASSERT_FALSE(x == fontCaptionX && y == fontCaptionY) << "no outline window came up\n" << program.Output();
  // A double-click on the caption maximises it. On a loaded machine the program may take the
  // two clicks too far apart to make one double-click; a second one is given then.
  for (int attempt = 0; attempt < 2 && screen_.Title(frame).find("A[0041]") == std::string::npos; ++attempt) {
    screen_.DoubleClick(x + 60, y + 2);
    for (int waited = 0; waited < 5000 && screen_.Title(frame).find("A[0041]") == std::string::npos; waited += 100)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(screen_.Title(frame).find("[DejaVu Sans: A[0041]]"), std::string::npos)
      << screen_.Title(frame) << "\n" << program.Output();
  EXPECT_TRUE(program.Running()) << program.Output();
  QuitThroughTheFileMenu(program, frame);
}

// The label strip of cell `index` inside its grid lines, as the last picture of the screen
// shows it.
std::vector<unsigned long> LabelImage(const XScreen& screen, const e2e::GridOnScreen& grid,
                                      int index) {
  std::vector<unsigned long> pixels;
  const int x0 = grid.left + (index % grid.columns) * e2e::kCellWidth;
  const int y0 = grid.top + (index / grid.columns) * e2e::kCellHeight;
  for (int y = 0; y < e2e::kLabelHeight - 1; ++y)
    for (int x = 0; x < e2e::kCellWidth - 1; ++x) pixels.push_back(screen.Pixel(x0 + x, y0 + y));
  return pixels;
}

std::string CodeIn(const char* format, int code) {
  char text[16];
  std::snprintf(text, sizeof text, format, code);
  return text;
}

// The toolbar's links carry the program's menus: pressing "View By:" opens the label modes
// under the link, the mode chosen there becomes the text beside the link, and every cell's
// label shows what that mode shows. Labels of the same text look alike whatever the mode
// (all are drawn in the same face and size), and labels of different texts do not: so
// Decimal's "33" (cell 33) must look as Hexadecimal's "33" (cell 0x33), a name that is one
// letter as the Character label of its cell, and every other pair must differ.
TEST_F(MainRoad, TheViewByLinkOpensTheLabelModesAndShowsTheOneChosen) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;
  // The cells read: printable codes away from the selected "A", whose labels repeat across
  // the modes ("33" in Decimal and Hexadecimal, "B" in Character and Name).
  constexpr int kCells[] = {33, 42, 44, 51, 55, 66, 67, 68, 85};
  const std::pair<int, const char*> kNames[] = {{33, "exclam"}, {42, "asterisk"}, {44, "comma"},
                                                {51, "three"},  {55, "seven"},    {66, "B"},
                                                {67, "C"},      {68, "D"},        {85, "U"}};
  struct Mode {
    const char* name;
    // Down presses in the open menu that reach it (separators are passed over); 0: clicked as
    // the menu's first item; -1: the mode the font window opens in.
    int downs;
    std::function<std::string(int)> text;
  };
  const Mode kModes[] = {
      {"Character", -1, [](int code) { return std::string(1, static_cast<char>(code)); }},
      {"Name", 0,
       [&](int code) {
         for (const auto& [c, name] : kNames)
           if (c == code) return std::string(name);
         return std::string();
       }},
      {"Unicode", 4, [](int code) { return CodeIn("%.4X", code); }},
      {"Decimal", 5, [](int code) { return CodeIn("%d", code); }},
      {"Hexadecimal", 6, [](int code) { return CodeIn("%X", code); }},
  };
  ASSERT_LT(grid.top + (kCells[std::size(kCells) - 1] / grid.columns + 1) * e2e::kCellHeight,
            screen_.height())
      << "the cells read lie below the screen (" << grid.columns << " columns)";

  // The toolbar is the 45-pixel strip over the grid. Its View By link starts 14 pixels in from
  // the strip's left and top edges, the mode's name follows it up to about 110 pixels in, and
  // the menu's first item ("Name") lies under the link.
  const int bar_top = grid.top - 45;
  const auto mode_name = [&] {
    return e2e::AreaPixels(screen_, {grid.left + 58, bar_top + 10, 60, 22});
  };
  struct Label {
    const Mode* mode;
    int cell;
    std::vector<unsigned long> image;
  };
  std::vector<Label> labels;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const std::vector<unsigned long> name_before = mode_name();
    ASSERT_FALSE(name_before.empty());
    const std::vector<unsigned long> first_before = LabelImage(screen_, grid, kCells[0]);
    if (mode.downs >= 0) {
      screen_.Focus(frame);
      screen_.Click(grid.left + 30, bar_top + 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (mode.downs == 0) {
        screen_.Click(grid.left + 45, bar_top + 41);
      } else {
        for (int i = 0; i < mode.downs; ++i) screen_.KeyChord({"Down"});
        screen_.KeyChord({"Return"});
      }
      // The first cell's label differs in every mode: wait for it to change, then for the
      // rest of the grid to paint.
      std::vector<unsigned long> name_after = name_before;
      const auto unchanged = [&] {
        return name_after == name_before || LabelImage(screen_, grid, kCells[0]) == first_before;
      };
      for (int waited = 0; waited < 5000 && unchanged(); waited += 200) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        name_after = mode_name();
      }
      EXPECT_NE(name_after, name_before) << "the link does not show the label mode chosen\n"
                                         << program.Output();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(screen_.Grab());
    for (const int cell : kCells) labels.push_back({&mode, cell, LabelImage(screen_, grid, cell)});
  }

  int wrong = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      const std::string a = labels[i].mode->text(labels[i].cell),
                        b = labels[j].mode->text(labels[j].cell);
      if ((a == b) == (labels[i].image == labels[j].image)) continue;
      if (++wrong <= 8) {
        ADD_FAILURE() << labels[i].mode->name << " label of cell " << labels[i].cell << " (\"" << a
                      << "\") and " << labels[j].mode->name << " label of cell " << labels[j].cell
                      << " (\"" << b << "\") " << (a == b ? "differ" : "look the same");
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pairs of labels that do not show their modes' texts";
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();  // the document keeps the mode: quitting would ask to save it
}

// The glyph images of `count` cells from cell `first` of the grid, as the screen shows them.
std::vector<unsigned long> CellImagesFrom(XScreen& screen, const e2e::GridOnScreen& grid, int first, int count) {
  std::vector<unsigned long> pixels;
  for (int index = first; index < first + count; ++index) {
    const int x0 = grid.left + (index % grid.columns) * e2e::kCellWidth;
    const int y0 = grid.top + (index / grid.columns) * e2e::kCellHeight + e2e::kLabelHeight;
    for (int y = 0; y < e2e::kImageHeight; ++y)
      for (int x = 0; x < e2e::kCellWidth - 1; ++x) pixels.push_back(screen.Pixel(x0 + x, y0 + y));
  }
  return pixels;
}

// The printable cells' images of a grid that opened at its top with "A" selected; empty (and
// the test failed) when it did not.
std::vector<unsigned long> PrintableCells(XScreen& screen, const e2e::GridOnScreen& grid) {
  if (!OpensAtTheTopWithASelected(screen, grid)) return {};
  return CellImagesFrom(screen, grid, kFirstPrintable, kPrintableCells);
}

TEST_F(MainRoad, SaveAsWritesADocumentThatReopensWithTheSameCells) {
  const std::string saved = home_.root() + "/DejaVu.qlm";
  std::vector<unsigned long> before;
  {
    StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
    ASSERT_TRUE(OpensItsFontWindow(started));
    auto& [program, frame, grid] = started;
    before = PrintableCells(screen_, grid);

    screen_.Focus(frame);
    screen_.KeyChord({"Control_L", "Shift_L", "s"});
    ASSERT_TRUE(AnswerSaveAs(program, "DejaVu.qlm"));
    ASSERT_TRUE(QuitThroughTheFileMenu(program, frame));  // saved: no question on the way out
  }
  StartedOnFont started(saved, home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;
  const std::vector<unsigned long> after = PrintableCells(screen_, grid);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), before.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
  EXPECT_EQ(differing, 0u) << "of " << after.size() << " pixels in the printable cells";
  QuitThroughTheFileMenu(program, frame);
}

TEST_F(MainRoad, FileOpenTakesAPathTypedIntoTheOpenDialog) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "o"});
  const Window dialog = screen_.WaitForWindow("Open", 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  screen_.Focus(dialog);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.TypeText("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  screen_.KeyChord({"Return"});
  ExpectAFontWindowAloneThenQuit(program, frame);
}

TEST_F(MainRoad, AFontDroppedOnTheFrameOpensInAFontWindow) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  // Wait until the empty frame has painted, so that its view of the screen is grey.
  ASSERT_TRUE(FrameAtRest(frame)) << program.Output();
  ASSERT_EQ(e2e::FindGrid(screen_, frame).columns, 0);
  int left, top, width, height;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  ASSERT_TRUE(quill::testing::DropFiles(screen_, frame, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                        left + width / 2, top + height / 2))
      << "the frame took no drop:\n" << program.Output();
  ExpectAFontWindowAloneThenQuit(program, frame);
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
  // The alert is a window of its own beside the frame, titled with the program's name alone.
  Window alert = 0;
  for (int waited = 0; waited < kStartMs && alert == 0; waited += 100) {
    for (Window w : screen_.FindWindows(kProgramName)) {
      if (screen_.Title(w) == kProgramName) alert = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(alert, 0u) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 2u);  // one alert, not one per reader
  // Nothing crashed: the editor is still running behind its alert, which takes Return.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(program.Running()) << program.Output();
  screen_.Focus(alert);
  screen_.KeyChord({"Return"});
  for (int waited = 0; waited < 5000 && screen_.FindWindows(kProgramName).size() > 1; waited += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 1u) << "the alert stayed";
  EXPECT_EQ(screen_.FindWindows(kFrameTitle).size(), 1u);
  QuitThroughTheFileMenu(program, frame);
}

// Waits for the active document caption to leave (x, y): another document window came up.
bool WaitForAnotherCaption(XScreen& screen, Window frame, int* x, int* y, int* length = nullptr) {
  const int old_x = *x, old_y = *y;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (e2e::FindActiveDocumentCaption(screen, frame, x, y, length) && !(*x == old_x && *y == old_y)) return true;
  }
  *x = old_x, *y = old_y;
  return false;
}

// A point marker of the outline view inside the area: a solid square of the markers' ink, five
// pixels on a side (the outline's lines are one pixel wide). Its centre, or false.
bool FindPointMarker(XScreen& screen, int left, int top, int right, int bottom, int* x, int* y) {
  constexpr unsigned long kMarkerInk = 0x3E3E3E;
  if (!screen.Grab()) return false;
  const auto solid = [&](int x0, int y0) {
    for (int dy = 0; dy < 5; ++dy)
      for (int dx = 0; dx < 5; ++dx)
        if (screen.Pixel(x0 + dx, y0 + dy) != kMarkerInk) return false;
    return true;
  };
  for (int row = top; row < bottom - 5; ++row) {
    for (int column = left; column < right - 5; ++column) {
      if (solid(column, row)) {
        *x = column + 2;
        *y = row + 2;
        return true;
      }
    }
  }
  return false;
}

// The alert that the program shows beside its frame (titled with the program's name alone),
// waited for at most `ms`; 0 when none came.
Window WaitForAlert(XScreen& screen, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    for (Window w : screen.FindWindows(kProgramName))
      if (screen.Title(w) == kProgramName) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

bool WaitUntilNoAlert(XScreen& screen, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    bool alert = false;
    for (Window w : screen.FindWindows(kProgramName)) alert = alert || screen.Title(w) == kProgramName;
    if (!alert) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The outline window of "A" as it came up: its caption's place and width, the area of its
// outline view on the screen and a point marker in it.
struct OutlineOfA {
  int caption_x = 0, caption_y = 0, caption_length = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // the outline view's area
  int marker_x = 0, marker_y = 0;
};

// The outline view's part of the screen.
e2e::ScreenArea ViewArea(const OutlineOfA& a) {
  return {a.left, a.top, a.right - a.left, a.bottom - a.top};
}

// The outline view's pixels from a new picture of the screen.
std::vector<unsigned long> ViewPixels(XScreen& screen, const OutlineOfA& a) {
  return e2e::AreaPixels(screen, ViewArea(a));
}

// The view once it has shown the same pixels for a moment (as it stands at the deadline when
// it never did).
std::vector<unsigned long> RestingView(XScreen& screen, const OutlineOfA& a) {
  e2e::WaitForStillArea(screen, ViewArea(a));
  return ViewPixels(screen, a);
}

// The view once it has been drawn anew after showing `before` and has come to rest (as it
// stands at the deadline when it was not).
std::vector<unsigned long> RedrawnView(XScreen& screen, const OutlineOfA& a,
                                       const std::vector<unsigned long>& before) {
  e2e::WaitForRedrawnArea(screen, ViewArea(a), before);
  return ViewPixels(screen, a);
}

// The tool palette comes up with the outline window, beside its content and, with the window
// at the frame's left edge, over the content's first columns; focusing the frame may raise the
// frame over it. The outline view's area that the tests read starts right of the palette:
// `left`, or the palette's right edge when that lies further right.
int LeftOfContentBesideThePalette(XScreen& screen, int left) {
  for (int waited = 0; waited < 5000; waited += 100) {
    const std::vector<Window> palettes = screen.FindWindowsOfType("_NET_WM_WINDOW_TYPE_UTILITY");
    int x, y, width, height;
    if (!palettes.empty() && screen.Geometry(palettes.back(), &x, &y, &width, &height))
      return std::max(left, x + width);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ADD_FAILURE() << "no tool palette came up with the outline window";
  return left;
}

// The user's edit for the tests below: "A" of DejaVuSans opened in its outline window from the
// font window, one of its points dragged, the outline window closed again (Ctrl+F4). The
// font window's cell of "A" then shows the changed glyph.
class GlyphEdit {
 public:
  // Opens the outline window of "A" by a double click on its cell; fails the test (and answers
  // false) when no window or no point marker came.
  static bool OpenA(XScreen& screen, e2e::ProgramProcess& program, Window frame, const e2e::GridOnScreen& grid,
                    OutlineOfA* a) {
    if (!e2e::FindActiveDocumentCaption(screen, frame, &a->caption_x, &a->caption_y)) {
      ADD_FAILURE() << "no active font window";
      return false;
    }
    screen.Focus(frame);
    screen.DoubleClick(grid.CentreX(kCodeOfA), grid.CentreY(kCodeOfA));
    if (!WaitForAnotherCaption(screen, frame, &a->caption_x, &a->caption_y, &a->caption_length)) {
      ADD_FAILURE() << "no outline window came up\n" << program.Output();
      return false;
    }
    // The outline view lies below the window's caption and its feedback bar.
    int left, top, width, height;
    screen.Geometry(frame, &left, &top, &width, &height);
    a->left = LeftOfContentBesideThePalette(screen, a->caption_x);
    a->top = a->caption_y + 80;
    a->right = a->caption_x + a->caption_length;
    a->bottom = top + height - 30;
    // The layers palette floats over outline windows and hides while the frame has the focus:
    // the area compared lies to the right of it.
    if (const Window layers = screen.WaitForWindow("Layers", 500)) {
      int l = 0, t = 0, w = 0, h = 0;
      if (screen.Geometry(layers, &l, &t, &w, &h) && t < a->bottom && t + h > a->top && l < a->right) {
        a->left = std::max(a->left, l + w + 1);
      }
    }
    const bool found = e2e::WaitUntil(
        [&] {
          return FindPointMarker(screen, a->left, a->top, a->right, a->bottom, &a->marker_x,
                                 &a->marker_y);
        },
        e2e::kRedrawMs);
    if (!found) ADD_FAILURE() << "no point marker in the outline window\n" << program.Output();
    return found;
  }

  // Fails the test (and answers false) when a step did not come about.
  static bool DragAPointOfA(XScreen& screen, e2e::ProgramProcess& program, Window frame, const e2e::GridOnScreen& grid) {
    OutlineOfA a;
    if (!OpenA(screen, program, frame, grid, &a)) return false;
    screen.Drag(a.marker_x, a.marker_y, a.marker_x + 40, a.marker_y + 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screen.KeyChord({"Control_L", "F4"});  // the outline window goes; no question
    int after_x = a.caption_x, after_y = a.caption_y;
    if (!WaitForAnotherCaption(screen, frame, &after_x, &after_y)) {
      ADD_FAILURE() << "the outline window stayed\n" << program.Output();
      return false;
    }
    return true;
  }
};

bool MainRoad::OpensTheOutlineOfA(StartedOnFont& started, OutlineOfA* a) {
  return OpensItsFontWindow(started) && OpensAtTheTopWithASelected(screen_, started.grid) &&
         GlyphEdit::OpenA(screen_, started.program, started.frame, started.grid, a);
}

TEST_F(MainRoad, RevertBringsBackAGlyphEditedInItsOutlineWindow) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;
  const std::vector<unsigned long> before = PrintableCells(screen_, grid);
  ASSERT_FALSE(before.empty());
  const std::vector<unsigned long> a_before = CellImagesFrom(screen_, grid, kCodeOfA, 1);

  ASSERT_TRUE(GlyphEdit::DragAPointOfA(screen_, program, frame, grid));
  // The font window shows the edited glyph.
  const bool changed = e2e::WaitUntil(
      [&] { return screen_.Grab() && CellImagesFrom(screen_, grid, kCodeOfA, 1) != a_before; },
      e2e::kRedrawMs);
  ASSERT_TRUE(changed) << "the cell of A did not follow the edit\n" << program.Output();

  // File > Revert to saved asks; Revert reads the file again into a new font window.
  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"r"});
  const Window question = WaitForAlert(screen_, 10000);
  ASSERT_NE(question, 0u) << "no question before reverting\n" << program.Output();
  screen_.Focus(question);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(WaitUntilNoAlert(screen_, 5000));
  bool back = false;
  for (int waited = 0; waited < kStartMs && !back; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    grid = e2e::FindGrid(screen_, frame);
    if (grid.columns < 4 || !screen_.Grab()) continue;
    back = e2e::SelectedCell(screen_, grid, kCodeOfA + 1) == kCodeOfA &&
           CellImagesFrom(screen_, grid, kFirstPrintable, kPrintableCells) == before;
  }
  EXPECT_TRUE(back) << "the reverted font window does not show the glyphs as they were\n" << program.Output();
  EXPECT_TRUE(program.Running()) << program.Output();
  QuitThroughTheFileMenu(program, frame);  // reverted: no question on the way out
}

TEST_F(MainRoad, ClosingAChangedFontAsksAndCancelKeepsItOpenWhileDontSaveClosesIt) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const auto font_time = std::filesystem::last_write_time(font);
  StartedOnFont started(font, home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;
  ASSERT_TRUE(OpensAtTheTopWithASelected(screen_, grid));
  ASSERT_TRUE(GlyphEdit::DragAPointOfA(screen_, program, frame, grid));
  // Documents and fonts in the home folder (settings may be written there, documents may not).
  const auto documents = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.root())) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".ini" && extension != ".reg" && extension != ".txt" && entry.is_regular_file())
        names.push_back(entry.path().string());
    }
    return names;
  };
  const std::vector<std::string> documents_before = documents();

  // Close (Ctrl+F4) asks whether to save; Escape cancels and keeps the window.
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "F4"});
  Window question = WaitForAlert(screen_, 10000);
  ASSERT_NE(question, 0u) << "closing a changed font asked nothing\n" << program.Output();
  screen_.Focus(question);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"Escape"});
  ASSERT_TRUE(WaitUntilNoAlert(screen_, 5000)) << "Cancel left the question up";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_GE(e2e::FindGrid(screen_, frame).columns, 4) << "Cancel closed the font window";

  // Closing again asks again; Don't Save (the third button: Tab twice, Return) closes it.
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "F4"});
  question = WaitForAlert(screen_, 10000);
  ASSERT_NE(question, 0u) << "the second close asked nothing\n" << program.Output();
  screen_.Focus(question);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  screen_.KeyChord({"Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(WaitUntilNoAlert(screen_, 5000));
  int gone = 4;
  for (int waited = 0; waited < 5000 && gone >= 4; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    gone = e2e::FindGrid(screen_, frame).columns;
  }
  EXPECT_EQ(gone, 0) << "Don't Save left the font window open\n" << program.Output();
  // Nothing was written: no new file in the home folder, the font as it was.
  EXPECT_EQ(documents(), documents_before);
  EXPECT_EQ(std::filesystem::last_write_time(font), font_time);
  EXPECT_TRUE(program.Running()) << program.Output();
  QuitThroughTheFileMenu(program, frame);
}

// The pixels that differ between two pictures of the same area (all of them when the sizes
// differ).
std::size_t Differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Waits at most `ms` for the view to come within `near` differing pixels of `target`; the
// last picture taken.
std::vector<unsigned long> WaitForPicture(XScreen& screen, const OutlineOfA& a,
                                          const std::vector<unsigned long>& target,
                                          std::size_t near, int ms = e2e::kRedrawMs) {
  std::vector<unsigned long> now;
  e2e::WaitUntil([&] { return Differing(now = ViewPixels(screen, a), target) <= near; }, ms);
  return now;
}

// Waits at most `ms` for the view to differ from `from` in more than `least` pixels; the last
// picture taken.
std::vector<unsigned long> WaitForChange(XScreen& screen, const OutlineOfA& a,
                                         const std::vector<unsigned long>& from, std::size_t least,
                                         int ms = e2e::kRedrawMs) {
  std::vector<unsigned long> now;
  e2e::WaitUntil([&] { return Differing(now = ViewPixels(screen, a), from) > least; }, ms);
  return now;
}

// A point dragged in the outline window comes back with Ctrl+Z and goes again with Ctrl+Y;
// the drag changed the document at once, so Ctrl+S saves it from the outline window (a font
// read from a TrueType file asks where), and quitting then asks nothing.
TEST_F(MainRoad, ADraggedPointComesBackWithCtrlZAndTheOutlineWindowSavesTheDocument) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  OutlineOfA a;
  ASSERT_TRUE(OpensTheOutlineOfA(started, &a));
  auto& [program, frame, grid] = started;
  const std::vector<unsigned long> before = RestingView(screen_, a);

  screen_.Drag(a.marker_x, a.marker_y, a.marker_x + 40, a.marker_y + 30);
  const std::vector<unsigned long> dragged = RedrawnView(screen_, a, before);
  const std::size_t moved = Differing(dragged, before);
  ASSERT_GT(moved, 100u) << "the drag changed nothing on the screen\n" << program.Output();

  // Undo brings the outline back (the point's mark may show it selected); Redo moves it again.
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "z"});
  const std::vector<unsigned long> undone = WaitForPicture(screen_, a, before, 60);
  EXPECT_LE(Differing(undone, before), 60u) << "Ctrl+Z did not bring the point back (" << moved
                                            << " pixels differ after the drag)\n" << program.Output();
  screen_.KeyChord({"Control_L", "y"});
  const std::vector<unsigned long> redone = WaitForPicture(screen_, a, dragged, 60);
  EXPECT_LE(Differing(redone, dragged), 60u) << "Ctrl+Y did not move the point again";

  // Save from the outline window (a font read from a TrueType file asks where).
  screen_.KeyChord({"Control_L", "s"});
  ASSERT_TRUE(AnswerSaveAs(program, "Dragged.qlm")) << "Ctrl+S in the outline window saved nothing";
  QuitThroughTheFileMenu(program, frame);  // saved: no question on the way out
}

// Element > Remove overlap over every glyph of a Type 1 font in its font window: no alert, the
// cells look as before (the font's contours do not overlap). Expand stroke with the dialog's
// normal pen then turns every glyph into the outline of its contours: the cells show them so
// at once, and so does the document saved and opened again.
TEST_F(MainRoad, RemoveOverlapAndExpandStrokeRunOverEverySelectedGlyph) {
  const std::string pfb = home_.root() + "/NimbusSans-Regular.pfb";
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", pfb})
                .status,
            0);
  std::vector<unsigned long> original;
  {
    StartedOnFont started(pfb, home_);
    ASSERT_TRUE(OpensItsFontWindow(started));
    auto& [program, frame, grid] = started;
    original = PrintableCells(screen_, grid);
    screen_.Focus(frame);
    screen_.KeyChord({"Control_L", "a"});
    // Every cell is tinted as selected.
    const auto cells = [&] {
      return screen_.Grab() ? CellImagesFrom(screen_, grid, kFirstPrintable, kPrintableCells)
                            : std::vector<unsigned long>();
    };
    const bool tinted = e2e::WaitUntil([&] { return cells() != original; }, e2e::kRedrawMs);
    ASSERT_TRUE(tinted && FrameAtRest(frame)) << "Ctrl+A selected nothing\n" << program.Output();
    const std::vector<unsigned long> before = cells();
    screen_.KeyChord({"Control_L", "Shift_L", "o"});
    EXPECT_TRUE(screen_.WaitUntilGone("Please Wait", 60000)) << program.Output();
    EXPECT_TRUE(FrameAtRest(frame)) << program.Output();
    EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 1u) << "an alert came up:\n" << program.Output();
    const std::vector<unsigned long> after = cells();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LE(Differing(after, before), after.size() / 200) << "of " << after.size() << " pixels";

    // Keys pressed while the overlap work still runs (its progress window may come up late on
    // a busy machine) go to that window, not the frame's shortcuts: as a user would, the test
    // presses the shortcut again once the work is over.
    Window dialog = 0;
    for (int attempt = 0; attempt < 3 && dialog == 0; ++attempt) {
      EXPECT_TRUE(screen_.WaitUntilGone("Please Wait", 60000)) << program.Output();
      screen_.Focus(frame);
      screen_.KeyChord({"Control_L", "Shift_L", "e"});
      dialog = screen_.WaitForWindow("Expand Stroke", 10000);
    }
    ASSERT_NE(dialog, 0u) << program.Output();
    screen_.Focus(dialog);
    e2e::Settle(300);
    screen_.KeyChord({"Return"});
    EXPECT_TRUE(screen_.WaitUntilGone("Expand Stroke", 5000));
    // The stroke's progress window comes up late and takes the keys pressed while the work runs:
    // as above, the test presses Ctrl+S again once the work is over, until Save As comes.
    EXPECT_TRUE(screen_.WaitUntilGone("Please Wait", 60000)) << program.Output();
    EXPECT_TRUE(FrameAtRest(frame)) << program.Output();
    EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 1u) << "an alert came up:\n" << program.Output();
    // The cells show the stroked glyphs at once, without the window being drawn anew.
    const bool stroked_now =
        e2e::WaitUntil([&] { return Differing(cells(), before) > before.size() / 50; }, e2e::kRedrawMs);
    EXPECT_TRUE(stroked_now) << "the cells still show the glyphs as they were";
    Window save = 0;
    for (int attempt = 0; attempt < 3 && save == 0; ++attempt) {
      EXPECT_TRUE(screen_.WaitUntilGone("Please Wait", 60000)) << program.Output();
      screen_.Focus(frame);
      screen_.KeyChord({"Control_L", "s"});
      save = screen_.WaitForWindow("Save As", 10000);
    }
    ASSERT_TRUE(AnswerSaveAs(program, "Stroked.qlm"));
    ASSERT_TRUE(QuitThroughTheFileMenu(program, frame));
  }
  StartedOnFont reopened(home_.root() + "/Stroked.qlm", home_);
  ASSERT_TRUE(OpensItsFontWindow(reopened));
  const std::vector<unsigned long> stroked = PrintableCells(screen_, reopened.grid);
  ASSERT_EQ(stroked.size(), original.size());
  EXPECT_GT(Differing(stroked, original), stroked.size() / 50) << "the glyphs were not stroked";
  QuitThroughTheFileMenu(reopened.program, reopened.frame);
}

// Items of the outline window chosen by their shortcuts and from the Help menu: each shows
// what it does, is not offered, or stops with an alert naming the part it waits for (the
// program's log names the service; the alert's own text is read in the headless run of
// every item).
TEST_F(MainRoad, TheOutlineWindowsItemsActOrNameWhatTheyWaitFor) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  OutlineOfA a;
  ASSERT_TRUE(OpensTheOutlineOfA(started, &a));
  auto& [program, frame, grid] = started;
  const std::vector<unsigned long> glyph_a = RestingView(screen_, a);
  screen_.Focus(frame);

  // View: Next glyph shows "B", Previous glyph "A" again; Preview fills the outline and back.
  const std::vector<std::pair<std::vector<std::string>, const char*>> view_steps = {
      {{"Control_L", "bracketright"}, "Next glyph"}, {{"Control_L", "bracketleft"}, "Previous glyph"},
      {{"Control_L", "l"}, "Preview on"},            {{"Control_L", "l"}, "Preview off"}};
  std::vector<unsigned long> last = glyph_a;
  for (const auto& [keys, name] : view_steps) {
    SCOPED_TRACE(name);
    screen_.KeyChord(keys);
    WaitForChange(screen_, a, last, 99);
    const std::vector<unsigned long> now = RestingView(screen_, a);
    EXPECT_GE(Differing(now, last), 100u) << "the outline window did not change";
    last = now;
  }
  EXPECT_LE(Differing(last, glyph_a), 60u) << "Previous glyph and Preview off do not show A as before";

  // Element > Transform, Change weight, Clean up paths, Expand stroke, Metrics > Set metrics and
  // File > Print open their dialogs, which Escape closes.
  const std::pair<std::vector<std::string>, const char*> dialogs[] = {
      {{"Control_L", "backslash"}, "Transform"},
      {{"Control_L", "Shift_L", "y"}, "Change Weight"},
      {{"Control_L", "Shift_L", "c"}, "Clean Up Paths"},
      {{"Control_L", "Shift_L", "e"}, "Expand Stroke"},
      {{"Control_L", "Shift_L", "m"}, "Set Metrics"},
      {{"Control_L", "p"}, "Print Sample"},
  };
  for (const auto& [keys, title] : dialogs) {
    SCOPED_TRACE(title);
    screen_.Focus(frame);
    screen_.KeyChord(keys);
    const Window dialog = screen_.WaitForWindow(title, 10000);
    ASSERT_NE(dialog, 0u) << program.Output();
    screen_.Focus(dialog);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen_.KeyChord({"Escape"});
    EXPECT_TRUE(screen_.WaitUntilGone(title, 5000));
  }

  // Window > Open outline window is not offered in an outline window: nothing comes. (A click
  // on its caption makes sure the outline window is the active one.)
  screen_.Focus(frame);
  screen_.Click(a.caption_x + 60, a.caption_y + 2);
  int x = 0, y = 0;
  ASSERT_TRUE(e2e::WaitUntil(
      [&] { return e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && y == a.caption_y; },
      e2e::kRedrawMs))
      << "the outline window is not the active one";
  screen_.KeyChord({"Control_L", "h"});
  e2e::Settle(1000);  // a window that would come has come by then
  int after_x = 0, after_y = 0;
  EXPECT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &after_x, &after_y) && after_x == x && after_y == y)
      << "another window came up";
  EXPECT_EQ(WaitForAlert(screen_, 500), 0u);

  // Help > About shows its box over the frame until a key is pressed.
  const std::size_t windows = screen_.FindWindows("").size();
  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "h"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"Return"});
  std::size_t shown = windows;
  for (int waited = 0; waited < 5000 && shown <= windows; waited += 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shown = screen_.FindWindows("").size();
  }
  EXPECT_GT(shown, windows) << "About showed nothing\n" << program.Output();
  int left, top, width, height;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));
  screen_.Click(left + width / 2, top + height / 2);  // a click anywhere on the box ends it
  for (int waited = 0; waited < 5000 && screen_.FindWindows("").size() > windows; waited += 200)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(screen_.FindWindows("").size(), windows) << "the About box stayed";
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();  // the glyphs stepped through were made: quitting would ask to save
}

}  // namespace

// Element > Font info (Ctrl+Alt+F) opens on the Names page with the family name selected; a
// new family typed over it, Easy mode and back, and a new UPM on the Dimensions page go into
// the font on OK, which Save As writes and a restart reads back, the dialog opening again on
// the page it was left on. The pictures of the dialog are kept in the temporary folder.
TEST_F(MainRoad, FontInformationTypedIsKeptThroughSaveAndRestart) {
  const std::string saved = home_.root() + "/Road.qlm";
  const auto picture = [&](const char* name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("font information picture: %s\n", path.c_str());
  };
  {
    StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
    ASSERT_TRUE(OpensItsFontWindow(started));
    auto& [program, frame, grid] = started;
    screen_.Focus(frame);
    screen_.KeyChord({"Control_L", "Alt_L", "f"});
    const Window dialog = screen_.WaitForWindow("Font Information", 10000);
    ASSERT_NE(dialog, 0u) << "no Font Information dialog\n" << program.Output();
    picture("font_information_names.png");
    screen_.Focus(dialog);
    screen_.TypeText("Road Sans");
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(screen_.Geometry(dialog, &left, &top, &width, &height));
    const auto click = [&](int x, int y) {
      screen_.Click(left + x, top + y);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };
    click(21, 42);  // Easy
    picture("font_information_easy.png");
    click(114, 42);  // Advanced
    click(106, 73);  // the Dimensions tab
    screen_.KeyChord({"Tab"});  // into the page: the UPM field, its text selected
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen_.TypeText("1000");
    picture("font_information_dimensions.png");
    screen_.KeyChord({"Return"});
    ASSERT_TRUE(screen_.WaitUntilGone("Font Information", 5000)) << program.Output();
    screen_.Focus(frame);
    screen_.KeyChord({"Control_L", "Shift_L", "s"});
    ASSERT_TRUE(AnswerSaveAs(program, "Road.qlm"));
    ASSERT_TRUE(QuitThroughTheFileMenu(program, frame));
  }
  std::ifstream file(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("Road Sans"), std::string::npos) << "the typed family is in the saved document";

  StartedOnFont started(saved, home_);
  ASSERT_TRUE(OpensItsFontWindow(started));
  auto& [program, frame, grid] = started;
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "Alt_L", "f"});
  ASSERT_NE(screen_.WaitForWindow("Font Information", 10000), 0u) << program.Output();
  picture("font_information_reopened.png");  // on the Dimensions page, left there last
  screen_.KeyChord({"Escape"});
  ASSERT_TRUE(screen_.WaitUntilGone("Font Information", 5000)) << program.Output();
  QuitThroughTheFileMenu(program, frame);
}

namespace {

// A key held while the body runs (XTest), as the user holds the space bar.
template <class Body>
void Holding(XScreen& screen, const char* key, Body&& body) {
  const KeyCode code = XKeysymToKeycode(screen.display(), XStringToKeysym(key));
  XTestFakeKeyEvent(screen.display(), code, True, CurrentTime);
  XFlush(screen.display());
  e2e::Settle(200);
  body();
  XTestFakeKeyEvent(screen.display(), code, False, CurrentTime);
  XFlush(screen.display());
}

}  // namespace

// The outline tools as a user reaches them with keys and the mouse, each step captured:
// 7 picks the knife, which cuts "A" across its counter; Ctrl+Z puts it back; holding Space
// and dragging scrolls the view; the grave accent gives the arrow back, a marquee selects the
// glyph, Ctrl+D twice duplicates it, and Ctrl+] goes on to the next glyph.
TEST_F(MainRoad, TheOutlineToolsCutScrollSelectDuplicateAndStepThroughGlyphs) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  OutlineOfA a;
  ASSERT_TRUE(OpensTheOutlineOfA(started, &a));
  auto& [program, frame, grid] = started;
  const std::string folder = std::filesystem::temp_directory_path().string() + "/outline_tools_";
  const auto capture = [&](const char* step) {
    screen_.Grab();
    screen_.SavePng(folder + step + ".png");
    std::printf("step %s captured as %s%s.png\n", step, folder.c_str(), step);
  };
  const int mid_y = (a.top + a.bottom) / 2, width = a.right - a.left;
  const std::vector<unsigned long> opened = RestingView(screen_, a);
  capture("1_opened");

  // The knife across the middle of the view: the cut adds its points.
  screen_.KeyChord({"7"});
  screen_.Drag(a.left + width / 8, mid_y, a.right - width / 8, mid_y + 3);
  const std::vector<unsigned long> cut = RedrawnView(screen_, a, opened);
  capture("2_knife");
  EXPECT_NE(cut, opened) << "the knife cut nothing\n" << program.Output();

  screen_.KeyChord({"Control_L", "z"});
  const std::vector<unsigned long> undone = RedrawnView(screen_, a, cut);
  capture("3_undo");
  EXPECT_NE(undone, cut) << "Ctrl+Z left the cut";

  // Space held: the hand; the glyph follows the pointer.
  int marker_x = 0, marker_y = 0;
  ASSERT_TRUE(FindPointMarker(screen_, a.left, a.top, a.right, a.bottom, &marker_x, &marker_y));
  Holding(screen_, "space", [&] { screen_.Drag(a.left + width / 2, mid_y, a.left + width / 2 + 60, mid_y + 40); });
  const std::vector<unsigned long> scrolled = RedrawnView(screen_, a, undone);
  capture("4_space_drag");
  int moved_x = 0, moved_y = 0;
  ASSERT_TRUE(FindPointMarker(screen_, a.left, a.top, a.right, a.bottom, &moved_x, &moved_y));
  EXPECT_TRUE(moved_x != marker_x || moved_y != marker_y) << "the view did not scroll";

  // The arrow back, a marquee over the whole view, two duplicates.
  screen_.KeyChord({"grave"});
  screen_.Drag(a.left + 4, a.top + 4, a.right - 4, a.bottom - 4);
  const std::vector<unsigned long> selected = RedrawnView(screen_, a, scrolled);
  capture("5_marquee");
  // A duplicate may land on its original: the view need not change.
  screen_.KeyChord({"Control_L", "d"});
  e2e::Settle(300);
  screen_.KeyChord({"Control_L", "d"});
  const std::vector<unsigned long> a_shown = RestingView(screen_, a);
  capture("6_duplicated");

  // Ctrl+] shows the next glyph, "B", in the same window.
  screen_.KeyChord({"Control_L", "bracketright"});
  const std::vector<unsigned long> b_shown = RedrawnView(screen_, a, a_shown);
  capture("7_next_glyph");
  EXPECT_NE(b_shown, a_shown) << "Ctrl+] did not move on\n" << program.Output();
  EXPECT_NE(selected, opened);
}

namespace {

// Presses the left button and moves along a half circle of the radius around the centre before
// letting go, as a hand draws an arc.
void DrawArc(XScreen& screen, int cx, int cy, int radius) {
  const double pi = std::acos(-1.0);
  screen.MoveTo(cx - radius, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  XTestFakeButtonEvent(screen.display(), 1, True, CurrentTime);
  XFlush(screen.display());
  for (int step = 1; step <= 24; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double a = pi - pi * step / 24;
    screen.MoveTo(cx + int(radius * std::cos(a)), cy - int(radius * std::sin(a)));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  XTestFakeButtonEvent(screen.display(), 1, False, CurrentTime);
  XFlush(screen.display());
}

}  // namespace

// The drawing tools as a user reaches them with the digit keys, each step captured: Ctrl+]
// steps from "A" on to "O", where 1 draws a rounded rectangle, 2 a star (the tool's first
// setting), 5 a freehand arc; Ctrl+Z takes the arc back and leaves the shapes.
TEST_F(MainRoad, TheDrawingToolsAddShapesAndAFreehandStrokeThatUndoes) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  OutlineOfA a;
  ASSERT_TRUE(OpensTheOutlineOfA(started, &a));
  auto& program = started.program;
  const std::string folder = std::filesystem::temp_directory_path().string() + "/drawing_tools_";
  const auto capture = [&](const char* step) {
    screen_.Grab();
    screen_.SavePng(folder + step + ".png");
    std::printf("step %s captured as %s%s.png\n", step, folder.c_str(), step);
  };
  const int width = a.right - a.left, height = a.bottom - a.top;
  const std::vector<unsigned long> glyph_a = RestingView(screen_, a);
  // Each glyph from "A" to "O" looks different: every step shows a view drawn anew.
  std::vector<unsigned long> opened = glyph_a;
  for (int step = 0; step < 'O' - 'A'; ++step) {
    screen_.KeyChord({"Control_L", "bracketright"});
    opened = RedrawnView(screen_, a, opened);
  }
  capture("1_opened_O");
  ASSERT_NE(opened, glyph_a) << "Ctrl+] did not step on from \"A\"\n" << program.Output();

  screen_.KeyChord({"1"});
  screen_.Drag(a.left + width / 10, a.top + height / 10, a.left + width / 4, a.top + height / 4);
  const std::vector<unsigned long> rectangle = RedrawnView(screen_, a, opened);
  capture("2_rounded_rectangle");
  EXPECT_NE(rectangle, opened) << "the rounded rectangle tool drew nothing\n" << program.Output();

  screen_.KeyChord({"2"});
  screen_.Drag(a.right - width / 6, a.top + height / 6, a.right - width / 10, a.top + height / 4);
  const std::vector<unsigned long> polygon = RedrawnView(screen_, a, rectangle);
  capture("3_star");
  EXPECT_NE(polygon, rectangle) << "the star tool drew nothing\n" << program.Output();

  screen_.KeyChord({"5"});
  DrawArc(screen_, a.left + width / 5, a.bottom - height / 5, std::min(width, height) / 8);
  const std::vector<unsigned long> stroke = RedrawnView(screen_, a, polygon);
  capture("4_freehand");
  EXPECT_NE(stroke, polygon) << "the freehand tool drew nothing\n" << program.Output();

  screen_.KeyChord({"Control_L", "z"});
  const std::vector<unsigned long> undone = WaitForPicture(screen_, a, polygon, 0);
  capture("5_undo");
  EXPECT_EQ(Differing(undone, polygon), 0u) << "Ctrl+Z did not take the stroke back (" << Differing(stroke, polygon)
                                             << " pixels changed by the stroke)";
  EXPECT_TRUE(program.Running()) << program.Output();
}

// The information dialogs as a user reaches them, each step captured: a click selects a point
// of "A", Element > Selection info (Ctrl+I) shows it in Point Information, a new horizontal
// position typed over the selected one and OK move it, and Ctrl+Z puts it back. Hints >
// Hinting Parameters (Ctrl+Shift+J) then takes a new value in a zone field, and Cancel leaves
// the view as it was before the dialog.
TEST_F(MainRoad, SelectionInfoMovesAPointThatUndoesAndHintingParametersCancelKeepsTheFont) {
  StartedOnFont started("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", home_);
  OutlineOfA a;
  ASSERT_TRUE(OpensTheOutlineOfA(started, &a));
  auto& program = started.program;
  const std::string folder = std::filesystem::temp_directory_path().string() + "/information_dialogs_";
  const auto capture = [&](const char* step) {
    screen_.Grab();
    screen_.SavePng(folder + step + ".png");
    std::printf("step %s captured as %s%s.png\n", step, folder.c_str(), step);
  };
  const std::vector<unsigned long> opened = RestingView(screen_, a);
  capture("1_opened");

  // The clicked point's marker shows it selected.
  screen_.Click(a.marker_x, a.marker_y);
  const std::vector<unsigned long> selected = RedrawnView(screen_, a, opened);
  capture("2_point_selected");

  screen_.KeyChord({"Control_L", "i"});
  const Window point = screen_.WaitForWindow("Point Information", 10000);
  ASSERT_NE(point, 0u) << "Selection info showed no Point Information\n" << program.Output();
  screen_.Focus(point);
  e2e::Settle(300);
  screen_.TypeText("700");  // over the point's horizontal position, selected as the dialog opens
  capture("3_point_information");
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(screen_.WaitUntilGone("Point Information", 5000)) << program.Output();
  const std::vector<unsigned long> moved = WaitForChange(screen_, a, selected, 100);
  capture("4_point_moved");
  EXPECT_GT(Differing(moved, selected), 100u) << "OK did not move the point\n" << program.Output();

  screen_.KeyChord({"Control_L", "z"});
  const std::vector<unsigned long> undone = WaitForPicture(screen_, a, selected, 60);
  capture("5_undo");
  EXPECT_LE(Differing(undone, selected), 60u) << "Ctrl+Z did not put the point back ("
                                              << Differing(moved, selected) << " pixels changed by the move)";
  const std::vector<unsigned long> before_zones = RestingView(screen_, a);

  // The frame takes the focus back from the palettes that came up again after the dialog; a
  // chord typed while the focus is still on its way is asked again. On a busy machine a
  // sanitizer build can take many seconds to show the dialog: each chord is given half a
  // minute.
  Window zones = 0;
  for (int attempt = 0; attempt < 3 && zones == 0; ++attempt) {
    screen_.Focus(started.frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    screen_.KeyChord({"Control_L", "Shift_L", "j"});
    zones = screen_.WaitForWindow("Hinting Parameters", 30000);
  }
  ASSERT_NE(zones, 0u) << "no Hinting Parameters dialog\n" << program.Output();
  screen_.Focus(zones);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The font's zones are calculated: from the stems' check box (its fields are off) to the
  // zones' one, which Space clears, then into the first zone's low edge, its text selected.
  screen_.KeyChord({"Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  screen_.KeyChord({"space"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  screen_.KeyChord({"Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.TypeText("-40");
  capture("6_zone_changed");
  screen_.KeyChord({"Escape"});
  ASSERT_TRUE(screen_.WaitUntilGone("Hinting Parameters", 5000)) << program.Output();
  const std::vector<unsigned long> cancelled = WaitForPicture(screen_, a, before_zones, 0);
  capture("7_zones_cancelled");
  EXPECT_EQ(Differing(cancelled, before_zones), 0u) << "Cancel left the view changed";
  EXPECT_NE(opened, moved);
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();  // the undone move leaves the document changed: quitting would ask
}
