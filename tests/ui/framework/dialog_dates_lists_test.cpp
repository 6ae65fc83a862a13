// Dates since 1904 and their two halves, the text lists of popup entries, and splitting texts
// into names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework_test_env.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mstring.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/name_lists.h"
#include "ui/framework/dialogs/text_list.h"

namespace ui::framework {
namespace {

// SYSTEMTIME keeps the day of the week between month and day. It stays 0 here, as do the
// milliseconds, so At(2012, 5, 7) is midnight of that day.
SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d),
                    static_cast<WORD>(h),  static_cast<WORD>(mi), static_cast<WORD>(s), 0};
}

// Converts each time to seconds and back. 1 March 1904 comes after 31 days of January and 29 of
// February, hence 60 * 86400.
TEST(DialogDatesTest, ValuesCountSecondsFrom1904AndRoundTrip) {
  struct Case {
    SYSTEMTIME time;
    DateTimeValue value;
  } cases[] = {
      {At(1904, 1, 1), 0},
      {At(1904, 1, 2), 86400},
      {At(1904, 3, 1), 60 * 86400},                      // 1904 is a leap year
      {At(2040, 2, 6, 6, 28, 16), 0x100000000ull},        // the first second past 32 bits
      {At(2012, 5, 7, 13, 45, 10), 3419243110ull},
  };
  for (const Case& c : cases) {
    // Starts at 1 so that the first case, whose value is 0, fails if nothing is written.
    DateTimeValue v = 1;
    DateTimeFromSystemTime(&c.time, &v);
    EXPECT_EQ(v, c.value) << c.time.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(DateTimeToSystemTime(&v, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wHour * 3600 + back.wMinute * 60 + back.wSecond,
              c.time.wHour * 3600 + c.time.wMinute * 60 + c.time.wSecond);
  }
  const DateTimeValue before = 0xFFFFFFFFFFFFFFFFull - 10;  // far past what a file time holds
  // Holds a known year, which shows that a failed conversion leaves its output alone.
  SYSTEMTIME untouched = At(2000, 1, 1);
  EXPECT_FALSE(DateTimeToSystemTime(&before, &untouched));
  EXPECT_EQ(untouched.wYear, 2000);
}

TEST(DialogDatesTest, PairsSplitAtThirtyTwoBitsAndDaysStartAtMidnight) {
  const DateTimeValue big = 0x1234567890ull;
  DatePair pair{};
  SplitDateTime(&big, &pair);
  EXPECT_EQ(pair.high, 0x12u);
  EXPECT_EQ(pair.low, 0x34567890u);
  DateTimeValue joined = 0;
  DateTimeFromPair(&pair, &joined);
  EXPECT_EQ(joined, big);

  // 13:45:10 is 49510 seconds into the day, so cutting 3419243110 back to the start of its day
  // must give 3419193600, the value of midnight.
  const SYSTEMTIME afternoon = At(2012, 5, 7, 13, 45, 10);
  DateTimeValue v = 0;
  DateTimeFromSystemTime(&afternoon, &v);
  SplitDateTime(&v, &pair);
  DatePairDayStart(&pair);
  const SYSTEMTIME midnight = At(2012, 5, 7);
  DateTimeValue expected = 0;
  DateTimeFromSystemTime(&midnight, &expected);
  DateTimeFromPair(&pair, &joined);
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(DatePairYear(pair), 2012);
  // The text depends on the current time, so the test looks just for the word between date and
  // time.
  const std::string now = FormatDateAndTime();
  EXPECT_NE(now.find(" at "), std::string::npos) << now;
}

// A null position appends, and a node as position puts the new one before it: b, then a before b,
// then the one-letter prefix c, then a node whose zero length leaves its text null. The values
// then run 1, 2, 3, 4.
TEST(DialogTextListTest, NodesCopyWalkAndFind) {
  TextList* list = ListNew(nullptr);
  EXPECT_EQ(ListNodeAt(list, 0), nullptr);
  ListInsert(list, ListNodeNew("b", 2), nullptr);
  ListInsert(list, ListNodeNew("a", 1), ListNodeAt(list, 0));
  ListInsert(list, ListNodeNewPrefix("cdef", 1, 3), nullptr);
  ListInsert(list, ListNodeNewPrefix("x", 0, 4), nullptr);  // no text
  ASSERT_EQ(ListCount(list), 4);
  EXPECT_STREQ(ListNodeAt(list, 0)->text, "a");
  EXPECT_STREQ(ListNodeAt(list, 2)->text, "c");
  EXPECT_EQ(ListNodeAt(list, 3)->text, nullptr);
  EXPECT_EQ(ListNodeAt(list, 4), nullptr);
  EXPECT_EQ(ListFindValue(list, 2), ListNodeAt(list, 1));

  // A list made from another gets its own nodes and its own texts, so renaming a node of the copy
  // must not show in the original, and both lists are freed.
  TextList* copy = ListNew(list);
  ASSERT_EQ(ListCount(copy), 4);
  EXPECT_NE(ListNodeAt(copy, 0), ListNodeAt(list, 0));
  EXPECT_NE(ListNodeAt(copy, 0)->text, ListNodeAt(list, 0)->text);
  EXPECT_STREQ(ListNodeAt(copy, 1)->text, "b");
  const char* renamed = "z";
  const int32_t seven = 7;
  ListNodeSet(ListNodeAt(copy, 1), &renamed, &seven);
  EXPECT_STREQ(ListNodeAt(copy, 1)->text, "z");
  EXPECT_STREQ(ListNodeAt(list, 1)->text, "b");
  // ListUnlink hands the node back and the caller frees it. The renamed node, now with value 7,
  // moves up to index 0.
  ListNodeFree(ListUnlink(ListNodeAt(copy, 0)));
  EXPECT_EQ(ListFindValue(copy, 7), ListNodeAt(copy, 0));
  ListFree(copy);
  ListFree(list);
}

class DialogNameListTest : public testing::FrameworkTest {};

// A run of separators counts as one, so three spaces still give two names. A text without a
// separator gives the null object instead of a list of one.
TEST_F(DialogNameListTest, SplitsAtRunsOfSeparatorsAndNeedsOne) {
  struct Case {
    const char* text;
    int names;  // -1: no list
  } cases[] = {{"a b", 2}, {"a", -1}, {"a   b", 2}, {"bold italic narrow", 3}};
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.text);
    const ObjRef names = SplitIntoNames(text, ' ');
    if (c.names < 0) {
      EXPECT_EQ(names, kNullObject) << c.text;
      continue;
    }
    ASSERT_NE(names, kNullObject) << c.text;
    EXPECT_EQ(ElementCount(names), c.names) << c.text;
    char first[kNameBufferSize];
    GetNameString(OidArrayGet(names, 0), first);
    // The one list that does not begin with the name "a" begins with "bold".
    EXPECT_STREQ(first, c.text[0] == 'a' ? "a" : "bold");
    Release(names);
  }
}

}  // namespace
}  // namespace ui::framework
