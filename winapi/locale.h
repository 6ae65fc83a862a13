// Locales: the supported locales by identifier (a table of this layer, locale_table.def), the
// language name of each, and dates and times in the user's formats (the C library's locale of
// the environment underneath).
#pragma once

#include "winapi/controls/date_time_picker.h"
#include "winapi/win_types.h"

using LCID = DWORD;
using LCTYPE = DWORD;
using LOCALE_ENUMPROCA = BOOL (*)(LPSTR locale);

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr DWORD LCID_INSTALLED = 1, LCID_SUPPORTED = 2;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr DWORD DATE_SHORTDATE = 0x0001, DATE_LONGDATE = 0x0002;
constexpr DWORD TIME_NOSECONDS = 0x0002;

// Calls `proc` with each supported locale as eight hexadecimal digits ("00000409"), until it
// answers FALSE.
BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA proc, DWORD flags);
// LOCALE_SLANGUAGE: the locale's language name; the count of units written with the
// terminating zero (with `count` 0: the count needed), 0 for an unknown locale or type or a
// buffer too small.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int count);
// The date or time (null: now, local time) in the user's format; `format` must be null. The
// count of bytes written with the terminating zero (with `count` 0: the count needed), 0 on
// failure.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR text, int count);
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR text, int count);
