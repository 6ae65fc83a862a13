#include "dialog_every_kind.h"

#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/list_table.h"
#include "winapi/controls/header.h"

namespace ui::framework::testing {

namespace {

// One page for each tab of item 32. The dialog opens on the second.
const int16_t kPages[] = {4202, 4203};

// A table view that keeps its selected row.
class FakeTable : public WinTableView {
 public:
  int SetSource(int32_t) override { return 3; }
  void RowsChanged() override {}
  void SelectRow(int32_t row) override { selected_ = row; }
  int32_t SelectedRow() const override { return selected_; }
  LRESULT CustomDraw(HWND, NMCUSTOMDRAW*) override { return CDRF_DODEFAULT; }

 private:
  // Stays -1, meaning no row, until SelectRow is called.
  int32_t selected_ = -1;
};

// Allocates a new view on each call and keeps no pointer to it, so whoever asked for it has to
// delete it.
WinTableView* MakeFakeTable(HWND, int32_t, const int32_t*, int32_t) { return new FakeTable; }

}  // namespace

// The value is 3419243110, which is below 2^32, so the high half is 0 and the low half holds all
// of it.
DatePair EveryKindDate() {
  const SYSTEMTIME start{2012, 5, 0, 7, 13, 45, 10, 0};
  DateTimeValue v = 0;
  DateTimeFromSystemTime(&start, &v);
  DatePair pair{};
  SplitDateTime(&v, &pair);
  return pair;
}

void DefineEveryKind() {
  SetTableViewMaker(MakeFakeTable);
  DefineDialogItem(10, kItemPair, kItemHoldsValue, 3, 4, 5, 6, "pair", nullptr);
  DefineIntegerField(12, 42, -100, 5000);
  SetDialogItemSuffix(12, u" pt");
  DefineSpinButtons(11, 12);
  DefineCheckBox(13, true);
  // The empty line ends the entries, so Courier does not become one; a test can still enter it as
  // free text.
  DefineComboFromObjectAlt(14, "Helvetica\nTimes\n\nCourier", 2, "Times");
  DefineDialogItem(15, kItemPlain, 0, 0, 0, 0, 0, nullptr, nullptr);
  // Fixed has 16 fraction bits: 1.23456 is stored as 80908 and shows as "1.23" with two decimals.
  // The upper bound is 10.0.
  DefineFixedField(16, static_cast<Fixed>(1.23456 * 65536), 0, 10 << 16, 2);
  DefineHeaderItem(17, "DialogTestColumns", 1);
  DefineHexField(18, 65, 0, 0xFFFF);
  DefinePictureItem(19, 4211);
  DefineListBoxFromList(20, 1, "DialogTestRows");
  DefinePane(21, 4201, 21);
  DefineButton(22);
  DefineStaticItem(23);
  // Popup values count from 1, so 2 selects the entry at index 1.
  DefinePopupList(24, 4210, 2);
  // The value of a radio group is the item number of the chosen button, here 26.
  DefineRadioGroup(25, 27, 26);
  DefineDialogItem(28, kItemPlainPopup, kItemHoldsValue, 1, 0, 0, 0, nullptr, nullptr);
  DefineSlider(29, 30, 0, 100, 10);
  DefineDialogItem(30, kItemSelectionPopup, kItemHoldsValue, 2, 0, 0, 0, nullptr, nullptr);
  DefineTextItemMaxLen(31, "hello", 40);
  DefineTabControl(32, 2, "DialogTestTabs", kPages, 2);
  DefineValueLabel(33);
  DefineDialogItem(34, kItemDialogText, kItemHoldsValue, 9, 0, 0, 0, nullptr, nullptr);
  DefineCheckList(35, true);
  const char* names[] = {"Bold", "Italic"};
  const int32_t states[] = {1, 0};
  SetCheckListItems(35, names, states, 2);
  const DatePair date = EveryKindDate();
  DefineDateItem(36, date.high, date.low);
  DefineLinkItem(37);
  const int32_t rows[] = {5, 6, 7};
  DefineListTable(38, 3, rows, 11);
  // Items 40 and 41 sit on the two tab pages and item 42 in the pane of item 21, yet they are
  // defined on the same record.
  DefineIntegerField(40, 3, 0, 10);
  DefineFixedField2(41, 0x10000, 0, 5 << 16);
  DefineTextItem(42, "in pane");
}

}  // namespace ui::framework::testing
