/*
 * Checks the text clean-up, replacement, segment crossing and point label helpers against exact
 * expected results. Strings are edited in place or overwritten, and several tests carry one string
 * from check to check, so text left over from an earlier call would fail the next comparison. The
 * label tests format inside an EmUnitScope, which sets the scale between stored and shown
 * coordinates. The last test runs similar inputs through a second set of function names.
 */
#include "geometry/edit/text_helpers.h"

#include <gtest/gtest.h>

#include "geometry/edit/point_label.h"
#include "geometry/geometry_aliases.h"
#include "runtime/numeric/em_units.h"

namespace {

TEST(TrimTrailingZeros, NumberTexts) {
  // Zeros go only after a decimal point, and a point left bare goes with them: "10.0" becomes
  // "10", while "100" keeps its zeros.
  const std::pair<const char*, const char*> cases[] = {
      {"10.0", "10"}, {"0.0500", "0.05"}, {"1.500", "1.5"}, {"2.000", "2"}, {"100", "100"}};
  for (const auto& [in, want] : cases) {
    std::string t = in;
    TrimTrailingZeros(t);
    EXPECT_EQ(t, want) << in;
  }
}

TEST(IsLineEnd, LineEndsAndOtherCharacters) {
  const char* text = "a\r\nb\rc\nd";
  const char* cursor = nullptr;
  EXPECT_FALSE(IsLineEnd(text, &cursor));
  // CR LF counts as one line end, so the cursor moves from offset 1 to 3; a lone CR or LF moves it
  // by one.
  ASSERT_TRUE(IsLineEnd(text + 1, &cursor));
  EXPECT_EQ(cursor, text + 3);
  ASSERT_TRUE(IsLineEnd(text + 4, &cursor));
  EXPECT_EQ(cursor, text + 5);
  ASSERT_TRUE(IsLineEnd(text + 6, &cursor));
  EXPECT_EQ(cursor, text + 7);
  ASSERT_TRUE(IsLineEnd(text + 8, &cursor));  // the terminating zero
  // The cursor stays on the terminating zero, so a caller's loop cannot step beyond the text.
  EXPECT_EQ(cursor, text + 8);
  EXPECT_FALSE(IsLineEnd(nullptr, &cursor));
  EXPECT_FALSE(IsLineEnd(text, nullptr));
}

TEST(ReplaceAll, LeftToRightWithoutOverlap) {
  std::string out;
  EXPECT_TRUE(ReplaceAll("aaa", "aa", "b", out));
  EXPECT_EQ(out, "ba");
  // An empty pattern matches nothing, yet the output still receives a copy of the input, replacing
  // the earlier "ba".
  EXPECT_FALSE(ReplaceAll("abc", "", "x", out));
  EXPECT_EQ(out, "abc");
  EXPECT_FALSE(ReplaceAll("abc", "z", "x", out));
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(ReplaceAll("a.b.c", ".", "::", out));
  EXPECT_EQ(out, "a::b::c");
}

TEST(TextTrimAndCase, SpacesOnlyAndCLocaleUpper) {
  std::string t = "  a b \t  ";
  TrimTrailingSpaces(t);
  // Only the space character is trimmed: the tab stops the scan and shields the space before it.
  EXPECT_EQ(t, "  a b \t");
  TrimLeadingSpaces(t);
  EXPECT_EQ(t, "a b \t");
  std::string spaces = "   ";
  TrimTrailingSpaces(spaces);
  EXPECT_EQ(spaces, "");
  std::string mixed = "abc-\xe9z";
  // The byte 0xE9 is outside ASCII and passes through unchanged.
  EXPECT_EQ(TextToUpper(mixed), "ABC-\xe9Z");
}

TEST(FilterTextChars, ClassesAndSets) {
  struct Case {
    int classes;
    const char* also;
    const char* keep;
    const char* want;
  };
  // A character is removed if its class or the `also` set names it, unless `keep` lists it: "-"
  // survives the punctuation class in the third case.
  const Case cases[] = {
      {kTextClassSpace, nullptr, nullptr, "AB-C"},
      {kTextClassSpace | kTextClassPunctuation, nullptr, nullptr, "ABC"},
      {kTextClassSpace | kTextClassPunctuation, nullptr, "-", "AB-C"},
      {0, "B", nullptr, "A -C"},
  };
  for (const Case& c : cases) {
    std::string t = "A B-C";
    FilterTextChars(t, c.classes, c.also, c.keep);
    EXPECT_EQ(t, c.want);
  }
  std::string digits = "a1\x01 \x80z9";
  FilterTextChars(digits, kTextClassDigit | kTextClassPunctuation, nullptr, nullptr);
  // The byte 0x80 goes along with the digits, while the control character and the space stay until
  // the next call.
  EXPECT_EQ(digits, "a\x01 z");
  StripControlsAndSpaces(digits);
  EXPECT_EQ(digits, "az");
}

FixedPoint F(double x, double y) {
  return {DoubleToFixed(x), DoubleToFixed(y)};
}

TEST(SegmentsIntersect, Cases) {
  FixedPoint at{};
  ASSERT_TRUE(SegmentsIntersect(F(0, 0), F(2, 2), F(0, 2), F(2, 0), &at));
  EXPECT_EQ(at, F(1, 1));
  // Touching at an end point (horizontal meets vertical).
  ASSERT_TRUE(SegmentsIntersect(F(0, 0), F(10, 0), F(10, 0), F(10, 10), &at));
  EXPECT_EQ(at, F(10, 0));
  // Parallel and overlapping: no crossing.
  EXPECT_FALSE(SegmentsIntersect(F(0, 0), F(10, 0), F(5, 0), F(15, 0), nullptr));
  EXPECT_FALSE(SegmentsIntersect(F(0, 0), F(10, 10), F(5, 5), F(15, 15), nullptr));
  // An axis-parallel segment and a slanted one.
  ASSERT_TRUE(SegmentsIntersect(F(0, 1), F(10, 1), F(2, 0), F(4, 2), &at));
  // The slanted segment is x = 2 + t, y = t, so it meets y = 1 at x = 3.
  EXPECT_EQ(at, F(3, 1));
  ASSERT_TRUE(SegmentsIntersect(F(2, 0), F(4, 2), F(3, -5), F(3, 5), &at));
  EXPECT_EQ(at, F(3, 1));
  // Lines that cross outside the segments.
  EXPECT_FALSE(SegmentsIntersect(F(0, 0), F(1, 1), F(0, 3), F(3, 0), nullptr));
  // Ranges that do not overlap.
  EXPECT_FALSE(SegmentsIntersect(F(0, 0), F(1, 1), F(5, 5), F(6, 7), nullptr));
}

TEST(PointLabelText, FlagCombinationsAndKinds) {
  EmUnitScope same_units(DoubleToFixed(1000), DoubleToFixed(1000));
  const Fixed x = DoubleToFixed(12.25);
  const Fixed y = DoubleToFixed(-3.5);
  std::string t = "old";
  PointLabelText(x, y, kPointLabelOnCurve, 0, true, true, t);
  // The zero-based index 0 is shown as 1, and 12.25 is shown as 12.2 with one decimal.
  EXPECT_EQ(t, "1: (12.2,-3.5)");
  PointLabelText(x, y, kPointLabelFirstControl, 4, true, true, t);
  EXPECT_EQ(t, "a: (12.2,-3.5)");
  PointLabelText(x, y, kPointLabelSecondControl, 4, true, false, t);
  EXPECT_EQ(t, "b");
  PointLabelText(x, y, kPointLabelOnCurve, 41, true, false, t);
  EXPECT_EQ(t, "42");
  PointLabelText(x, y, 7, 0, false, true, t);
  EXPECT_EQ(t, "(12.2,-3.5)");
  t = "kept";
  PointLabelText(x, y, 7, 0, true, true, t);
  // An unknown kind has no label, so asking for one leaves the string untouched; with the label
  // off, the same kind still gave its coordinates above.
  EXPECT_EQ(t, "kept");
  PointLabelText(x, y, kPointLabelOnCurve, 0, false, false, t);
  // With both parts switched off the string is cleared, not kept.
  EXPECT_EQ(t, "");
}

TEST(PointLabelText, CoordinatesGoThroughTheEmUnitScales) {
  std::string t;
  {
    EmUnitScope scope(DoubleToFixed(1000), DoubleToFixed(2000));  // shown = 2 x stored
    PointLabelText(DoubleToFixed(1.5), DoubleToFixed(2), kPointLabelOnCurve, 2, false, true, t);
    EXPECT_EQ(t, "(3.0,4.0)");
  }
  {
    EmUnitScope scope(DoubleToFixed(1000), DoubleToFixed(1000));
    PointLabelText(DoubleToFixed(1.5), DoubleToFixed(2), kPointLabelOnCurve, 2, false, true, t);
    EXPECT_EQ(t, "(1.5,2.0)");
  }
}

TEST(CallerNames, ForwardToTheServices) {
  std::string t = "  x  ";
  TrimTrailingBlanks(t);
  TrimLeadingBlanks(t);
  EXPECT_EQ(t, "x");
  const char* cursor = nullptr;
  EXPECT_TRUE(AtLineEnd("\r\n", &cursor));
  FixedPoint at{};
  EXPECT_TRUE(LineSegmentsCross(F(0, 0), F(2, 2), F(0, 2), F(2, 0), &at));
  FormatPointLabel(0, 0, kPointLabelFirstControl, 0, true, false, t);
  EXPECT_EQ(t, "a");
}

}  // namespace
