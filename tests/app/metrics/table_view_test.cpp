// What every table shares: column records with their kinds' defaults, pending notifications
// posted in their fixed order only while enabled, the cut number format and typing rule of
// number columns, and the type-ahead search with its pause.
#include "app/metrics/table_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/notifications/notification_center.h"

namespace app::metrics {
namespace {

class Names : public TableDataSource {
 public:
  explicit Names(std::vector<std::string> rows) : rows_(std::move(rows)) {}
  int32_t NumberOfRows() override { return int32_t(rows_.size()); }
  bool GetItemData(int32_t row, int32_t, TableItemData& item) override {
    if (row < 0 || row >= NumberOfRows()) return false;
    item.text = rows_[size_t(row)];
    return true;
  }
  // Looks from start itself down to the last row and does not wrap, so the wrap seen in the
  // type-ahead test is the search's own work. A start below zero must not be passed, as it would
  // be used as an index.
  int32_t FindRow(int32_t start, std::string_view prefix) override {
    for (int32_t r = start; r < NumberOfRows(); ++r) {
      if (rows_[size_t(r)].starts_with(prefix)) return r;
    }
    return -1;
  }

 private:
  std::vector<std::string> rows_;
};

class Table : public TableView {
 public:
  int32_t NumberOfColumns() override { return 0; }
  int32_t NumberOfRows() override { return 0; }
  int32_t SelectedRow() override { return -1; }
  int32_t SelectedRows(int32_t*, int32_t) override { return 0; }
  int32_t ColumnOfTag(int32_t) override { return -1; }
};

// Points at a vector local to the notification test, so it is cleared again before that vector
// goes away.
std::vector<std::string>* g_heard = nullptr;
void Heard(const char* name, void*, int32_t) { g_heard->push_back(name); }

TEST(TableView, AColumnTagIsItsFourCharactersFirstOneMostSignificant) {
  // Checked at compile time: 'g' is 0x67 and lands in the top byte, '1' is 0x31 and lands in the
  // lowest.
  static_assert(ColumnTag("glf1") == 0x676C6631);
  static_assert(ColumnTag("ofst") == 0x6F667374);
}

TEST(TableView, ColumnsTakeTheirKindsDefaults) {
  TableColumn column;
  column.Init(ColumnTag("ofst"), kItemNumber, -1, 1);
  EXPECT_EQ(column.tag, ColumnTag("ofst"));
  EXPECT_EQ(column.width, -1);
  EXPECT_EQ(column.read_only, 1);
  EXPECT_EQ(column.allow_negative, 1);
  EXPECT_EQ(column.decimals, 2);
  EXPECT_STREQ(column.title, "");
  column.Init(ColumnTag("glf1"), kItemChoice, 40, 0);
  EXPECT_EQ(column.choices, nullptr);
  Names none({});
  TableItemData item;
  EXPECT_FALSE(none.SetItemData(0, 0, item)) << "a source stores nothing unless it says so";
}

TEST(TableView, PendingNotificationsArePostedInTheirOrderOnlyWhileEnabled) {
  std::vector<std::string> heard;
  g_heard = &heard;
  // Sized once, because the observers are registered by address and the vector must not reallocate
  // while they are.
  std::vector<ui::framework::Observer> observers(kTableNotificationCount, ui::framework::Observer(Heard, 0));
  for (int n = 0; n < kTableNotificationCount; ++n) {
    ui::framework::AddObserver(&observers[size_t(n)], TableNotificationName(TableNotification(n)));
  }
  Table table;
  // Set in the reverse of the expected order, so posting in the order of setting would fail the
  // test.
  table.SetPending(kSelectionChanged);
  table.SetPending(kItemSelected);
  table.SetPending(kItemRemoved);
  table.PostPendingNotifications();
  EXPECT_EQ(heard, (std::vector<std::string>{"NotificationItemRemoved", "NotificationItemSelected",
                                             "NotificationSelectionChanged"}));
  EXPECT_FALSE(table.Pending(kItemRemoved));
  heard.clear();
  table.SetNotificationsEnabled(false);
  table.SetPending(kItemAdded);
  table.PostPendingNotifications();
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(table.Pending(kItemAdded)) << "cleared even when nothing was posted";
  for (auto& o : observers) ui::framework::RemoveObserver(&o, nullptr);
  g_heard = nullptr;
}

TEST(TableView, NumbersAreCutToTheirDecimalsAndTypedWithAPoint) {
  struct Shown {
    double value;
    int32_t decimals;
    const char* text;
  };
  // 7.9 gives "7" and -3.25 gives "-3.2", so digits are dropped toward zero; -0.005 keeps its
  // minus sign.
  for (const Shown& s : {Shown{12.345, 2, "12.34"}, Shown{-0.005, 2, "-0.00"}, Shown{600, 2, "600.00"},
                         Shown{7.9, 0, "7"}, Shown{-3.25, 1, "-3.2"}}) {
    EXPECT_EQ(FormatTableNumber(s.value, s.decimals), s.text) << s.value;
  }
  struct Typed {
    const char* text;
    bool allow_negative, valid;
  };
  // An empty text and a lone point pass because typing ".5" goes through both.
  for (const Typed& t : {Typed{"", false, true}, Typed{"12.5", false, true}, Typed{"-3", true, true},
                         Typed{"-3", false, false}, Typed{"1.2.3", true, false}, Typed{"12a", true, false},
                         Typed{"1,5", true, false}, Typed{".", true, true}}) {
    EXPECT_EQ(IsValidTableNumberText(t.text, t.allow_negative), t.valid) << t.text;
  }
  EXPECT_EQ(ParseTableNumber("-12.5"), -12.5);
  EXPECT_EQ(ParseTableNumber("x1"), 0);
  EXPECT_EQ(ParseTableNumber(""), 0);
}

TEST(TableView, TypeAheadExtendsWithinAPauseAndRestartsAfterIt) {
  Names rows({"Aacute", "Agrave", "B", "Bdot", "C"});
  TypeAheadSearch search;
  EXPECT_TRUE(search.Type("B", 1000));
  EXPECT_EQ(search.FindRow(rows, -1, true), 2);
  // 400 after the last key extends the text; the "A" at 2000 comes 600 after this one and starts
  // anew.
  EXPECT_FALSE(search.Type("d", 1400));
  EXPECT_EQ(search.Text(), "Bd");
  EXPECT_EQ(search.FindRow(rows, 2, false), 3) << "a continued search starts at the selected row";
  EXPECT_TRUE(search.Type("A", 2000));
  EXPECT_EQ(search.Text(), "A");
  EXPECT_EQ(search.FindRow(rows, 0, true), 1) << "a new search starts after the selected row";
  EXPECT_EQ(search.FindRow(rows, 1, true), 0) << "and wraps to the first row";
  EXPECT_TRUE(search.Type("Z", 2100) == false);
  // The text is now "AZ", which begins no row, so even the wrap finds nothing.
  EXPECT_EQ(search.FindRow(rows, 0, false), -1);
  // The first x follows a gap of 900 and restarts; the rest come 1 apart and would reach 120
  // characters without a limit.
  for (int i = 0; i < 120; ++i) search.Type("x", 3000 + i);
  EXPECT_LE(search.Text().size(), 101u);
  EXPECT_TRUE(search.Type("C", 100))
      << "a clock that went back (the tick count wrapped) is a pause";
  EXPECT_EQ(search.Text(), "C");
}

}  // namespace
}  // namespace app::metrics
