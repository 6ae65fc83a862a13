// The bitmap window as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, Ctrl+J on the selected "A" offers to make bitmaps, the sizes "12,16"
// typed into Bitmap Information, and the bitmap window of "A" comes up. A Pencil click inks
// the pixel under the pointer, Ctrl+Z takes it back, a second click inks it again; File ▸
// Export ▸ BDF writes the strike before and after, and FreeType's BDF driver reads the glyph
// of the second file with exactly that one pixel more. With the keyboard locked, a Line drag
// inks the run it crosses and a Marquee drag moves the block it selected, each taken back by
// Ctrl+Z; Recalculate from Outline brings back the glyph the strike update drew; the next
// point size and the next glyph show other pictures and the previous ones bring the first
// back. Pictures of the screen are kept in the temporary folder.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/pointer_drag.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"

namespace {

constexpr int kCodeOfA = 65;  // the grid opens at its top with "A" selected
constexpr int kCaptionHeight = 20, kBandHeight = 54;
constexpr int kRecalculateButtonCentre = 44 + 430 + 90;  // from the window's left, in its band

// The magnified pixel grid of the bitmap view on the screen: the centre of the glyph pixel
// (0, 0) and the screen pixels from one glyph pixel to the next.
struct PixelGrid {
  int x = 0, y = 0, scale = 0;
  int X(int i) const { return x + i * scale; }
  int Y(int j) const { return y + j * scale; }
};
constexpr int kLeft = -12, kRight = 12, kTop = -5, kBottom = 12;  // the glyph pixels compared

bool Black(unsigned long p) { return ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }

// The inked pixels of a glyph of a BDF file as FreeType's BDF driver reads them: (column, row)
// pairs relative to the glyph origin, rows growing upwards.
std::set<std::pair<int, int>> FreeTypeInk(const std::string& path, unsigned long code, bool* opened) {
  std::set<std::pair<int, int>> ink;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  *opened = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0;
  if (*opened && FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    const FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      const unsigned char* bits = g->bitmap.buffer + row * g->bitmap.pitch;
      for (unsigned column = 0; column < g->bitmap.width; ++column) {
        if (bits[column / 8] & (0x80 >> (column % 8))) ink.insert({g->bitmap_left + int(column), g->bitmap_top - int(row)});
      }
    }
  } else {
    *opened = false;
  }
  if (face != nullptr) FT_Done_Face(face);
  if (library != nullptr) FT_Done_FreeType(library);
  return ink;
}

class BitmapWindowRoad : public e2e::RoadTest {
 protected:
  BitmapWindowRoad() : RoadTest("quill-bitmap-window-") {}

  void Keep(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quill-bitmap-window-" + name + ".png")).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("screen saved as %s\n", path.c_str());
  }

  // The grid found from the first run of black in the pixel view right of the tool palette:
  // its first pixel is (0, 0), the run and the white grid line after it give the scale. False
  // when no glyph shows.
  bool FindGrid(int x, int y, int length, PixelGrid* grid) {
    if (!screen_.Grab()) return false;
    const int top = y + kCaptionHeight + kBandHeight + 8;
    for (int row = top; row < top + 300 && row < screen_.height(); row += 3) {
      for (int column = x + 80; column < x + length - 40; ++column) {
        if (!Black(screen_.Pixel(column, row))) continue;
        int end = column, up = row, down = row;
        while (end < x + length && Black(screen_.Pixel(end, row))) ++end;
        if (end - column < 3) break;
        while (Black(screen_.Pixel(column + 1, up - 1))) --up;
        while (Black(screen_.Pixel(column + 1, down + 1))) ++down;
        *grid = {column + (end - column - 1) / 2, (up + down) / 2, end - column + 1};
        return true;
      }
    }
    return false;
  }

  // Whether each glyph pixel of the compared area is inked, row by row, from a fresh grab.
  std::vector<bool> Picture(const PixelGrid& g) {
    std::vector<bool> ink;
    if (!screen_.Grab()) return ink;
    for (int j = kTop; j <= kBottom; ++j) {
      for (int i = kLeft; i <= kRight; ++i) ink.push_back(Black(screen_.Pixel(g.X(i), g.Y(j))));
    }
    return ink;
  }
  static bool At(const std::vector<bool>& picture, int i, int j) {
    return picture.at(size_t((j - kTop) * (kRight - kLeft + 1) + (i - kLeft)));
  }

  void Keys(std::vector<std::string> chord, int ms = 800) {
    screen_.KeyChord(chord);
    e2e::Settle(ms);
  }

  // DejaVu Sans opened, Ctrl+J on "A" answered with bitmaps of 12 and 16 pixels: the bitmap
  // window's caption on the screen.
  void OpenBitmapWindowOfA(e2e::ProgramProcess& program, Window* frame, int* x, int* y, int* length) {
    *frame = StartFrame(program);
    ASSERT_NE(*frame, 0u);
    const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, *frame, e2e::kStartMs);
    ASSERT_GE(grid.columns, 4) << program.Output();
    ASSERT_TRUE(WaitForRest(*frame)) << program.Output();
    ASSERT_EQ(e2e::SelectedCell(screen_, grid, kCodeOfA + 1), kCodeOfA);
    int font_x = 0, font_y = 0, font_length = 0;
    ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, *frame, &font_x, &font_y, &font_length));

    // The font has no bitmaps: Ctrl+J offers to make them, and Bitmap Information takes the sizes.
    screen_.Focus(*frame);
    screen_.KeyChord({"Control_L", "j"});
    e2e::Settle(1500);
    screen_.KeyChord({"Return"});
    const Window sizes = screen_.WaitForWindow("Bitmap Information", 10000);
    ASSERT_NE(sizes, 0u) << "no Bitmap Information dialog\n" << program.Output();
    screen_.Focus(sizes);
    e2e::Settle(300);
    screen_.TypeText("12,16");
    screen_.KeyChord({"Return"});
    ASSERT_TRUE(screen_.WaitUntilGone("Bitmap Information", 10000));

    *x = font_x, *y = font_y, *length = font_length;
    const auto same = [&] { return *x == font_x && *y == font_y && *length == font_length; };
    for (int waited = 0; waited < 60000 && same(); waited += 250) {
      e2e::Settle(250);
      if (!e2e::FindActiveDocumentCaption(screen_, *frame, x, y, length)) *x = font_x, *y = font_y, *length = font_length;
    }
    e2e::Settle(1000);
    Keep("opened");
    ASSERT_FALSE(same()) << "no bitmap window came up\n" << program.Output();
  }

  // File ▸ Exit, not saving the changed font.
  void Quit(e2e::ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
    screen_.KeyChord({"x"});
    e2e::Settle(1500);
    if (program.Running()) {
      screen_.KeyChord({"Tab"});
      screen_.KeyChord({"Return"});
    }
    if (program.WaitExit(10000) != 0) program.Kill();
  }

  // A point in the pixel view (below the caption and the band) in the middle of a magnified
  // pixel the glyph leaves clear, right of an inked one: the first run of black in a row gives
  // the magnification (a run and the white grid line after it), the pixel after the run's end
  // is the target. False when no such pixel shows.
  bool ClearPixelBesideTheInk(int x, int y, int length, int* target_x, int* target_y) {
    if (!screen_.Grab()) return false;
    const int top = y + kCaptionHeight + kBandHeight + 8;
    for (int row = top; row < top + 300 && row < screen_.height(); row += 3) {
      for (int column = x + 40; column < x + length - 40; ++column) {
        if (!Black(screen_.Pixel(column, row))) continue;
        int end = column;
        while (end < x + length && Black(screen_.Pixel(end, row))) ++end;
        const int scale = end - column + 1;  // the ink and one grid line
        if (scale < 4) break;
        const int cx = end + scale / 2, cy = row;
        bool clear = true;
        for (int d = -scale / 4; d <= scale / 4 && clear; ++d) {
          clear = !Black(screen_.Pixel(cx + d, cy)) && !Black(screen_.Pixel(cx, cy + d));
        }
        if (!clear) break;
        *target_x = cx;
        *target_y = cy;
        return true;
      }
    }
    return false;
  }

  bool ExportBDF(e2e::ProgramProcess& program, Window frame, const std::string& path) {
    const bool chosen = e2e::ChooseThroughDialog(screen_, frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"b"}},
                                                 "Save As", path);
    e2e::WaitUntil([&] { return std::filesystem::exists(path); }, 20000);
    EXPECT_TRUE(chosen && std::filesystem::exists(path)) << path << "\n" << program.Output();
    e2e::Settle(500);
    return std::filesystem::exists(path);
  }
};

TEST_F(BitmapWindowRoad, CtrlJOpensTheBitmapWindowWhereThePencilInksAPixelThatTheBDFKeeps) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  Window frame = 0;
  int x = 0, y = 0, length = 0;
  ASSERT_NO_FATAL_FAILURE(OpenBitmapWindowOfA(program, &frame, &x, &y, &length));

  const std::string before = home_.root() + "/before.bdf", after = home_.root() + "/after.bdf";
  ASSERT_TRUE(ExportBDF(program, frame, before));

  int px = 0, py = 0;
  ASSERT_TRUE(ClearPixelBesideTheInk(x, y, length, &px, &py)) << "no glyph pixels in the bitmap window";
  screen_.Click(px, py);
  e2e::Settle(800);
  Keep("pencil");
  ASSERT_TRUE(screen_.Grab());
  EXPECT_TRUE(Black(screen_.Pixel(px, py))) << "the Pencil inks the pixel under the pointer";
  screen_.KeyChord({"Control_L", "z"});
  e2e::Settle(800);
  Keep("undone");
  ASSERT_TRUE(screen_.Grab());
  EXPECT_FALSE(Black(screen_.Pixel(px, py))) << "Ctrl+Z takes the pixel back";
  screen_.Click(px, py);
  e2e::Settle(800);
  ASSERT_TRUE(screen_.Grab());
  EXPECT_TRUE(Black(screen_.Pixel(px, py))) << "a second click inks it again";
  Keep("drawn-again");

  ASSERT_TRUE(ExportBDF(program, frame, after));
  bool opened_before = false, opened_after = false;
  const auto ink_before = FreeTypeInk(before, 'A', &opened_before);
  const auto ink_after = FreeTypeInk(after, 'A', &opened_after);
  ASSERT_TRUE(opened_before && opened_after) << "FreeType's BDF driver refused a file";
  EXPECT_FALSE(ink_before.empty());
  std::set<std::pair<int, int>> added, removed;
  for (const auto& p : ink_after) if (!ink_before.count(p)) added.insert(p);
  for (const auto& p : ink_before) if (!ink_after.count(p)) removed.insert(p);
  EXPECT_EQ(added.size(), 1u) << "the exported A has the pencilled pixel more";
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(program.Running()) << program.Output();

  Quit(program, frame);
}

TEST_F(BitmapWindowRoad, LineAndMarqueeDragsEditThePixelsAndRecalculateAndTheStepsShowTheStrikes) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  Window frame = 0;
  int x = 0, y = 0, length = 0;
  ASSERT_NO_FATAL_FAILURE(OpenBitmapWindowOfA(program, &frame, &x, &y, &length));
  PixelGrid g;
  ASSERT_TRUE(FindGrid(x, y, length, &g)) << "no glyph pixels in the bitmap window";
  std::printf("glyph pixel (0, 0) at %d,%d, %d screen pixels apart\n", g.x, g.y, g.scale);
  const std::vector<bool> drawn = Picture(g);  // the strike update's "A"
  ASSERT_TRUE(At(drawn, 0, 0));
  for (int i = -5; i <= -1; ++i) ASSERT_FALSE(At(drawn, i, 0)) << "the top row of A starts at its first ink";

  // The keyboard comes locked, so "1" takes the Line; it is dragged over four clear pixels left
  // of the ink.
  screen_.Focus(frame);
  Keys({"1"}, 300);
  e2e::Drag(screen_, g.X(-1), g.Y(0), g.X(-4), g.Y(0));
  e2e::Settle(800);
  Keep("line");
  const std::vector<bool> lined = Picture(g);
  for (int i = -4; i <= -1; ++i) EXPECT_TRUE(At(lined, i, 0)) << "the Line inks pixel " << i << " of its run";
  EXPECT_FALSE(At(lined, -5, 0)) << "the Line stops at its end";
  int changed = 0;
  for (size_t k = 0; k < drawn.size(); ++k) changed += drawn[k] != lined[k];
  EXPECT_EQ(changed, 4) << "the Line inks its run and nothing else";
  Keys({"Control_L", "z"});
  EXPECT_EQ(Picture(g), drawn) << "Ctrl+Z takes the line back";

  // "5" takes the Marquee: the block of pixels -2..3 across and -2..2 down selected, then
  // dragged six pixels left. The Marquee works on pixel corners, so each press and release
  // lies just inside a corner.
  Keys({"5"}, 300);
  const int in = g.scale / 2 - 2;
  e2e::Drag(screen_, g.X(-2) - in, g.Y(-2) - in, g.X(3) + in, g.Y(2) + in);
  e2e::Settle(600);
  e2e::Drag(screen_, g.X(0) - in, g.Y(0) - in, g.X(-6) - in, g.Y(0) - in);
  e2e::Settle(800);
  Keep("marquee");
  const std::vector<bool> moved = Picture(g);
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 3; ++i) {
      EXPECT_EQ(At(moved, i - 6, j), At(drawn, i, j)) << "pixel " << i << "," << j << " moves with the block";
      EXPECT_FALSE(At(moved, i, j)) << "pixel " << i << "," << j << " is left clear";
    }
  }
  EXPECT_NE(moved, drawn);
  Keys({"Control_L", "z"});
  EXPECT_EQ(Picture(g), drawn) << "Ctrl+Z puts the block back";

  // A line drawn again, then Recalculate from Outline renders the glyph as the strike update did.
  Keys({"1"}, 300);
  e2e::Drag(screen_, g.X(-1), g.Y(0), g.X(-4), g.Y(0));
  e2e::Settle(800);
  ASSERT_NE(Picture(g), drawn);
  screen_.Click(x + kRecalculateButtonCentre, y + kCaptionHeight + kBandHeight / 2);
  e2e::Settle(1500);
  Keep("recalculated");
  EXPECT_EQ(Picture(g), drawn) << "Recalculate from Outline matches the strike update";

  // Ctrl+Down shows the 16-pixel strike, Ctrl+Up the 12-pixel one again; Ctrl+] and Ctrl+[ step
  // to "B" and back.
  Keys({"Control_L", "Down"}, 1500);
  Keep("next-size");
  EXPECT_NE(Picture(g), drawn) << "the next point size shows another strike";
  Keys({"Control_L", "Up"}, 1500);
  EXPECT_EQ(Picture(g), drawn) << "the previous point size shows the first strike again";
  Keys({"Control_L", "bracketright"}, 1500);
  Keep("next-glyph");
  EXPECT_NE(Picture(g), drawn) << "the next glyph shows another picture";
  Keys({"Control_L", "bracketleft"}, 1500);
  EXPECT_EQ(Picture(g), drawn) << "the previous glyph shows A again";
  EXPECT_TRUE(program.Running()) << program.Output();
  Quit(program, frame);
}

}  // namespace
