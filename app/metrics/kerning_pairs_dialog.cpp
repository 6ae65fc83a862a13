/*
 * Edits a font's kerning pairs in a table beside two glyph boxes, an offset field and a drawn
 * preview. The horizontal and vertical lists are loaded into static sources, changed there, and
 * written to the font only on OK. Control runs both ways: SelectionChanged copies a selected row
 * into the boxes and the field, while UpdateState selects the row that the boxes name and
 * refreshes buttons, counts, message and preview. The `updating` flag keeps the two from calling
 * each other in circles.
 */
#include "app/metrics/kerning_pairs_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/bitmaps/glyph_preview_drawing.h"
#include "app/metrics/kerning_pairs_source.h"
#include "app/metrics/metrics_table.h"
#include "app/metrics/win_table_view.h"
#include "model/document/fonts.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/notifications/notification_center.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;

constexpr int32_t kPairsDialog = 5000;
constexpr int16_t kOkButton = 1, kCancelButton = 2, kPairsTable = 101, kFirstCount = 102,
                  kSecondCount = 103, kTotal = 104, kFirstGlyph = 105, kSecondGlyph = 106,
                  kOffset = 107, kArrows = 108, kAdd = 109, kRemove = 110, kPreview = 112,
                  kMessage = 113, kVertical = 114;
constexpr int kPrefVerticalKerning = 25;
// 8000 in 16.16, the largest offset the field accepts in either direction.
constexpr Fixed kOffsetBound = 8000 << 16;

struct PairsDialog {
  ObjRef font = kNullObject;
  KerningPairsSource horizontal, vertical;
  // Points at one of the two sources above. Which one it is also tells the direction, as DrawPair
  // and DefineItems compare its address with that of `vertical`.
  KerningPairsSource* current = &horizontal;
  int32_t horizontal_handle = 0, vertical_handle = 0;
  // True while UpdateState runs; selection notices and nested updates that arrive meanwhile return
  // at once.
  bool updating = false;
  bool row_chosen = false;  // the first row was selected once the table and the boxes were there
};

PairsDialog& Dialog() {
  static PairsDialog dialog;
  return dialog;
}

std::vector<TableColumn> PairColumns() {
  std::vector<TableColumn> columns(3);
  const struct {
    int32_t tag, kind;
    const char* title;
  } kColumns[] = {{ColumnTag("glf1"), kItemText, "First glyph"}, {ColumnTag("glf2"), kItemText, "Second glyph"}, {ColumnTag("ofst"), kItemNumber, "Offset"}};
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].Init(kColumns[i].tag, kColumns[i].kind, 50, 1);
    std::snprintf(columns[i].title, sizeof columns[i].title, "%s", kColumns[i].title);
    columns[i].allow_negative = 1;
    columns[i].decimals = 2;
  }
  return columns;
}

bool VerticalKerningOn() { return GetPref(kPrefVerticalKerning) != 0; }

WinTableView* PairsTable() {
  return WinTableView::OfList(fw::DialogItemWindow(kPairsTable));
}

// Glyph-name positions chosen in the two boxes; 0 is no glyph.
int32_t FirstChosen() { return fw::GetPopupSelection(kFirstGlyph) - 1; }
// Box entries count from 1 and name positions from 0, so entry 5 is position 4. The callers take
// any result of 0 or less as no glyph.
int32_t SecondChosen() { return fw::GetPopupSelection(kSecondGlyph) - 1; }

// The offset field's value (16.16 in the units shown); text that is no number counts as 0.
Fixed OffsetField() {
  int32_t value = 0;
  return fw::ReadDialogItemValue(kOffset, &value) ? value : 0;
}

// Gives -1 when either box holds no glyph as well as when the pair is not in the list, so
// UpdateState checks the glyphs separately before it allows Add.
int32_t ChosenPairRow() {
  const int32_t first = FirstChosen(), second = SecondChosen();
  return first > 0 && second > 0 ? Dialog().current->FindPair(first, second, 0) : -1;
}

// Asks for the count without a buffer first, then fills a vector of that size; the result is empty
// when nothing is selected.
std::vector<int32_t> SelectedRows(WinTableView* table) {
  const int32_t count = table->SelectedRows(nullptr, 0);
  std::vector<int32_t> rows(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) table->SelectedRows(rows.data(), count);
  return rows;
}

// Here the boxes lead and the table follows. It runs after item events and at the end of
// SelectionChanged, so a new control that affects the pair has to reach it too.
void UpdateState() {
  PairsDialog& d = Dialog();
  WinTableView* table = PairsTable();
  if (table == nullptr || d.updating) return;
  d.updating = true;
  // The destructor clears the flag when the scope is left, so no later return added here can leave
  // the dialog deaf to updates.
  struct Done {
    ~Done() { Dialog().updating = false; }
  } done;
  const int32_t first = FirstChosen(), second = SecondChosen(), pair = ChosenPairRow();
  std::vector<int32_t> selected = SelectedRows(table);
  // A selection of several rows is left alone, so that they can be removed together. Otherwise the
  // selected row, or -1 for none, must equal the row of the chosen pair: with row 3 selected and
  // boxes naming the pair in row 7, the table moves to row 7.
  if (selected.size() <= 1 && (selected.empty() ? -1 : selected[0]) != pair) {
    table->SelectRow(pair);
    selected = SelectedRows(table);
    // The table's notice of the new selection comes while this runs and is not heard: the
    // field takes the chosen pair's offset here, so that it never shows the row selected before.
    if (pair >= 0) fw::SetDialogItemValue(kOffset, static_cast<int32_t>(std::lround(d.current->OffsetOf(pair) * 65536.0)));
  }
  if (selected.size() == 1) {
    // The -1 leaves the other side open, so each count covers the pairs that share one glyph with
    // the selected row.
    fw::SetDialogItemText(kFirstCount, std::to_string(d.current->CountPairs(d.current->FirstOf(selected[0]), -1)));
    fw::SetDialogItemText(kSecondCount, std::to_string(d.current->CountPairs(-1, d.current->SecondOf(selected[0]))));
  } else {
    fw::SetDialogItemText(kFirstCount, "-");
    fw::SetDialogItemText(kSecondCount, "-");
  }
  // Read only now, because the field may just have been given another pair's offset above.
  const Fixed offset = OffsetField();
  // Add is for new pairs alone; a pair already listed is changed through the offset field instead.
  const bool can_add = pair == -1 && offset != 0 && first > 0 && second > 0, can_remove = !selected.empty();
  const int16_t focused = fw::FocusedDialogItem();
  fw::EnableDialogItem(kAdd, can_add);
  fw::EnableDialogItem(kRemove, can_remove);
  // A disabled button that kept the focus would swallow the keyboard input, so the focus and the
  // default button both move to OK.
  if ((focused == kAdd && !can_add) || (focused == kRemove && !can_remove)) {
    fw::FocusDialogItem(kOkButton);
    SendMessageW(fw::CurrentDialogWindow(), DM_SETDEFID, kOkButton, 0);
  }
  // The first test that applies wins, so a missing first glyph hides the other complaints. With
  // none left the message item is hidden and its old text stays.
  const char* message = first <= 0 ? "Invalid first glyph"
                        : second <= 0 ? "Invalid second glyph"
                        : offset == 0 ? "Kerning pair cannot have zero offset"
                                      : nullptr;
  if (message != nullptr) fw::SetDialogItemText(kMessage, message);
  fw::ShowDialogItem(kMessage, message != nullptr);
  fw::RedrawDialogItem(kPreview);
}

void SelectionChanged(const char*, void* sender, int32_t) {
  PairsDialog& d = Dialog();
  WinTableView* table = PairsTable();
  // The sender is compared as a pointer to the framework's base class, since the address of a
  // derived object may differ once it is turned into void*.
  if (table == nullptr || sender != static_cast<fw::WinTableView*>(table) || d.updating) return;
  const std::vector<int32_t> selected = SelectedRows(table);
  if (selected.size() == 1) {
    // Name positions become box entries by adding 1, the reverse of FirstChosen and SecondChosen.
    fw::SetPopupSelection(kFirstGlyph, static_cast<int16_t>(d.current->FirstOf(selected[0]) + 1));
    fw::SetPopupSelection(kSecondGlyph, static_cast<int16_t>(d.current->SecondOf(selected[0]) + 1));
    // The field takes 16.16, so an offset of -12.5 is set as -819200.
    fw::SetDialogItemValue(kOffset, static_cast<int32_t>(std::lround(d.current->OffsetOf(selected[0]) * 65536.0)));
  } else if (ChosenPairRow() >= 0) {
    // If the boxes went on naming a listed pair while no row is selected, UpdateState would select
    // that row again. They go back to entry 1, which is no glyph.
    fw::SetPopupSelection(kFirstGlyph, 1);
    fw::SetPopupSelection(kSecondGlyph, 1);
    fw::SetDialogItemValue(kOffset, 0);
  }
  UpdateState();
}

// Ignores its arguments and counts the list now shown, which lets the vertical box call it with
// nulls after switching lists.
void RowsChanged(const char*, void*, int32_t) {
  fw::SetDialogItemText(kTotal, std::to_string(Dialog().current->NumberOfRows()));
}

// Names go in by position, so that entry n is position n - 1, as FirstChosen and SecondChosen
// expect. Both boxes have to be empty beforehand, or the new entries would no longer match.
void FillGlyphBoxes() {
  const KerningPairsSource& source = *Dialog().current;
  for (const int16_t item : {kFirstGlyph, kSecondGlyph}) {
    for (int32_t position = 0; position < source.NameCount(); ++position) {
      fw::InsertPopupEntry(item, source.NameAt(position).c_str(), -1, source.CharacterAt(position));
    }
    fw::SetPopupSelection(item, 1);
  }
}

void PairsItemProcedure(int16_t event, int16_t item) {
  PairsDialog& d = Dialog();
  WinTableView* table = PairsTable();
  switch (item) {
    case kFirstGlyph:
    case kSecondGlyph:
      // Whichever box opens first fills both; the entry count then stops the names from being
      // added a second time.
      if (event == fw::kEventOpened && fw::GetPopupCount(kFirstGlyph) == 0) FillGlyphBoxes();
      break;
    case kOffset:
      if (event == fw::kEventHit && table != nullptr) {
        const std::vector<int32_t> selected = SelectedRows(table);
        if (!selected.empty()) {
          // A changed offset goes straight into the row list, and with several rows selected only
          // the first of them takes it. The font itself waits for OK.
          d.current->SetRowOffset(selected[0], OffsetField() / 65536.0);
          table->ReloadRow(selected[0]);
        }
      }
      break;
    case kAdd:
      if (event == fw::kEventHit && table != nullptr) {
        const int32_t row = d.current->InsertRow(FirstChosen(), SecondChosen(), OffsetField() / 65536.0);
        // The table has to learn of the new row before it can select it.
        table->RowsChanged();
        table->SelectRow(row);
      }
      break;
    case kRemove:
      if (event == fw::kEventHit && table != nullptr) {
        std::vector<int32_t> selected = SelectedRows(table);
        // Highest row first, so that a removal does not shift the rows still to be removed.
        std::sort(selected.rbegin(), selected.rend());
        for (const int32_t row : selected) d.current->RemoveRow(row);
        table->RowsChanged();
      }
      break;
    case kVertical:
      if (event == fw::kEventOpened) fw::ShowDialogItem(kVertical, VerticalKerningOn());
      if (event == fw::kEventHit && table != nullptr) {
        // Read from the box as the click left it: the value kept for a check box is only
        // brought up to date when the dialog reads it.
        const bool vertical = fw::GetDialogItemNumber(kVertical) != 0;
        // Switched before the boxes are refilled, because FillGlyphBoxes takes its names from
        // `current`. Edits in the list left behind stay in its own source until the dialog ends.
        d.current = vertical ? &d.vertical : &d.horizontal;
        // The glyph boxes list the names of the list shown.
        for (const int16_t box : {kFirstGlyph, kSecondGlyph}) {
          while (fw::GetPopupCount(box) > 0) fw::DeletePopupEntry(box, 1);
        }
        FillGlyphBoxes();
        table->SetSource(vertical ? d.vertical_handle : d.horizontal_handle);
        table->SelectRow(0);
        RowsChanged(nullptr, nullptr, 0);
      }
      break;
    default: break;
  }
  // The items open one after another: the first row is selected once the table and the
  // glyph boxes both exist.
  if (event == fw::kEventOpened && !d.row_chosen && table != nullptr && fw::GetPopupCount(kFirstGlyph) > 0) {
    d.row_chosen = true;
    table->SelectRow(0);
  }
  // The table's own notices reach the selection and rows observers, which bring the rest
  // in line.
  if (item != kPairsTable) UpdateState();
}

// The pair laid out in the preview box as the chosen offset sets it.
void DrawPair(HDC dc, const RECT& box) {
  PairsDialog& d = Dialog();
  const int32_t first = FirstChosen(), second = SecondChosen();
  if (first <= 0 || second <= 0) return;
  // The boxes give name positions, which are turned into characters to find the glyphs. If the
  // font lacks either one, the preview stays blank.
  const ObjRef a = FontGetChar(d.font, d.current->CharacterAt(first), nullptr, false);
  const ObjRef b = FontGetChar(d.font, d.current->CharacterAt(second), nullptr, false);
  if (a == kNullObject || b == kNullObject) return;
  // A pair that is not in the list yet is drawn with a gray of 0.7 in place of 0, which sets it
  // apart from a stored one.
  const double shade = ChosenPairRow() >= 0 ? 0 : 0.7;
  const bitmaps::PreviewGlyph g1 = bitmaps::PreviewGlyphOfCharacter(a), g2 = bitmaps::PreviewGlyphOfCharacter(b);
  const bitmaps::PreviewStyle style = bitmaps::PreviewStyleOfCharacter(a);
  const double offset = InternalToFontUnits(OffsetField()) / 65536.0;
  const bool vertical = d.current == &d.vertical;
  int top = box.top, bottom = box.bottom, left = box.left, right = box.right;
  // A quarter of the height is kept free above and below: a box 100 high leaves the middle 50 for
  // the glyphs.
  const int quarter = static_cast<int>(std::lround((bottom - top) / 4.0));
  top += quarter;
  bottom -= quarter;
  // Right and bottom are captured by reference, so rectangles made after the shrinking below
  // already have the smaller size.
  const auto rect_at = [&](int l, int t) {
    bitmaps::DrawInRect r{l, t, right, bottom};
    r.fill_gray = shade;
    r.stroke = false;
    r.vertical_mode = vertical;
    return r;
  };
  double scale_v = 0, scale_h = 0, scale = 0;
  if (!vertical) {
    // Side by side, the first glyph's fit to the height sets the scale. One above the other, both
    // must fit the width, so the smaller of their two scales is used.
    bitmaps::CharFitScales(g1, bottom - top, 0, &scale_v, &scale_h);
    scale = scale_v;
  } else {
    double s1 = 0, s2 = 0;
    bitmaps::CharFitScales(g1, 0, right - left, &scale_v, &s1);
    bitmaps::CharFitScales(g2, 0, right - left, &scale_v, &s2);
    scale = std::min(s1, s2);
  }
  double kern = offset * scale;
  // A first pass without a device context, from which only the returned sizes are used.
  const bitmaps::DrawnSize m1 = bitmaps::DrawCharInRect(nullptr, g1, style, rect_at(left, top));
  const bitmaps::DrawnSize m2 = bitmaps::DrawCharInRect(nullptr, g2, style, rect_at(left, top));
  const double a1 = vertical ? m1.height : m1.width, a2 = vertical ? m2.height : m2.width;
  const double start = vertical ? top : 0, room = vertical ? bottom - top : right - left;
  const double e1 = vertical ? std::abs(a1 + start) : a1, p2_laid = e1 + kern;
  // The span covered by both glyphs. Horizontally, widths of 60 and 50 with a kern of -10 put the
  // second glyph at 50, and the span runs from 0 to 100.
  const double extent = std::max(p2_laid + a2, e1) - std::min(start, p2_laid);
  // A strong negative kern can put the second glyph before the first: a width of 60 with a kern of
  // -70 starts it at -10.
  const bool second_first = vertical ? start <= p2_laid : p2_laid <= start;
  double p1 = 0, p2 = 0;
  if (extent <= room) {
    // The pair is centred in the room. With widths 60 and 50, a kern of -10 and a room of 200, the
    // margin is 50, so the first glyph starts at 50 and the second at 100, both counted from the
    // left edge.
    const double margin = (room - extent) / 2;
    if (second_first) {
      p2 = margin;
      p1 = margin - kern - a1;
    } else {
      p1 = margin;
      p2 = a1 + margin + kern;
    }
    p1 += vertical ? top : left;
    p2 += vertical ? top : left;
  } else {
    // Too long a pair is reduced to fit. A span of 400 in a room of 200 gives a ratio of 0.5, and
    // a height of 60 then loses 15 at the top and 15 at the bottom, leaving 30.
    const double ratio = room / extent;
    const double end = vertical ? bottom : right;
    const int shrink = static_cast<int>(std::lround((vertical ? right - left : bottom - top) * (1 - ratio) / 2));
    if (vertical) {
      left += shrink;
      right -= shrink;
    } else {
      top += shrink;
      bottom -= shrink;
    }
    kern *= ratio;
    // The reduced pair fills the whole room, so the leading glyph starts at the near edge and the
    // other one is placed back from the far edge by its reduced size.
    if (second_first) {
      p2 = vertical ? top : left;
      p1 = end - a1 * ratio;
    } else {
      p1 = vertical ? top : left;
      p2 = end - a2 * ratio;
    }
  }
  const auto draw = [&](const bitmaps::PreviewGlyph& glyph, double at) {
    // The position is cut to a whole pixel, and the glyph's rectangle runs from there to the far
    // edge.
    const int cut = static_cast<int>(at);
    bitmaps::DrawCharInRect(dc, glyph, style, vertical ? rect_at(left, cut) : rect_at(cut, top));
  };
  if (vertical) {
    draw(g2, p2);
    draw(g1, p1);
  } else {
    draw(g1, p1);
    draw(g2, p2);
  }
}

void DrawPreview(const DRAWITEMSTRUCT* item) {
  // The draw procedure is set for the dialog as a whole, so requests for other items are passed
  // over.
  if (item == nullptr || item->CtlID != static_cast<UINT>(kPreview)) return;
  RECT box = item->rcItem;
  FillRect(item->hDC, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A failure while drawing ends here and is dropped, so that painting cannot break off the
  // dialog; the edge below is still drawn.
  TryWithFrame([&] { DrawPair(item->hDC, box); }, [](int16_t, int32_t) {});
  DrawEdge(item->hDC, &box, EDGE_ETCHED, BF_RECT);
}

void DefineItems() {
  PairsDialog& d = Dialog();
  fw::DefineListTable(kPairsTable, 0, nullptr,
                      d.current == &d.vertical ? d.vertical_handle : d.horizontal_handle);
  fw::DefineStaticItem(kFirstCount);
  fw::DefineStaticItem(kSecondCount);
  fw::DefineStaticItem(kTotal);
  fw::DefineComboFromObject(kFirstGlyph, nullptr, 1, nullptr);
  fw::DefineComboFromObject(kSecondGlyph, nullptr, 1, nullptr);
  // The field and OffsetField both work in 16.16, shown with two decimals.
  fw::DefineFixedField(kOffset, 0, -kOffsetBound, kOffsetBound, 2);
  fw::DefineSpinButtons(kArrows, kOffset);
  fw::DefineButton(kAdd);
  fw::DefineButton(kRemove);
  fw::DefineStaticItem(kPreview);
  fw::DefineStaticItem(kMessage);
  // Ticked by the same preference that chose `current` in EditKerningPairs, so the box and the
  // list shown agree from the start.
  fw::DefineCheckBox(kVertical, VerticalKerningOn());
  fw::SetDialogDrawProc(DrawPreview);
  fw::SetItemsProcedure(PairsItemProcedure, {kPairsTable, kFirstGlyph, kSecondGlyph, kOffset, kAdd,
                                             kRemove, kVertical, kPreview});
}

}  // namespace

// Outside a run this is the horizontal list, since the cleanup sets `current` back to it.
KerningPairsSource& CurrentKerningPairsSource() { return *Dialog().current; }

bool EditKerningPairs(ObjRef font) {
  if (font == kNullObject) return false;
  PairsDialog& d = Dialog();
  // Offsets are shown in this font's units.
  const EmUnitScope scales = FontEmScope(font);
  d.font = font;
  // The sources are static and still hold the rows of the run before.
  d.horizontal.RemoveAllRows();
  d.vertical.RemoveAllRows();
  d.current = &d.horizontal;
  d.row_chosen = false;
  // Loading, editing and storing all happen within the life of `scales`, so the offsets go back in
  // the units they were read in.
  LoadKerningPairs(font, d.horizontal, false);
  // With vertical kerning on, its list is loaded too and is the one shown first.
  if (VerticalKerningOn()) {
    d.current = &d.vertical;
    LoadKerningPairs(font, d.vertical, true);
  }
  // Both lists are registered whatever the preference says, so that the cleanup always has two
  // handles to give back.
  d.horizontal_handle = RegisterTableSource(&d.horizontal, PairColumns());
  d.vertical_handle = RegisterTableSource(&d.vertical, PairColumns());
  // These observers are locals registered by address and have to be removed before the function
  // returns, which `forget` does on both ways out.
  fw::Observer selection(SelectionChanged, 0), rows(RowsChanged, 0);
  fw::AddObserver(&selection, TableNotificationName(kSelectionChanged));
  for (const TableNotification n : {kNumberOfRowsChanged, kItemAdded, kItemRemoved}) {
    fw::AddObserver(&rows, TableNotificationName(n));
  }
  int16_t ended = kCancelButton;
  const auto forget = [&] {
    fw::RemoveObserver(&selection, nullptr);
    fw::RemoveObserver(&rows, nullptr);
    UnregisterTableSource(d.horizontal_handle);
    UnregisterTableSource(d.vertical_handle);
    d.font = kNullObject;
    d.current = &d.horizontal;
  };
  WithCleanupOnFailure(
      [&] {
        ended = fw::RunDefinedDialog(
            kPairsDialog, kOkButton, kCancelButton, [](fw::DialogRecord*) { return true; },
            DefineItems);
        if (ended == kOkButton) {
          StoreKerningPairs(font, d.horizontal, false);
          // Stored under the same preference as it was loaded. With the preference off the
          // vertical list was not loaded, and storing it would put an empty list in place of the
          // font's own pairs.
          if (VerticalKerningOn()) StoreKerningPairs(font, d.vertical, true);
        }
      },
      forget);
  forget();
  return ended == kOkButton;
}

}  // namespace app::metrics
