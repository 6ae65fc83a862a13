/*
 * Answers locale queries from a fixed table and formats dates and times through the C library.
 * Enumeration walks the table in order, and the language name is found by identifier. The date and
 * time calls only check that their locale is known; the text itself follows the environment's time
 * locale. Names and formatted text leave through the same copy routine, so both follow one rule
 * for counts and short buffers.
 */
#include "winapi/locale.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <string>
#include <string_view>

#include "bytes/text_conversion.h"
#include "winapi/user.h"

namespace {

struct LocaleRow {
  LCID id;
  const char* cName;
  const char* language;
};

// Each LOCALE_ROW entry in the .def file expands to one initializer, in file order, which is also
// the enumeration order.
constexpr LocaleRow kLocales[] = {
#define LOCALE_ROW(id, cName, language) {id, cName, language},
#include "winapi/locale_table.def"
#undef LOCALE_ROW
};

const LocaleRow* RowOf(LCID id) {
  for (const LocaleRow& row : kLocales) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// Copies the text with its terminating zero, or answers the count needed; 0 when it does not fit.
template <typename Char>
int CopyOut(std::basic_string_view<Char> text, Char* out, int count) {
  // Counts characters, not bytes, plus the terminating zero: "abc" needs 4 in either width.
  const int needed = static_cast<int>(text.size()) + 1;
  // Tested before the buffer, so a size query may pass a null pointer.
  if (count == 0) return needed;
  if (out == nullptr || count < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, text.data(), text.size() * sizeof(Char));
  // The view's length excludes any terminator, so the zero is written separately.
  out[text.size()] = 0;
  return needed;
}

// The time as the C library breaks it down: the given one, or now in local time.
bool BrokenDown(const SYSTEMTIME* given, std::tm& out) {
  out = std::tm{};
  if (given == nullptr) {
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
  }
  if (given->wMonth < 1 || given->wMonth > 12 || given->wDay < 1 || given->wDay > 31 || given->wHour > 23 ||
      given->wMinute > 59 || given->wSecond > 59) {
    return false;
  }
  // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  out.tm_year = given->wYear - 1900;
  out.tm_mon = given->wMonth - 1;
  out.tm_mday = given->wDay;
  out.tm_hour = given->wHour;
  out.tm_min = given->wMinute;
  out.tm_sec = given->wSecond;
  // The weekday is the caller's, not derived from the date; the remainder keeps it within 0 to 6
  // for the day name.
  out.tm_wday = given->wDayOfWeek % 7;
  return true;
}

// strftime in the environment's time locale (the user's formats).
int Format(const char* pattern, const SYSTEMTIME* when, LPCSTR format, LPSTR text, int count) {
  std::tm t{};
  if (format != nullptr || !BrokenDown(when, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  // newlocale fails when the environment names a locale that is not installed; "C" is the
  // fallback.
  if (user == static_cast<locale_t>(0)) user = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  char buffer[256];
  const std::size_t n = strftime_l(buffer, sizeof buffer, pattern, &t, user);
  freelocale(user);
  return CopyOut<char>(std::string_view(buffer, n), text, count);
}

bool KnownLocale(LCID locale) {
  return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || RowOf(locale) != nullptr;
}

}  // namespace

BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA proc, DWORD flags) {
  if (proc == nullptr || (flags != LCID_INSTALLED && flags != LCID_SUPPORTED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const LocaleRow& row : kLocales) {
    // Eight hexadecimal digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(row.id));
    // Stopping early still counts as success.
    if (!proc(text)) break;
  }
  return TRUE;
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int count) {
  // Both defaults resolve to this identifier, so they need its row in the table.
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) locale = 0x0409;
  const LocaleRow* row = RowOf(locale);
  if (row == nullptr || type != LOCALE_SLANGUAGE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string name = bytes::Utf8ToWide(row->language);
  return CopyOut<char16_t>(name, data, count);
}

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR text, int count) {
  if (!KnownLocale(locale)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Format((flags & DATE_LONGDATE) ? "%A, %d %B %Y" : "%x", date, format, text, count);
}

int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR text, int count) {
  if (!KnownLocale(locale)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Format((flags & TIME_NOSECONDS) ? "%H:%M" : "%X", time, format, text, count);
}
