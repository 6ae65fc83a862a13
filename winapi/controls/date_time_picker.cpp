// Calendar arithmetic for the time conversions, and the date-time picker control. Days are
// counted from 1601-01-01 with the civil-from-days rules of the proleptic Gregorian calendar.
#include "winapi/controls/date_time_picker.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "winapi/controls/control_support.h"
#include "winapi/controls/header.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {
void RegisterHeaderClass();
}

namespace {

using namespace winapi::detail;

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 0000-03-01 (the start of the civil-from-days era count) to 1601-01-01.
constexpr std::int64_t kDaysTo1601 = 584'694;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, since it indexes the table; SystemTimeToFileTime checks the month before it
// asks for the length.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 0000-03-01 of a civil date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years run from March, so January and February belong to the year before and a leap day falls
  // at a year's end: 2024-02-29 is counted in year 2023, and 2024-03-01 opens year 2024.
  y -= m <= 2;
  const std::int64_t era = y / 400;
  const std::int64_t yoe = y - era * 400;
  // The day within the March year; 153 days per five months gives the month starts. March 1 gives
  // 0 and January 1 gives 1532 / 5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. 1601-01-01 is era 4, day 306, so 4 * 146097 + 306 = 584694,
  // which is kDaysTo1601.
  return era * 146097 + doe;
}

// The inverse of DaysFromCivil, for z of 0 or more, since the divisions truncate toward zero. Day
// 739251 is day 8766 of era 5, hence day 0 of the era's year 24: 2024-03-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365, so the last day of a leap year stays in its
  // year: day 8765 gives (8765 - 6) / 365 = 23, not 24.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

struct Picker {
  SYSTEMTIME time{};
};

Picker* DataOf(HWND hwnd) { return reinterpret_cast<Picker*>(GetWindowLongPtrW(hwnd, 0)); }

// Goes through FILETIME so that month and year ends need no code of their own: 2024-02-28 plus a
// day is 2024-02-29, at the same time of day. The key handler passes 1 or -1.
void StepDays(HWND hwnd, Picker& p, int days) {
  FILETIME ft;
  if (!SystemTimeToFileTime(&p.time, &ft)) return;
  std::uint64_t ticks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const std::uint64_t step = std::uint64_t(kSecondsPerDay) * kTicksPerSecond;
  // The ticks are unsigned, so a step back from 1601-01-01 would wrap to a huge value; the date
  // stays as it is.
  if (days < 0 && ticks < step) return;
  ticks = days < 0 ? ticks - step : ticks + step;
  const FILETIME next{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME st;
  // FileTimeToSystemTime accepts times that reach into the year 30828, which SystemTimeToFileTime
  // would refuse on the next step, so the year is tested before the date is stored.
  if (!FileTimeToSystemTime(&next, &st) || st.wYear > 30827) return;
  p.time = st;
  InvalidateRect(hwnd, nullptr, TRUE);
  NMDATETIMECHANGE change{};
  change.dwFlags = GDT_VALID;
  change.st = p.time;
  // Sent last: the parent may destroy the picker while handling it, and p is freed then.
  NotifyParentWith(hwnd, DTN_DATETIMECHANGE, &change.nmhdr);
}

void Paint(HWND hwnd, const Picker& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", p.time.wYear, p.time.wMonth, p.time.wDay);
  const std::u16string wide(text, text + std::char_traits<char>::length(text));
  InflateRect(&r, -3, 0);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SelectObject(dc, ControlFont(hwnd));
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Picker* p = DataOf(hwnd);
  // Without state there is nothing to work on; this covers messages before WM_NCCREATE and after
  // WM_NCDESTROY.
  if (p == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      p = new Picker;
      GetLocalTime(&p->time);
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(p));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      // The slot is cleared before the delete, so a later message finds null rather than freed
      // memory.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete p;
      return 0;
    // Paint fills the whole client area, so erasing first would add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *p); return 0;
    case WM_SETFONT: SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_UP) StepDays(hwnd, *p, 1);
      if (wParam == VK_DOWN) StepDays(hwnd, *p, -1);
      return 0;
    case DTM_GETSYSTEMTIME:
      if (lParam == 0) return GDT_ERROR;
      *reinterpret_cast<SYSTEMTIME*>(lParam) = p->time;
      return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
      const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      FILETIME check;
      // The conversion serves as the range check, so a bad date leaves the picker unchanged. No
      // DTN_DATETIMECHANGE goes out for a date set by message.
      if (wParam != GDT_VALID || st == nullptr || !SystemTimeToFileTime(st, &check)) return FALSE;
      FileTimeToSystemTime(&check, &p->time);  // fills in the day of the week
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* out) {
  if (time == nullptr || out == nullptr) return FALSE;
  const SYSTEMTIME& t = *time;
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    return FALSE;
  }
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) - kDaysTo1601;
  const std::uint64_t seconds = std::uint64_t(days) * kSecondsPerDay + t.wHour * 3600u + t.wMinute * 60u + t.wSecond;
  const std::uint64_t ticks = seconds * kTicksPerSecond + std::uint64_t(t.wMilliseconds) * 10'000;
  // 1601-01-02 is 864000000000 ticks, stored as high 201 and low 711573504.
  out->dwLowDateTime = static_cast<DWORD>(ticks);
  out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out) {
  if (time == nullptr || out == nullptr) return FALSE;
  const std::uint64_t ticks = (std::uint64_t(time->dwHighDateTime) << 32) | time->dwLowDateTime;
  if (ticks >> 63) return FALSE;
  const std::uint64_t seconds = ticks / kTicksPerSecond;
  const std::int64_t days = static_cast<std::int64_t>(seconds / kSecondsPerDay);
  const std::uint64_t inDay = seconds % kSecondsPerDay;
  int y = 0, m = 0, d = 0;
  CivilFromDays(days + kDaysTo1601, y, m, d);
  out->wYear = static_cast<WORD>(y);
  out->wMonth = static_cast<WORD>(m);
  out->wDay = static_cast<WORD>(d);
  out->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->wHour = static_cast<WORD>(inDay / 3600);
  out->wMinute = static_cast<WORD>(inDay / 60 % 60);
  out->wSecond = static_cast<WORD>(inDay % 60);
  out->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10'000);
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME out) {
  if (out == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  out->wYear = static_cast<WORD>(local.tm_year + 1900);
  out->wMonth = static_cast<WORD>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  out->wDay = static_cast<WORD>(local.tm_mday);
  out->wHour = static_cast<WORD>(local.tm_hour);
  out->wMinute = static_cast<WORD>(local.tm_min);
  // tm_sec can be 60 in a leap second, which SystemTimeToFileTime would refuse.
  out->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
}

// Bits other than the two tested are ignored and the answer is still TRUE; FALSE means a null
// pointer or a wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  // A class registered before stays as it is (a second registration is refused).
  if (init->dwICC & ICC_DATE_CLASSES) RegisterControlClass(DATETIMEPICK_CLASSW, PickerProc);
  if (init->dwICC & ICC_LISTVIEW_CLASSES) RegisterHeaderClass();
  return TRUE;
}
