#include "ui/framework/dialogs/dates.h"

#include <ctime>

#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/locale.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;

uint64_t Ticks(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

int16_t ItemOfWindow(HWND window) {
  return window == nullptr ? 0 : static_cast<int16_t>(GetDlgCtrlID(window));
}

bool IsDateItem(int16_t item, DialogItem* record) { return FindDialogItem(item, record) && record->kind == kItemDate; }

}  // namespace

uint64_t DateEpochOffset() {
  static uint64_t offset = 0;
  if (offset == 0) {
    const SYSTEMTIME epoch{1904, 1, 5, 1, 0, 0, 0, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&epoch, &ft);
    offset = Ticks(ft) / kTicksPerSecond;
  }
  return offset;
}

void DateTimeFromSystemTime(const SYSTEMTIME* time, DateTimeValue* out) {
  if (out == nullptr) return;
  const SYSTEMTIME t = time != nullptr ? *time : Now();
  FILETIME ft{};
  SystemTimeToFileTime(&t, &ft);
  *out = Ticks(ft) / kTicksPerSecond - DateEpochOffset();
}

bool DateTimeToSystemTime(const DateTimeValue* value, SYSTEMTIME* out) {
  if (out == nullptr) return false;
  DateTimeValue v = 0;
  if (value == nullptr) {
    DateTimeFromSystemTime(nullptr, &v);
  } else {
    v = *value;
  }
  const uint64_t seconds = v + DateEpochOffset();
  if (seconds < v || seconds > UINT64_MAX / kTicksPerSecond) return false;
  const uint64_t ticks = seconds * kTicksPerSecond;
  const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return FileTimeToSystemTime(&ft, out) != FALSE;
}

void DateTimeFromPair(const DatePair* pair, DateTimeValue* out) {
  if (out == nullptr) return;
  if (pair == nullptr) {
    DateTimeFromSystemTime(nullptr, out);
    return;
  }
  *out = (uint64_t(pair->high) << 32) | pair->low;
}

void SplitDateTime(const DateTimeValue* value, DatePair* out) {
  if (out == nullptr) return;
  DateTimeValue v = 0;
  if (value == nullptr) {
    DateTimeFromSystemTime(nullptr, &v);
  } else {
    v = *value;
  }
  out->high = static_cast<uint32_t>(v >> 32);
  out->low = static_cast<uint32_t>(v);
}

void DatePairDayStart(DatePair* pair) {
  if (pair == nullptr) return;
  DateTimeValue v = 0;
  DateTimeFromPair(pair, &v);
  SYSTEMTIME t{};
  if (!DateTimeToSystemTime(&v, &t)) return;
  const SYSTEMTIME day{t.wYear, t.wMonth, 0, t.wDay, 0, 0, 0, 0};
  DateTimeFromSystemTime(&day, &v);
  SplitDateTime(&v, pair);
}

int DatePairYear(const DatePair& pair) {
  DateTimeValue v = 0;
  DateTimeFromPair(&pair, &v);
  SYSTEMTIME t{};
  DateTimeToSystemTime(&v, &t);
  return t.wYear;
}

int64_t TimeNowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

std::string FormatNow(int what) {
  std::string text;
  char buffer[260];
  if (what & kFormatDate) {
    if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buffer, sizeof buffer) > 0) text += buffer;
    if (what & kFormatTime) text += " at ";
  }
  if (what & kFormatTime) {
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, buffer, sizeof buffer) > 0) text += buffer;
  }
  return text;
}

std::string FormatDateAndTime() { return FormatNow(kFormatDate | kFormatTime); }
std::string FormatDate() { return FormatNow(kFormatDate); }

void DateItemSet(HWND picker, const DatePair* pair) {
  DialogItem record;
  if (picker == nullptr || !IsDateItem(ItemOfWindow(picker), &record)) return;
  DateTimeValue v = 0;
  DateTimeFromPair(pair, &v);
  SYSTEMTIME t{};
  if (!DateTimeToSystemTime(&v, &t)) return;
  SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
}

bool DateItemGet(int16_t item, DatePair* out) {
  DialogItem record;
  const HWND picker = DialogItemWindow(item);
  if (picker == nullptr || !IsDateItem(item, &record)) return false;
  SYSTEMTIME t{};
  if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)) != GDT_VALID) return false;
  DateTimeValue v = 0;
  DateTimeFromSystemTime(&t, &v);
  if (out != nullptr) SplitDateTime(&v, out);
  return true;
}

void DateItemInit(HWND picker) {
  DialogItem record;
  if (picker == nullptr || !IsDateItem(ItemOfWindow(picker), &record)) return;
  const DatePair pair{record.dateHigh, record.dateLow};
  DateItemSet(picker, &pair);
}

bool DateNotify(HWND, UINT, WPARAM wParam, LPARAM lParam, LRESULT*) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const DialogRecord* r = CurrentDialogRecord();
  if (header == nullptr || header->code != DTN_DATETIMECHANGE || r == nullptr || !r->ready) return false;
  DialogItem record;
  const auto item = static_cast<int16_t>(wParam);
  DatePair pair{};
  if (IsDateItem(item, &record) && DateItemGet(item, &pair)) {
    record.dateHigh = pair.high;
    record.dateLow = pair.low;
    StoreDialogItem(record);
    DialogItemHit(item);
  }
  return false;
}

}  // namespace ui::framework
