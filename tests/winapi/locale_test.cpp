// Locales: the supported ones by identifier, their language names, and dates and times in
// the formats of the environment's time locale.
#include "winapi/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "winapi/user.h"

namespace {

// Shared through a global because the callback is a plain function pointer and gets no context
// argument. A test has to clear it before enumerating.
std::vector<std::string> enumerated;
BOOL Collect(LPSTR locale) {
  enumerated.emplace_back(locale);
  // After the third name the size is 3, and 3 < 3 is false, so the callback answers FALSE and no
  // fourth name should arrive.
  return enumerated.size() < 3;
}

TEST(Locales, SupportedLocalesAndTheirLanguageNames) {
  enumerated.clear();
  EXPECT_TRUE(EnumSystemLocalesA(Collect, LCID_SUPPORTED));
  ASSERT_EQ(enumerated.size(), 3u) << "the enumeration stops when the callback answers FALSE";
  // Each name is the identifier written as eight hexadecimal digits, such as 00000409.
  for (const std::string& l : enumerated) EXPECT_EQ(l.size(), 8u) << l;
  EXPECT_FALSE(EnumSystemLocalesA(nullptr, LCID_SUPPORTED));

  char16_t name[64] = {};
  // A null buffer of size 0 asks only for the length: 23 characters and the terminator make 24.
  const int needed = GetLocaleInfoW(0x0409, LOCALE_SLANGUAGE, nullptr, 0);
  EXPECT_EQ(needed, 24);
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SLANGUAGE, name, 64), needed);
  EXPECT_EQ(std::u16string(name), u"English (United States)");
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SLANGUAGE, name, 5), 0) << "too small";
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoW(0x7777, LOCALE_SLANGUAGE, name, 64), 0) << "unknown";
  EXPECT_EQ(GetLocaleInfoW(0x0409, 0x1234, name, 64), 0) << "unknown type";
}

TEST(Locales, DatesAndTimesInTheUsersFormats) {
  const char* saved = std::getenv("LC_ALL");
  // Copied at once, since setenv may invalidate the pointer getenv gave. Afterwards saved only
  // tells whether the variable was set.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  // The third field is the day of the week and the fourth the day of the month, so this is Friday,
  // 2 January 2026, 13:05:09.
  const SYSTEMTIME when{2026, 1, 5, 2, 13, 5, 9, 0};
  char text[64] = {};
  struct Case {
    bool date;
    DWORD flags;
    const char* want;
  } cases[] = {{true, DATE_SHORTDATE, "01/02/26"}, {false, TIME_NOSECONDS, "13:05"}, {false, 0, "13:05:09"}};
  for (const Case& c : cases) {
    const int n = c.date ? GetDateFormatA(LOCALE_USER_DEFAULT, c.flags, &when, nullptr, text, sizeof text)
                         : GetTimeFormatA(LOCALE_USER_DEFAULT, c.flags, &when, nullptr, text, sizeof text);
    EXPECT_EQ(std::string(text), c.want);
    // The result counts the terminator: "13:05" gives 6.
    EXPECT_EQ(n, int(std::string(c.want).size()) + 1);
  }
  EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, text, 3), 0) << "too small";
  SYSTEMTIME bad = when;
  bad.wMonth = 13;
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &bad, nullptr, text, sizeof text), 0);
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &when, "yyyy", text, sizeof text), 0) << "own formats are not offered";
  // The text depends on the current date, so only its length is checked.
  EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text, sizeof text), 1) << "now";
  // A variable that was unset is removed again, not left behind as an empty one.
  if (saved) setenv("LC_ALL", keep.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace
