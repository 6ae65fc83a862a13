#include "app/metrics/table_view.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ui/framework/notifications/notification_center.h"

namespace app::metrics {
namespace {

constexpr int64_t kTypeAheadPause = 500;
constexpr size_t kTypeAheadLimit = 100;

constexpr const char* kNames[kTableNotificationCount] = {
    ui::framework::kNotificationItemRemoved,     ui::framework::kNotificationItemAdded,
    ui::framework::kNotificationItemDeselected,  ui::framework::kNotificationItemSelected,
    ui::framework::kNotificationSelectionChanged, ui::framework::kNotificationNumberOfRowsChanged,
    ui::framework::kNotificationItemDataChanged,
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TableDataSource::SetItemData(int32_t, int32_t, const TableItemData&) { return false; }
int32_t TableDataSource::FindRow(int32_t, std::string_view) { return -1; }

void TableColumn::Init(int32_t column_tag, int32_t column_kind, int32_t column_width, int32_t column_read_only) {
  *this = TableColumn{};
  tag = column_tag;
  kind = column_kind;
  width = column_width;
  read_only = column_read_only;
}

const char* TableNotificationName(TableNotification notification) {
  return notification >= 0 && notification < kTableNotificationCount ? kNames[notification] : "";
}

TableView::~TableView() { source_ = nullptr; }

void TableView::PostPendingNotifications() {
  if (notifications_enabled_) {
    for (int n = 0; n < kTableNotificationCount; ++n) {
      if (pending_[n]) ui::framework::PostNotification(kNames[n], NotificationSender());
    }
  }
  pending_.fill(false);
}

std::string FormatTableNumber(double value, int32_t decimals) {
  if (!std::isfinite(value)) return {};
  const int32_t digits = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
  // One digit more than shown, then that digit dropped: the value is cut, not rounded.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", digits + 1, value);
  std::string shown(text);
  shown.pop_back();
  if (digits == 0 && !shown.empty() && shown.back() == '.') shown.pop_back();
  return shown;
}

bool IsValidTableNumberText(std::string_view text, bool allow_negative) {
  size_t i = 0;
  if (allow_negative && i < text.size() && text[i] == '-') ++i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  return i == text.size();
}

double ParseTableNumber(std::string_view text) {
  double value = 0;
  // from_chars reads "." as the separator in every locale.
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  return error == std::errc() && end != begin ? value : 0;
}

bool TypeAheadSearch::Type(std::string_view utf8_character, int64_t milliseconds) {
  // A clock that went back (the system's tick count wraps every 49.7 days) counts as a pause.
  const bool paused = milliseconds - last_ > kTypeAheadPause || milliseconds < last_;
  const bool restart = !any_ || paused || text_.size() >= kTypeAheadLimit;
  if (restart) text_.clear();
  text_ += utf8_character;
  last_ = milliseconds;
  any_ = true;
  return restart;
}

int32_t TypeAheadSearch::FindRow(TableDataSource& source, int32_t selected, bool restarted) const {
  const int32_t start = selected < 0 ? 0 : (restarted ? selected + 1 : selected);
  const int32_t row = source.FindRow(start, text_);
  return row >= 0 ? row : source.FindRow(0, text_);
}

}  // namespace app::metrics
