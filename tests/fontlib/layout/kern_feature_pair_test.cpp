// The order of the kern feature writer's pairs: by the size of the value, then the right and
// the left glyph, then the sign.
#include "fontlib/layout/kern_feature_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace fontlib::layout {
namespace {

TEST(KernFeaturePair, OrdersBySizeThenGlyphsThenSign) {
  const struct {
    KERN_FEATURE_PAIR a, b;
    bool less;
  } cases[] = {
      {{1, 1, -5}, {1, 1, 3}, false},    // −5 is larger than 3
      {{1, 1, 3}, {1, 1, -5}, true},
      {{4, 2, 7}, {1, 9, 7}, true},      // equal values: right glyph 2 first
      {{3, 9, 7}, {1, 9, 7}, false},     // then the left glyph
      {{1, 1, -5}, {1, 1, 5}, true},     // equal sizes, same glyphs: the negative first
      {{1, 1, 5}, {1, 1, 5}, false},
      {{0x80000000u, 1, 2}, {1, 1, 2}, false},  // glyph indices compare unsigned
  };
  for (const auto& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.value << " " << c.b.value;

  // Pairs of opposite signs mixed in sort into one order.
  std::vector<KERN_FEATURE_PAIR> pairs{{5, 9, 5}, {2, 2, -5}, {1, 9, -5}, {7, 1, 1}, {2, 2, 5}};
  std::sort(pairs.begin(), pairs.end());
  std::vector<int32_t> values;
  for (const auto& p : pairs) values.push_back(p.value);
  EXPECT_EQ(values, (std::vector<int32_t>{1, -5, 5, -5, 5}));
}

}  // namespace
}  // namespace fontlib::layout
