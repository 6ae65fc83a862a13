// The program's date-time value: an unsigned 64-bit count of seconds since 1904-01-01 00:00:00
// local time (no time-zone conversion either way), kept in documents and dialog items as two
// 32-bit halves, high half first. Also the date-picker items and the current date as text.
#pragma once

#include <cstdint>
#include <string>

#include "winapi/controls/date_time_picker.h"

namespace ui::framework {

using DateTimeValue = uint64_t;
struct DatePair {
  uint32_t high;
  uint32_t low;
};

// Seconds from 1601-01-01 (the file-time origin) to 1904-01-01.
uint64_t DateEpochOffset();

// A null input means the local time now.
void DateTimeFromSystemTime(const SYSTEMTIME* time, DateTimeValue* out);
// False (out untouched) when the value lies beyond what a file time can hold.
bool DateTimeToSystemTime(const DateTimeValue* value, SYSTEMTIME* out);
void DateTimeFromPair(const DatePair* pair, DateTimeValue* out);
void SplitDateTime(const DateTimeValue* value, DatePair* out);
void DatePairDayStart(DatePair* pair);
int DatePairYear(const DatePair& pair);
int64_t TimeNowSeconds();

inline constexpr int kFormatDate = 1, kFormatTime = 2;
// The local date in the user's short form, " at ", the time without seconds (`what` picks).
std::string FormatNow(int what);
std::string FormatDateAndTime();
std::string FormatDate();

// Date-picker items (kind 24): the window's item must be a date item.
void DateItemSet(HWND picker, const DatePair* pair);
bool DateItemGet(int16_t item, DatePair* out);
void DateItemInit(HWND picker);
// The item's WM_NOTIFY handler: a changed date is read into the record and counts as a hit.
bool DateNotify(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace ui::framework
