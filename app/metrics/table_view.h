// The editor's tables (kerning pairs, equivalences, the metrics table's kin): an abstract table
// that asks a data source for every cell each time it shows or edits it and writes edited values
// back through the same source, described by one column record per column, announcing changes
// of rows and selection by name through the notification centre with the table as the sender.
// The window form of a table derives from `TableView`; what every form shares lives here: the
// cell values, the column records, the pending notifications and their fixed order, the number
// format and number typing rule of number columns, and the type-ahead search text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bytes/tag.h"

namespace app::metrics {

// Kinds of cell values (and of columns: text, check box, choice, number).
enum TableItemKind : int32_t {
  kItemText = 0,
  kItemCheckBox = 1,
  kItemChoice = 3,
  kItemNumber = 4,
  kItemTextColor = 5,    // asked only for cells that have text
  kItemPlaceholder = 6,  // asked only for cells whose text is empty; painted in italics
};

// A column tag spelled as four characters ("glf1"), the first one most significant.
constexpr int32_t ColumnTag(const char (&text)[5]) { return static_cast<int32_t>(bytes::Tag(text)); }

// A cell value. On input `kind` is 0 for an ordinary request or a request code (5, 6); on
// output the kind answered. A text given by a source stays the source's; a text handed to
// SetItemData is the table's.
struct TableItemData {
  int32_t kind = kItemText;
  std::string text;
  int32_t check_state = 0;
  int32_t choice = 0;
  double number = 0;
  float red = 0, green = 0, blue = 0;
};

// The supplier of a table's cells; `column` is the column's index in the table.
class TableDataSource {
 public:
  virtual ~TableDataSource() = default;
  virtual int32_t NumberOfRows() = 0;
  // False when the cell has no value (a row out of range, a column the source lacks).
  virtual bool GetItemData(int32_t row, int32_t column, TableItemData& item) = 0;
  // Stores an edited value; by default nothing is stored.
  virtual bool SetItemData(int32_t row, int32_t column, const TableItemData& item);
  // The first row at or after `start` whose searched text begins with the UTF-8 prefix; -1.
  virtual int32_t FindRow(int32_t start, std::string_view prefix);
};

// A popup entry of a choice column's list.
struct TableChoice {
  std::string text;
  const TableChoice* next = nullptr;
};

// One column's identity, kind, width and editing rules, copied into the table.
struct TableColumn {
  int32_t tag = 0;    // unique in its table (ColumnTag("glf1"), small numbers, …)
  int32_t kind = kItemText;
  int32_t width = 0;  // dialog units; negative: the rest of the list's width
  int32_t read_only = 0;
  char title[256] = {};
  char placeholder[256] = {};  // text columns: what the source shows in empty cells
  const TableChoice* choices = nullptr;  // choice columns
  int32_t allow_negative = 1;            // number columns
  int32_t decimals = 2;

  // Sets the four fields, empties the title and gives the kind's defaults.
  void Init(int32_t tag, int32_t kind, int32_t width, int32_t read_only);
};

// The seven notifications, in the order pending ones are posted.
enum TableNotification : int {
  kItemRemoved,
  kItemAdded,
  kItemDeselected,
  kItemSelected,
  kSelectionChanged,
  kNumberOfRowsChanged,
  kItemDataChanged,
  kTableNotificationCount
};
const char* TableNotificationName(TableNotification notification);

// The abstract table.
class TableView {
 public:
  virtual ~TableView();
  virtual void SetDataSource(TableDataSource* source) { source_ = source; }
  virtual int32_t NumberOfColumns() = 0;
  virtual int32_t NumberOfRows() = 0;
  virtual void ReloadRows(int32_t count) {}
  virtual void ReloadRow(int32_t row) {}
  virtual void ReloadData() {}
  virtual void SetNotificationsEnabled(bool enabled) { notifications_enabled_ = enabled; }
  virtual bool NotificationsEnabled() { return notifications_enabled_; }
  virtual void SelectRow(int32_t row) {}
  virtual int32_t SelectedRow() = 0;
  // With no buffer or no capacity the number of selected rows; otherwise up to `capacity`
  // selected rows in ascending order, answering how many are selected in all.
  virtual int32_t SelectedRows(int32_t* rows, int32_t capacity) = 0;
  virtual void EditCell(int32_t row, int32_t column) {}
  virtual void EndEditing() {}
  // The index of the column with that tag, searched from the last; -1 when none.
  virtual int32_t ColumnOfTag(int32_t tag) = 0;

  TableDataSource* DataSource() const { return source_; }

  // Pending notifications: set by the list's own notices, posted after each user action.
  void SetPending(TableNotification notification) { pending_[notification] = true; }
  bool Pending(TableNotification notification) const { return pending_[notification]; }
  // Posts the set ones in their fixed order when notifications are enabled; clears all.
  void PostPendingNotifications();

 protected:
  // The sender the notifications name: the table as its owner knows it.
  virtual void* NotificationSender() { return this; }

  TableDataSource* source_ = nullptr;
  bool notifications_enabled_ = true;
  std::array<bool, kTableNotificationCount> pending_{};
};

// A number as a number column shows it: cut (not rounded) to `decimals` digits.
std::string FormatTableNumber(double value, int32_t decimals);
// Whether a number editor may hold the text: an optional "-" (when allowed), digits, then
// optionally "." and digits; the empty text is valid. The separator is "." in every locale.
bool IsValidTableNumberText(std::string_view text, bool allow_negative);
// A number editor's text read as a number; text not starting with a number gives 0.
double ParseTableNumber(std::string_view text);

// The type-ahead search of a table: characters typed within 500 ms of each other extend the
// search text (up to 100 bytes); a pause or a full text starts a new one.
class TypeAheadSearch {
 public:
  // Adds the character typed at `milliseconds`; answers whether a new search began.
  bool Type(std::string_view utf8_character, int64_t milliseconds);
  const std::string& Text() const { return text_; }
  // The row to select: the search starts after the selected row for a new search, at it for a
  // continued one (row 0 with none selected), then from row 0; -1 when nothing matches.
  int32_t FindRow(TableDataSource& source, int32_t selected, bool restarted) const;

 private:
  std::string text_;
  int64_t last_ = 0;
  bool any_ = false;
};

}  // namespace app::metrics
