// The date-time picker: the date set and read back, dates that do not exist refused, and Up and
// Down stepping a day across month, leap-day and year ends with DTN_DATETIMECHANGE each time.
#include <string>
#include <vector>

#include "control_fixture.h"
#include "control_test_support.h"
#include "winapi/controls/date_time_picker.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

// Writes a date as year-month-day/weekday without padding, Sunday being 0: 29 February 2024, a
// Thursday, gives "2024-2-29/4".
std::string Ymd(const SYSTEMTIME& t) {
  return std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) + "/" +
         std::to_string(t.wDayOfWeek);
}

class DateTimePickerTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Registers the picker's window class, so it has to come before MakeControl.
    const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    // Collects the dates the parent is told of in `told`. The code, the identifier 40 and
    // GDT_VALID are all checked, so other notifications are left out.
    rec().anyWindow[WM_NOTIFY] = [this](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
      const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lp);
      if (change->nmhdr.code == DTN_DATETIMECHANGE && change->nmhdr.idFrom == 40 && change->dwFlags == GDT_VALID) {
        told.push_back(Ymd(change->st));
      }
      return 0;
    };
    picker = MakeControl(DATETIMEPICK_CLASSW, u"", WS_TABSTOP, 10, 10, 120, 24, dialog, 40);
    ASSERT_NE(picker, nullptr);
  }
  bool Set(WORD year, WORD month, WORD day, DWORD flags = GDT_VALID) {
    // The third field is the day of the week. It is passed as 0 whatever the date, so a right
    // weekday read back was worked out by the picker.
    const SYSTEMTIME t{year, month, 0, day, 0, 0, 0, 0};
    return SendMessageW(picker, DTM_SETSYSTEMTIME, flags, reinterpret_cast<LPARAM>(&t)) != FALSE;
  }
  std::string Shown() {
    SYSTEMTIME t{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), static_cast<LRESULT>(GDT_VALID));
    return Ymd(t);
  }
  HWND picker = nullptr;
  std::vector<std::string> told;
};

TEST_F(DateTimePickerTest, DatesAreSetReadBackAndRefusedWhenTheyDoNotExist) {
  ASSERT_TRUE(Set(2024, 2, 29));
  EXPECT_EQ(Shown(), "2024-2-29/4") << "the day of the week is filled in";
  const struct {
    WORD year, month, day;
    DWORD flags;
  } refused[] = {{2023, 2, 29, GDT_VALID}, {2024, 13, 1, GDT_VALID}, {1600, 12, 31, GDT_VALID}, {2024, 3, 1, GDT_NONE}};
  for (const auto& r : refused) EXPECT_FALSE(Set(r.year, r.month, r.day, r.flags)) << r.year << "-" << r.month;
  // The refused dates must leave the last good one in place.
  EXPECT_EQ(Shown(), "2024-2-29/4");
  EXPECT_EQ(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, 0), FALSE);
  EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), static_cast<LRESULT>(GDT_ERROR));
  EXPECT_TRUE(told.empty()) << "setting by program tells nobody";
}

TEST_F(DateTimePickerTest, UpAndDownStepADayAndTellTheParent) {
  // Keys go to the window with the focus, so the picker is clicked first.
  hl::Click(picker, 5, 5);
  hl::RunUntilIdle();
  ASSERT_EQ(GetFocus(), picker) << "a click takes the focus";
  // The steps cross a leap day, a common February and both sides of a new year. At 1601-1-1 and
  // 30827-12-31, the ends of the range, the date stays, and Left does not change the day.
  const struct {
    WORD year, month, day;
    int key;
    const char* after;  // empty: no step
  } cases[] = {
      {2024, 2, 28, VK_UP, "2024-2-29/4"},  {2023, 2, 28, VK_UP, "2023-3-1/3"},
      {2024, 12, 31, VK_UP, "2025-1-1/3"},  {2024, 3, 1, VK_DOWN, "2024-2-29/4"},
      {2024, 1, 1, VK_DOWN, "2023-12-31/0"}, {1601, 1, 1, VK_DOWN, ""},
      {30827, 12, 31, VK_UP, ""},           {2024, 5, 5, VK_LEFT, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Set(c.year, c.month, c.day));
    const std::string before = Shown();
    // Drops what earlier rows reported, so that the list holds this key's effect alone.
    told.clear();
    hl::PressKey(c.key);
    hl::RunUntilIdle();
    const std::string expected = c.after[0] != 0 ? c.after : before;
    EXPECT_EQ(Shown(), expected) << before;
    // A step is told exactly once, with the new date; a key that changes nothing is not told at
    // all.
    EXPECT_EQ(told, c.after[0] != 0 ? std::vector<std::string>{c.after} : std::vector<std::string>{}) << before;
  }
}

}  // namespace
}  // namespace winapi_test
