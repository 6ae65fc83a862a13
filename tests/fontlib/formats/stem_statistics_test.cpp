// The stem collector: which widths it counts and which standard widths it picks.
#include <gtest/gtest.h>

#include <vector>

#include "fontlib/formats/stem_statistics.h"

namespace fontlib::test::stems {
namespace {

struct Picked {
  std::vector<int32_t> horizontal, vertical;
};

// widths: (width, times) sent as horizontal stems, and as vertical ones.
Picked PickFrom(const std::vector<std::pair<int32_t, int>>& horizontal, const std::vector<std::pair<int32_t, int>>& vertical,
                int32_t limit = 6) {
  zt2qlm_transfer_stems collector(limit, limit);
  for (auto [width, times] : horizontal) {
    for (int i = 0; i < times; ++i) collector.AddHorizontalStem(0, width);
  }
  for (auto [width, times] : vertical) {
    for (int i = 0; i < times; ++i) collector.AddVerticalStem(0, width);
  }
  int32_t h[16] = {}, v[16] = {}, hn = -1, vn = -1;
  const int32_t total = collector.PickStandardStems(h, &hn, v, &vn);
  EXPECT_EQ(total, hn + vn);
  return {std::vector<int32_t>(h, h + hn), std::vector<int32_t>(v, v + vn)};
}

TEST(StemStatistics, PicksTheMostFrequentWidthsApart) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int>> horizontal, vertical;
    std::vector<int32_t> pickedH, pickedV;
  };
  const Case cases[] = {
      {"16 stems pick nothing", {{80, 16}}, {}, {}, {}},
      {"the 17th makes picking possible", {{80, 12}, {90, 1}, {100, 1}, {110, 1}, {120, 2}}, {}, {80}, {}},
      {"five widths: one pick", {{80, 30}, {82, 20}, {120, 10}, {200, 5}, {300, 1}}, {}, {80}, {}},
      {"ten widths: 82 is within 80 / 15 of 80",
       {{80, 30}, {82, 20}, {120, 10}, {200, 5}, {300, 1}, {310, 1}, {320, 1}, {330, 1}, {340, 1}, {350, 1}}, {}, {80}, {}},
      {"ghost widths are not counted horizontally", {{-20, 20}, {-21, 20}, {0, 20}}, {{-20, 17}, {30, 1}, {40, 1}, {50, 1}, {60, 1}},
       {}, {20}},
      {"thin widths stand apart by one unit",
       {{10, 20}, {12, 10}, {11, 9}, {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}},
       {}, {10, 12}, {}},
      {"after the first, ascending",
       {{90, 40}, {120, 30}, {70, 20}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1},
        {12, 1}},
       {}, {90, 70, 120}, {}},
  };
  for (const Case& c : cases) {
    const Picked p = PickFrom(c.horizontal, c.vertical);
    EXPECT_EQ(p.horizontal, c.pickedH) << c.what;
    EXPECT_EQ(p.vertical, c.pickedV) << c.what;
  }
}

TEST(StemStatistics, WidthsBeyondTheTableCountOnlyInTheTotal) {
  zt2qlm_transfer_stems collector(2, 2);
  for (int32_t w = 1; w <= 1200; ++w) collector.AddVerticalStem(0, w);
  for (int i = 0; i < 50; ++i) collector.AddVerticalStem(0, 1100);  // beyond the table: never an entry
  for (int i = 0; i < 30; ++i) collector.AddVerticalStem(0, 500);
  int32_t h[2], v[2], hn, vn;
  collector.PickStandardStems(h, &hn, v, &vn);
  ASSERT_EQ(vn, 2);
  EXPECT_EQ(v[0], 500);
  EXPECT_NE(v[1], 1100);
}

}  // namespace
}  // namespace fontlib::test::stems
