// The frame and its windows as a user sees them on a real X display (Xvfb, SDL back end, XTest
// input): several documents cascaded with their titles in view beside the tool palette.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

using e2e::kStartMs;
const std::vector<std::string> kFonts = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};

class FrameLayoutRoad : public e2e::RoadTest {
 protected:
  FrameLayoutRoad() : RoadTest("quill-frame-layout-") {}
};

// The caption colours of the document windows: the active one's and the others'.
constexpr unsigned long kActiveCaption = 0x0a246a, kInactiveCaption = 0x808080;
// The face of the tool palette (and of every window's frame).
constexpr unsigned long kPaletteFace = 0xd4d0c8;
// The height of a caption, and the rows of a caption that show above the next window cascaded
// over it: enough for its title.
constexpr int kCaption = 19, kTitleRows = 14;

// A band of one colour down a column of the screen: its first row and its height.
struct Band {
  int top = 0, rows = 0;
  bool operator==(const Band&) const = default;
};

// The bands of `colour` down the screen's column `x` from row `top` to the row before `bottom`,
// in the picture last grabbed; runs of one or two rows (the edges drawn in the same grey) are
// left out.
std::vector<Band> BandsDown(const XScreen& screen, int x, int top, int bottom, unsigned long colour) {
  std::vector<Band> bands;
  Band band;
  for (int y = top; y <= bottom; ++y) {
    if (y < bottom && screen.Pixel(x, y) == colour) {
      if (band.rows++ == 0) band.top = y;
    } else {
      if (band.rows > 2) bands.push_back(band);
      band = {};
    }
  }
  return bands;
}

// Three fonts open in three font windows, each cascaded over the last far enough that the
// titles behind stay readable; an outline window brings up the tool palette, which comes to
// rest beside the window's content and leaves its title bar free to be taken.
TEST_F(FrameLayoutRoad, CascadedDocumentsKeepTheirTitlesInViewBesideThePalette) {
  e2e::ProgramProcess program(e2e::ProgramPath(), kFonts, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, kStartMs);
  ASSERT_GE(grid.columns, 4) << program.Output();
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(screen_.Geometry(frame, &left, &top, &width, &height));

  // Down a column that crosses all three title bars: the frame's caption, two inactive captions,
  // then the active one, once the last font has been read (the fonts open one after another).
  const int across = left + 400;  // right of the titles' text
  // The frame's own caption and menu bar, then the three title bars cascaded.
  const int titles = top + 2 * kCaption + 6 * kCaption;
  std::vector<Band> behind;
  for (int waited = 0; waited < kStartMs && behind.size() != 2; waited += 250) {
    e2e::Settle(250);
    ASSERT_TRUE(screen_.Grab());
    behind = BandsDown(screen_, across, top, titles, kInactiveCaption);
  }
  ASSERT_TRUE(WaitForRest(frame)) << "the cells of the last window painted\n" << program.Output();
  ASSERT_TRUE(screen_.Grab());
  behind = BandsDown(screen_, across, top, titles, kInactiveCaption);
  ASSERT_EQ(behind.size(), 2u) << "the captions of the two windows behind";
  for (const Band& band : behind) EXPECT_GE(band.rows, kTitleRows) << "a title behind is hidden";
  const std::vector<Band> front = BandsDown(screen_, across, top, titles, kActiveCaption);
  ASSERT_EQ(front.size(), 2u) << "the frame's caption and the front window's";
  EXPECT_GE(front.back().rows, kTitleRows);

  int font_x = -1, font_y = -1;
  ASSERT_TRUE(e2e::FindActiveDocumentCaption(screen_, frame, &font_x, &font_y)) << program.Output();
  screen_.DoubleClick(grid.CentreX(36), grid.CentreY(36));
  // The outline window comes in front (the active caption moves) and is drawn.
  e2e::WaitUntil(
      [&] {
        int x = -1, y = -1;
        return e2e::FindActiveDocumentCaption(screen_, frame, &x, &y) && !(x == font_x && y == font_y);
      },
      e2e::kStartMs);
  WaitForRest(frame);
  ASSERT_TRUE(screen_.Grab());
  // The documents' title bars, down a column clear of the palette (after the frame's caption),
  // show in every row down a column through the palette too: its face is in none of them.
  std::vector<Band> captions = BandsDown(screen_, across, top, titles, kInactiveCaption);
  const std::vector<Band> active = BandsDown(screen_, across, top, titles, kActiveCaption);
  ASSERT_GE(active.size(), 2u) << "no outline window in front";
  EXPECT_GE(active[1].rows, kTitleRows);
  captions.insert(captions.end(), active.begin() + 1, active.end());
  for (const Band& caption : captions) {
    int covered = 0;
    for (int y = caption.top; y < caption.top + caption.rows; ++y) {
      const unsigned long pixel = screen_.Pixel(left + 45, y);
      covered += pixel == kPaletteFace || pixel == 0xffffff;
    }
    EXPECT_EQ(covered, 0) << "rows of the title bar at row " << caption.top << " under the tool palette";
  }
}

}  // namespace
