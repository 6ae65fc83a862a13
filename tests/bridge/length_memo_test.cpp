// The sender's memo of converted lengths: a value is converted once and then answered from
// the memo, values that share a place in its table each keep their own answer, and a cleared
// memo converts afresh.
#include "bridge/length_memo.h"

#include <gtest/gtest.h>

#include <map>

namespace bridge {
namespace {

// A conversion that counts its calls per value and answers the value scaled by `factor`.
struct CountingConversion {
  int32_t factor = 2;
  std::map<Fixed, int> calls;
  int32_t operator()(Fixed v) {
    ++calls[v];
    return v * factor;
  }
};

TEST(LengthMemo, EachValueIsConvertedOnceEvenWhenValuesShareAPlace) {
  LengthMemo memo;
  CountingConversion convert;
  auto get = [&](Fixed v) { return memo.Get(v, [&](Fixed x) { return convert(x); }); };
  // 5, 4186 and 6770 fall in the same place of the table; -7 in another.
  const Fixed values[] = {5, 4186, 6770, -7};
  for (int round = 0; round < 3; ++round) {
    for (const Fixed v : values) EXPECT_EQ(get(v), v * 2) << "value " << v << ", round " << round;
  }
  // Repeated runs of one value convert it once; values that push each other out convert again.
  EXPECT_EQ(convert.calls[-7], 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(get(-7), -14);
  EXPECT_EQ(convert.calls[-7], 1);
}

TEST(LengthMemo, AClearedMemoConvertsAfresh) {
  LengthMemo memo;
  CountingConversion convert;
  auto get = [&](Fixed v) { return memo.Get(v, [&](Fixed x) { return convert(x); }); };
  EXPECT_EQ(get(0), 0);
  EXPECT_EQ(get(65536), 131072);
  memo.Clear();
  convert.factor = 3;  // the conversion changes with the units
  EXPECT_EQ(get(0), 0);
  EXPECT_EQ(get(65536), 196608);
  EXPECT_EQ(convert.calls[65536], 2);
}

}  // namespace
}  // namespace bridge
