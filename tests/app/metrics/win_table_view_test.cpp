// The window table over a list view, hosted as a dialog hosts it (the parent hands the list's
// notices to the item's filter and its painting to the table): cells painted from the source,
// a shrinking source, in-place editing with its number rule, check boxes, type-ahead, the
// notifications a selection posts, and the maker the list-table item calls.
#include "app/metrics/win_table_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ui/framework/notifications/notification_center.h"
#include "winapi/controls/edit.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

namespace hl = winapi::headless;

enum Columns : int32_t { kName, kWidth, kLinked };

// Rows of a name, a width and a flag; it records the requests painting makes.
class GlyphRows : public TableDataSource {
 public:
  struct Row {
    std::string name;
    double width;
    int32_t linked;
  };
  std::vector<Row> rows{{"A", 1366, 1}, {"B", 1196, 0}, {"", 12.345, 0}, {"Cacute", -0.005, 1}};
  std::vector<std::tuple<int32_t, int32_t, int32_t>> asked;  // row, column, request
  int32_t NumberOfRows() override { return static_cast<int32_t>(rows.size()); }
  bool GetItemData(int32_t row, int32_t column, TableItemData& item) override {
    if (row < 0 || row >= NumberOfRows()) return false;
    asked.emplace_back(row, column, item.kind);
    const Row& r = rows[static_cast<size_t>(row)];
    if (item.kind == kItemTextColor) return false;
    if (item.kind == kItemPlaceholder) return item.text = "name", true;
    switch (column) {
      case kName: item.kind = kItemText, item.text = r.name; return true;
      case kWidth: item.kind = kItemNumber, item.number = r.width; return true;
      case kLinked: item.kind = kItemCheckBox, item.check_state = r.linked; return true;
      default: return false;
    }
  }
  bool SetItemData(int32_t row, int32_t column, const TableItemData& item) override {
    Row& r = rows[static_cast<size_t>(row)];
    if (column == kName) r.name = item.text;
    if (column == kWidth) r.width = item.number;
    if (column == kLinked) r.linked = item.check_state;
    return true;
  }
  int32_t FindRow(int32_t start, std::string_view prefix) override {
    for (int32_t i = std::max(start, 0); i < NumberOfRows(); ++i) {
      if (rows[static_cast<size_t>(i)].name.rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }
};

std::vector<TableColumn> GlyphColumns(bool negative_widths) {
  std::vector<TableColumn> columns(3);
  columns[0].Init(ColumnTag("glf1"), kItemText, 60, 0);
  columns[1].Init(ColumnTag("wdth"), kItemNumber, 40, 0);
  columns[1].allow_negative = negative_widths ? 1 : 0;
  columns[2].Init(ColumnTag("link"), kItemCheckBox, 30, 0);
  return columns;
}

WinTableView* g_table = nullptr;

// What a dialog does with its list-table item's notices.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && g_table != nullptr) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == NM_CUSTOMDRAW) return g_table->CustomDraw(header->hwndFrom, reinterpret_cast<NMCUSTOMDRAW*>(lParam));
    ui::framework::WinTableViewNotifyFilter(hwnd, message, wParam, lParam, nullptr);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct NoticeLog : ui::framework::Observer {
  static std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
  }
  NoticeLog() : Observer([](const char* name, void*, int32_t) { Names().push_back(name); }, 0) {}
};

class WinTableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::UseHeadless();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"TableHost";
    RegisterClassExW(&wc);
    host_ = CreateWindowExW(0, u"TableHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 400,
                            300, host_, nullptr, nullptr, nullptr);
    for (const char* name : kNames) ui::framework::AddObserver(&heard_, name);
  }
  void TearDown() override {
    ui::framework::RemoveObserver(&heard_, nullptr);
    table_.reset();
    g_table = nullptr;
    DestroyWindow(host_);
    hl::Reset();
  }
  void Make(bool negative_widths = true) {
    table_ = std::make_unique<WinTableView>(list_, GlyphColumns(negative_widths), &rows_);
    g_table = table_.get();
    NoticeLog::Names().clear();
  }
  POINT CellCentre(int32_t row, int32_t column) {
    RECT r{LVIR_BOUNDS, column, 0, 0};
    SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void ClickCell(int32_t row, int32_t column, int dx = 0) {
    const POINT p = CellCentre(row, column);
    hl::Click(list_, p.x + dx, p.y);
    hl::RunUntilIdle();
    hl::AdvanceClock(1000);  // the next click is a click of its own, not a double click
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) SendMessageW(GetFocus(), WM_CHAR, c, 0);
  }
  std::u16string EditorText() {
    char16_t buffer[64] = {};
    GetWindowTextW(table_->Editor(), buffer, 64);
    return buffer;
  }
  static constexpr const char* kNames[] = {"NotificationItemRemoved",     "NotificationItemAdded",
                                           "NotificationItemDeselected",  "NotificationItemSelected",
                                           "NotificationSelectionChanged", "NotificationNumberOfRowsChanged"};
  HWND host_ = nullptr, list_ = nullptr;
  GlyphRows rows_;
  NoticeLog heard_;
  std::unique_ptr<WinTableView> table_;
};

// The list holds a row per source row and no text; painting asks every cell, a colour for the
// cells with text and a placeholder for the empty one, and never the cell being edited.
TEST_F(WinTableViewTest, CellsArePaintedFromTheSource) {
  Make();
  EXPECT_EQ(table_->NumberOfRows(), 4);
  EXPECT_EQ(table_->NumberOfColumns(), 3);
  EXPECT_EQ(table_->ColumnOfTag(ColumnTag("wdth")), 1);
  EXPECT_EQ(table_->ColumnOfTag(ColumnTag("none")), -1);
  rows_.asked.clear();
  InvalidateRect(list_, nullptr, FALSE);
  hl::RunUntilIdle();
  const auto asked = [&](int32_t row, int32_t column, int32_t request) {
    return std::count(rows_.asked.begin(), rows_.asked.end(), std::make_tuple(row, column, request)) > 0;
  };
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 3; ++column) EXPECT_TRUE(asked(row, column, 0)) << row << "/" << column;
  }
  EXPECT_TRUE(asked(0, kName, kItemTextColor));
  EXPECT_TRUE(asked(2, kName, kItemPlaceholder));
  EXPECT_FALSE(asked(2, kName, kItemTextColor));
  table_->SelectRow(1);
  table_->EditCell(1, kWidth);
  rows_.asked.clear();
  InvalidateRect(list_, nullptr, FALSE);
  hl::RunUntilIdle();
  EXPECT_FALSE(asked(1, kWidth, 0));
  EXPECT_TRUE(asked(1, kName, 0));
}

// A source that shrinks: the surplus rows go, the selection is set again and the notices of
// the deletion and the reload are posted, in their fixed order.
TEST_F(WinTableViewTest, ReloadingAShrunkSourceDeletesRowsAndPosts) {
  Make();
  table_->SelectRow(1);
  // The reload that filled the table left its flag set: the first posting repeats it.
  EXPECT_EQ(NoticeLog::Names(), (std::vector<std::string>{"NotificationItemSelected", "NotificationSelectionChanged",
                                                          "NotificationNumberOfRowsChanged"}));
  rows_.rows.resize(2);
  NoticeLog::Names().clear();
  table_->ReloadData();
  EXPECT_EQ(table_->NumberOfRows(), 2);
  EXPECT_EQ(table_->SelectedRow(), 1);
  EXPECT_EQ(NoticeLog::Names(), (std::vector<std::string>{"NotificationItemRemoved", "NotificationItemDeselected",
                                                      "NotificationItemSelected", "NotificationSelectionChanged",
                                                      "NotificationNumberOfRowsChanged",
                                                      "NotificationNumberOfRowsChanged"}));
  int32_t chosen[1] = {-1};
  EXPECT_EQ(table_->SelectedRows(chosen, 1), 1);
  EXPECT_EQ(chosen[0], 1);
  EXPECT_EQ(table_->SelectedRows(nullptr, 0), 1);
  table_->SelectRow(-1);
  EXPECT_EQ(table_->SelectedRow(), -1);
}

// A source that shrinks under an open editor: the edited row is gone, so its editor goes too
// and nothing typed there is stored; an editor on a row that is still there stays open.
TEST_F(WinTableViewTest, AShrunkSourceTakesTheEditorOfARowItDropped) {
  Make();
  table_->EditCell(0, kName);
  rows_.rows.resize(3);
  table_->ReloadData();
  EXPECT_EQ(table_->EditedRow(), 0);
  EXPECT_TRUE(IsWindowVisible(table_->Editor()));
  table_->EndEditing();

  for (const size_t left : {size_t{1}, size_t{0}}) {
    table_->EditCell(2, kName);
    ASSERT_TRUE(IsWindowVisible(table_->Editor()));
    Type(u"Z");
    rows_.rows.resize(left);
    table_->ReloadData();
    EXPECT_EQ(table_->NumberOfRows(), static_cast<int32_t>(left));
    EXPECT_FALSE(IsWindowVisible(table_->Editor())) << left << " rows left";
    EXPECT_EQ(table_->EditedRow(), -1);
    SetFocus(host_);  // the focus leaving commits nothing
    EXPECT_EQ(rows_.rows.size(), left);
    rows_.rows = {{"A", 1366, 1}, {"B", 1196, 0}, {"", 12.345, 0}};
    table_->ReloadData();
  }
  EXPECT_EQ(rows_.rows[0].name, "A");
}

// A click on an unselected row selects it; a second click opens the editor on the cell's text.
// Return stores, Escape leaves the source as it was, another cell's edit stores the first.
TEST_F(WinTableViewTest, InPlaceEditingStoresOrDropsTheValue) {
  Make();
  ClickCell(0, kName);
  EXPECT_EQ(table_->SelectedRow(), 0);
  EXPECT_FALSE(IsWindowVisible(table_->Editor()));
  ClickCell(0, kName);
  ASSERT_TRUE(IsWindowVisible(table_->Editor()));
  EXPECT_EQ(EditorText(), u"A");
  Type(u"Agrave");
  SendMessageW(table_->Editor(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(rows_.rows[0].name, "Agrave");
  EXPECT_EQ(table_->EditedRow(), -1);
  EXPECT_FALSE(IsWindowVisible(table_->Editor()));

  table_->EditCell(0, kName);
  Type(u"Z");
  SendMessageW(table_->Editor(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(rows_.rows[0].name, "Agrave");

  table_->EditCell(1, kWidth);
  EXPECT_EQ(EditorText(), u"1196.00");
  Type(u"5");
  table_->EditCell(0, kName);  // starting another edit stores this one
  EXPECT_EQ(rows_.rows[1].width, 5);
  table_->EndEditing();
  EXPECT_EQ(table_->EditedColumn(), -1);
}

// A number editor never holds text that is not a number: a letter, a second point, or a minus
// where negatives are refused leave the text as it was; the value is read with a point.
TEST_F(WinTableViewTest, NumberEditorKeepsAValidNumber) {
  Make(false);
  struct Case {
    std::u16string typed, shown;
  };
  const Case cases[] = {{u"12.5", u"12.5"}, {u"1x2", u"12"}, {u"1.2.3", u"1.23"}, {u"-4", u"4"}, {u"", u""}};
  for (const Case& c : cases) {
    table_->EditCell(3, kWidth);
    SetWindowTextW(table_->Editor(), u"");
    Type(c.typed);
    EXPECT_EQ(EditorText(), c.shown) << std::string(c.typed.begin(), c.typed.end());
    table_->CommitEditing();
  }
  table_->EditCell(3, kWidth);
  SetWindowTextW(table_->Editor(), u"");
  Type(u"0.75");
  table_->CommitEditing();
  EXPECT_EQ(rows_.rows[3].width, 0.75);
}

// A click in a row's check box turns the value over and selects the row in one click; a click
// beside the box only selects.
TEST_F(WinTableViewTest, CheckBoxClickTogglesAndSelects) {
  Make();
  ClickCell(1, kLinked);
  EXPECT_EQ(rows_.rows[1].linked, 1);
  EXPECT_EQ(table_->SelectedRow(), 1);
  ClickCell(2, kLinked, 12);
  EXPECT_EQ(rows_.rows[2].linked, 0);
  EXPECT_EQ(table_->SelectedRow(), 2);
}

// Characters typed in the list select the row whose name they begin.
TEST_F(WinTableViewTest, TypingSelectsTheMatchingRow) {
  Make();
  SetFocus(list_);
  SendMessageW(list_, WM_CHAR, 'C', 0);
  EXPECT_EQ(table_->SelectedRow(), 3);
  hl::AdvanceClock(600);
  SendMessageW(list_, WM_CHAR, 'B', 0);
  EXPECT_EQ(table_->SelectedRow(), 1);
}

// The list-table item's maker: a registered source with the columns its tags name; a handle
// never registered makes no table.
TEST_F(WinTableViewTest, MakerBuildsTheTableOfARegisteredSource) {
  InstallTableViewMaker();
  const int32_t handle = RegisterTableSource(&rows_, GlyphColumns(true));
  const int32_t tags[] = {ColumnTag("link"), ColumnTag("glf1")};
  std::unique_ptr<ui::framework::WinTableView> made(ui::framework::NewWinTableView(list_, 2, tags, handle));
  ASSERT_NE(made, nullptr);
  auto* table = dynamic_cast<WinTableView*>(made.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->NumberOfColumns(), 2);
  EXPECT_EQ(table->ColumnOfTag(ColumnTag("link")), 0);
  EXPECT_EQ(made->SetSource(handle), 4);
  made.reset();
  EXPECT_EQ(ui::framework::NewWinTableView(list_, 0, nullptr, handle + 100), nullptr);
  UnregisterTableSource(handle);
  EXPECT_EQ(RegisteredTableSource(handle), nullptr);
  ui::framework::SetTableViewMaker(nullptr);
}

}  // namespace
}  // namespace app::metrics
