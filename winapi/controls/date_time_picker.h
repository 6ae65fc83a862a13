// Calendar times and the date-time picker control ("SysDateTimePick32").
//
// SYSTEMTIME is a broken-down time; FILETIME counts 100-nanosecond intervals since
// 1601-01-01 00:00:00 (proleptic Gregorian calendar, no time zone). The picker shows one date
// as year-month-day; Up and Down step it by a day and tell the parent DTN_DATETIMECHANGE.
#pragma once

#include "winapi/controls/notify.h"
#include "winapi/win_constants.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// False for fields out of range (years 1601 to 30827).
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* out);
// False for a file time of 2^63 or more; the day of the week is filled in.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out);
void GetLocalTime(LPSYSTEMTIME out);

inline constexpr const char16_t* DATETIMEPICK_CLASSW = u"SysDateTimePick32";

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;  // lParam: SYSTEMTIME*; answers GDT_VALID
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;  // wParam: GDT_VALID; lParam: SYSTEMTIME*

constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr UINT DTN_FIRST = 0u - 740u;
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST + 1;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;
  SYSTEMTIME st;
};

// Registration of the common control classes that are not made on first use.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;  // the list view and the header
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
