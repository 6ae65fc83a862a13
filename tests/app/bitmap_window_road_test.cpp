// The bitmap window as a user meets it on a real X display (Xvfb, SDL back end, XTest input):
// DejaVu Sans opened, Ctrl+J on the selected "A" offers to make bitmaps, the sizes "12,16"
// typed into Bitmap Information, and the bitmap window of "A" comes up. A Pencil click inks
// the pixel under the pointer, Ctrl+Z takes it back, a second click inks it again; File ▸
// Export ▸ BDF writes the strike before and after, and FreeType's BDF driver reads the glyph
// of the second file with exactly that one pixel more. Pictures of the screen are kept in the
// temporary folder.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/road_test.h"

namespace {

constexpr int kCodeOfA = 65;  // the grid opens at its top with "A" selected
constexpr int kCaptionHeight = 20, kBandHeight = 54;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
    for (int waited = 0; waited < 20000 && !std::filesystem::exists(path); waited += 200) Pause(200);
    EXPECT_TRUE(chosen && std::filesystem::exists(path)) << path << "\n" << program.Output();
    Pause(500);
    return std::filesystem::exists(path);
  }
};

TEST_F(BitmapWindowRoad, CtrlJOpensTheBitmapWindowWhereThePencilInksAPixelThatTheBDFKeeps) {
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

  // The font has no bitmaps: Ctrl+J offers to make them, and Bitmap Information takes the sizes.
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "j"});
  Pause(1500);
  screen_.KeyChord({"Return"});
  const Window sizes = screen_.WaitForWindow("Bitmap Information", 10000);
  ASSERT_NE(sizes, 0u) << "no Bitmap Information dialog\n" << program.Output();
  screen_.Focus(sizes);
  Pause(300);
  screen_.TypeText("12,16");
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(screen_.WaitUntilGone("Bitmap Information", 10000));

  int x = font_x, y = font_y, length = font_length;
  const auto same = [&] { return x == font_x && y == font_y && length == font_length; };
  for (int waited = 0; waited < 60000 && same(); waited += 250) {
    Pause(250);
    if (!e2e::FindActiveDocumentCaption(screen_, frame, &x, &y, &length)) x = font_x, y = font_y, length = font_length;
  }
  Pause(1000);
  Keep("opened");
  ASSERT_FALSE(same()) << "no bitmap window came up\n" << program.Output();

  const std::string before = home_.root() + "/before.bdf", after = home_.root() + "/after.bdf";
  ASSERT_TRUE(ExportBDF(program, frame, before));

  int px = 0, py = 0;
  ASSERT_TRUE(ClearPixelBesideTheInk(x, y, length, &px, &py)) << "no glyph pixels in the bitmap window";
  screen_.Click(px, py);
  Pause(800);
  Keep("pencil");
  ASSERT_TRUE(screen_.Grab());
  EXPECT_TRUE(Black(screen_.Pixel(px, py))) << "the Pencil inks the pixel under the pointer";
  screen_.KeyChord({"Control_L", "z"});
  Pause(800);
  Keep("undone");
  ASSERT_TRUE(screen_.Grab());
  EXPECT_FALSE(Black(screen_.Pixel(px, py))) << "Ctrl+Z takes the pixel back";
  screen_.Click(px, py);
  Pause(800);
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

  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  Pause(300);
  screen_.KeyChord({"x"});
  Pause(1500);
  // The changed font asks whether to save it: no.
  if (program.Running()) {
    screen_.KeyChord({"Tab"});
    screen_.KeyChord({"Return"});
  }
  if (program.WaitExit(10000) != 0) program.Kill();
}

}  // namespace
