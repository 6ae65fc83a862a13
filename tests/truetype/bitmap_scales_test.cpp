// The embedded bitmap scaling table: records written in the table's layout and read back
// equal, and tables that claim more than they hold.
#include "truetype/bitmap_scales.h"

#include <gtest/gtest.h>

#include <vector>


namespace truetype {
namespace {

std::vector<SbitScale> TwoScales() {
  SbitScale a;
  a.hori = {9, 0xFD, 12, 1, 0, 0, 0, 1, 9, 0xFD, 0, 0};
  a.vert = {6, 0xFA, 12, 0, 1, 0, 0, 0, 6, 0xFA, 0, 0};
  a.ppemX = a.ppemY = 13;
  a.substitutePpemX = a.substitutePpemY = 12;
  SbitScale b = a;
  b.ppemX = 20, b.ppemY = 21, b.substitutePpemX = 16, b.substitutePpemY = 16;
  return {a, b};
}

TEST(BitmapScales, WrittenRecordsKeepTheLayoutAndReadBackEqual) {
  const std::vector<SbitScale> scales = TwoScales();
  const std::vector<uint8_t> table = WriteBitmapScales(scales);
  ASSERT_EQ(table.size(), 8u + 2 * 28);
  EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 8), (std::vector<uint8_t>{0, 2, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(ReadBitmapScales(table), scales);
  EXPECT_TRUE(ReadBitmapScales(WriteBitmapScales({})).empty());

  // The first record: horizontal then vertical line metrics, then the four sizes.
  const std::vector<uint8_t> first(table.begin() + 8, table.begin() + 36);
  std::vector<uint8_t> expected(scales[0].hori.begin(), scales[0].hori.end());
  expected.insert(expected.end(), scales[0].vert.begin(), scales[0].vert.end());
  expected.insert(expected.end(), {13, 13, 12, 12});
  EXPECT_EQ(first, expected);
}

// A count beyond the table's bytes gives the records that are there; a cut header none.
TEST(BitmapScales, CountsBeyondTheTableGiveOnlyTheRecordsPresent) {
  std::vector<uint8_t> table = WriteBitmapScales(TwoScales());
  struct Case {
    size_t keep;
    uint8_t count;
    size_t records;
  } cases[] = {{table.size(), 200, 2}, {table.size() - 1, 2, 1}, {8 + 28, 2, 1}, {7, 2, 0}, {table.size(), 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> cut(table.begin(), table.begin() + c.keep);
    if (cut.size() >= 8) cut[7] = c.count;
    EXPECT_EQ(ReadBitmapScales(cut).size(), c.records) << c.keep << " " << int(c.count);
  }
}

}  // namespace
}  // namespace truetype
