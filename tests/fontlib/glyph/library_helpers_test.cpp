/*
 * Checks small helpers for owned strings, comparisons and sorting at their edges: null pointers,
 * empty texts, reversed ranges and values at the limits of 32 bits.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fontlib/glyph/library_helpers.h"

namespace fontlib {
namespace {

TEST(OwnedStrings, TrailingControlCharactersGoAndEmptyTextsBecomeNull) {
  char* slot = nullptr;
  EXPECT_STREQ(SetString(&slot, "abcd\r\n"), "abcd");
  EXPECT_EQ(SetString(&slot, "\n"), nullptr);
  EXPECT_EQ(slot, nullptr);
  EXPECT_STREQ(SetString(&slot, "ab  "), "ab  ");  // spaces are kept
  EXPECT_STREQ(SetString(&slot, "ab\t"), "ab");
  // The source is the string being replaced, so its text must be copied before the old block is
  // freed.
  EXPECT_STREQ(SetString(&slot, slot), "ab");  // replacing a string by itself
  EXPECT_EQ(SetString(&slot, nullptr), nullptr);
  EXPECT_EQ(DupTrimmedString(""), nullptr);
  FreeAndNull(&slot);
}

TEST(Comparisons, NullsLengthsAndCase) {
  EXPECT_EQ(BuffersEqual(nullptr, nullptr, 3, 3), 1);
  EXPECT_EQ(BuffersEqual("abc", nullptr, 3, 3), 0);
  EXPECT_EQ(BuffersEqual("abc", "abc", 3, 2), 0);
  EXPECT_EQ(BuffersEqual("abc", "abd", 3, 3), 0);
  EXPECT_EQ(StringsEqual(nullptr, nullptr), 1);
  EXPECT_EQ(StringsEqual("a", nullptr), 0);
  // With a last argument of 0, a null or empty name matches a given one; with 1, a null name does
  // not.
  EXPECT_EQ(NamesEqualNoCase("a", nullptr, 0), 1);
  EXPECT_EQ(NamesEqualNoCase("a", nullptr, 1), 0);
  EXPECT_EQ(NamesEqualNoCase("Bold", "bOLD", 1), 1);
  EXPECT_EQ(NamesEqualNoCase("Bold", "Bolder", 1), 0);
  EXPECT_EQ(NamesEqualNoCase("", "x", 0), 1);
  EXPECT_EQ(UIntMin(static_cast<uint32_t>(-1), 5), 5u);
  EXPECT_EQ(UIntMax(static_cast<uint32_t>(-1), 5), 0xFFFFFFFFu);
}

// The ends may come in either order, so 10 to 0 still holds 5 to 6.
TEST(Comparisons, RangesOverlapIncludesTouchingEnds) {
  struct Case {
    int32_t a1, a2, b1, b2;
    int expected;
  } cases[] = {{0, 10, 10, 20, 1}, {0, 9, 10, 20, 0}, {10, 0, 5, 6, 1}, {20, 10, 0, 9, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RangesOverlap(c.a1, c.a2, c.b1, c.b2), c.expected) << c.a1 << " " << c.a2;
  }
}

TEST(Comparisons, SortComparatorsDoNotOverflow) {
  int32_t values[] = {5, INT32_MIN, INT32_MAX, -1};
  // Comparing by subtraction would overflow for INT32_MIN and 5 and could give the wrong sign.
  std::qsort(values, 4, sizeof(int32_t), CompareInt32);
  EXPECT_EQ(values[0], INT32_MIN);
  EXPECT_EQ(values[3], INT32_MAX);
}

}  // namespace
}  // namespace fontlib
