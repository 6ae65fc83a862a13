// Tool palette layouts: the "TPal" resources and a damaged one, the size of a tool window for a
// grid, the default tool-window offset and the cell rectangles.
#include <gtest/gtest.h>

#include <utility>

#include <cstdint>
#include <vector>

#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "ui/framework/views/palette_layout.h"
#include "ui/platform/services/resource_access.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

using PaletteLayouts = FrameworkTest;

TEST_F(PaletteLayouts, ResourcesGiveTheGridsOfTheToolWindows) {
  struct Case {
    int id;
    int16_t rows, columns;
  } cases[] = {{kOutlineToolsPalette, 10, 2}, {kBitmapToolsPalette, 4, 2}, {130, 0, 0}, {131, 0, 0}};
  for (const Case& c : cases) {
    int16_t rows = -1, columns = -1;
    TPalGridSize(&rows, &columns, c.id);
    EXPECT_EQ(rows, c.rows) << c.id;
    EXPECT_EQ(columns, c.columns) << c.id;
  }
  PaletteLayout layout;
  ASSERT_TRUE(ReadPaletteLayout(platform::LockResourceData(platform::FindResourceByType("TPal", 129)), layout));
  EXPECT_EQ(layout.tools, (std::vector<int16_t>{128, 136, 129, 130, 131, 133, 134, 135}));
  EXPECT_EQ(layout.title, "");
  int16_t failure = 0;
  TryWithFrame([] { TPalGridSize(nullptr, nullptr, 4242); }, [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, platform::kResourceNotFound);
}

TEST_F(PaletteLayouts, ClaimedCellsMustBePresent) {
  std::vector<uint8_t> data(26, 0);
  data[0] = 'T';
  data[23] = 2;  // 2 columns
  data[25] = 3;  // 3 rows: 12 bytes of cells claimed
  PaletteLayout layout;
  EXPECT_FALSE(ReadPaletteLayout(data, layout));
  data.resize(26 + 12, 0);
  data[26 + 11] = 7;
  ASSERT_TRUE(ReadPaletteLayout(data, layout));
  EXPECT_EQ(layout.title, "T");
  EXPECT_EQ(layout.tools.size(), 6u);
  EXPECT_EQ(layout.tools.back(), 7);
  EXPECT_FALSE(ReadPaletteLayout(std::vector<uint8_t>(25, 0), layout)) << "no room for the grid";
  data.assign(26, 0xFF);  // 65535 × 65535 cells claimed by 26 bytes
  EXPECT_FALSE(ReadPaletteLayout(data, layout));
}

TEST_F(PaletteLayouts, WindowSizeOffsetAndCells) {
  const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
  int width = 0, height = 0;
  // With 3-pixel dialog frames and an 18-pixel small caption a 2 × 10 grid takes 59 × 293
  // pixels; the platform's own small caption is 15 pixels, which gives 59 × 290.
  ToolWindowSizeForGrid(&width, &height, 10, 2, {3, 3, 18});
  EXPECT_EQ(std::pair(width, height), std::pair(59, 293));
  ToolWindowSizeForGrid(&width, &height, 10, 2);
  EXPECT_EQ(width, 2 * 27 + 2 * fx - 1);
  EXPECT_EQ(height, 10 * 27 + GetSystemMetrics(SM_CYSMCAPTION) + 2 * fy - 1);
  const FixedPoint offset = DefaultToolWindowOffset();  // for the grid kept before any: 10 × 2
  EXPECT_EQ(offset.x, -width * 65536);
  EXPECT_EQ(offset.y, -(GetSystemMetrics(SM_CYCAPTION) + fy) * 65536);
  KeepToolWindowGrid(4, 3);
  EXPECT_EQ(DefaultToolWindowOffset().x, -(3 * 27 + 2 * fx - 1) * 65536) << "the kept grid sizes the offset";
  const Rect frame{0, 0, 54 * 65536, 108 * 65536};
  EXPECT_EQ(PaletteCellRect(frame, 0, 0), (Rect{0, 82 * 65536, 26 * 65536, 108 * 65536}));
  EXPECT_EQ(PaletteCellRect(frame, 3, 1), (Rect{27 * 65536, 1 * 65536, 53 * 65536, 27 * 65536}));
}

}  // namespace
}  // namespace ui::framework::testing
