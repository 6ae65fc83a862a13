/*
 * Edits a font document's metric classes in a table dialog and applies them on OK.
 * MetricsAssistanceRun loads the classes into the rows of the one shared run, registers those rows
 * as the table's source and starts the dialog. ItemProcedure and the file functions then change
 * the rows directly and reload the table to show it. Accept writes the rows back and applies the
 * classes, which has to happen before the run's rows are cleared.
 */
#include "app/metrics/metrics_assistance_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/metrics/equivalence_propagation.h"
#include "app/metrics/equivalence_tables.h"
#include "app/metrics/metrics_equivalence_source.h"
#include "app/metrics/metrics_table.h"
#include "app/metrics/win_table_view.h"
#include "bytes/text_conversion.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/alerts.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/resources.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;

constexpr int32_t kDialog = 3000, kAccelerators = 3100;
constexpr int16_t kOk = 1, kCancel = 2, kLoad = 101, kSave = 102, kInsert = 103, kDelete = 104, kTable = 105;
constexpr uint16_t kTagMetricsEquivalences = 43;

// The table source is registered with the address of rows, and the unit column points into units,
// so both must stay in place while the dialog runs.
struct AssistanceRun {
  ObjRef font = kNullObject;
  MetricsEquivalenceSource rows;
  int32_t handle = 0;
  std::vector<TableChoice> units;  // the unit column's entries, linked in order
};

AssistanceRun& ActiveRun() {
  static AssistanceRun run;
  return run;
}

std::vector<TableColumn> AssistanceColumns() {
  AssistanceRun& run = ActiveRun();
  run.units.clear();
  // The list does not tell its length: entries are read from 1 until the first empty text, so an
  // empty entry would hide those after it.
  for (int16_t n = 1;; ++n) {
    std::string line;
    ui::platform::ListItemText(line, "UnitsPercentMenu", n);
    if (line.empty()) break;
    run.units.push_back({line, nullptr});
  }
  // Linked only once the vector is complete, because push_back may move the entries and leave
  // earlier pointers dangling. With three entries 0 points to 1, 1 to 2, and the last keeps its
  // null.
  for (size_t i = 0; i + 1 < run.units.size(); ++i) run.units[i].next = &run.units[i + 1];
  const struct {
    int32_t kind, width;
    const char* title;
    const char* placeholder;
  } kColumns[] = {{kItemText, 40, "Base glyph", "Type name here"},
                  {kItemCheckBox, 20, "Left", ""},
                  {kItemCheckBox, 20, "Right", ""},
                  {kItemCheckBox, 20, "Width", ""},
                  {kItemText, 80, "Other glyphs in class", "Type names here"},
                  {kItemNumber, 40, "Offset", "Type offset here"},
                  {kItemChoice, 35, "Offset units", ""},
                  {kItemCheckBox, 35, "Link to base", ""},
                  {kItemCheckBox, 26, "Link all", ""}};
  // The count must match kColumns: the loop runs over this vector and indexes that table. The unit
  // choices below also rely on the position of "Offset units", index 6.
  std::vector<TableColumn> columns(9);
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].Init(static_cast<int32_t>(i), kColumns[i].kind, kColumns[i].width, 0);
    std::snprintf(columns[i].title, sizeof columns[i].title, "%s", kColumns[i].title);
    std::snprintf(columns[i].placeholder, sizeof columns[i].placeholder, "%s", kColumns[i].placeholder);
    run.rows.SetPlaceholder(static_cast<int32_t>(i), kColumns[i].placeholder);
  }
  columns[6].choices = run.units.empty() ? nullptr : &run.units[0];
  return columns;
}

WinTableView* Table() { return WinTableView::OfList(fw::DialogItemWindow(kTable)); }

// The file's rows are read and written with the font's scales current, so that offsets in
// units are shown in the user's units.
void LoadFile(WinTableView* table) {
  AssistanceRun& run = ActiveRun();
  const FileRef file = fw::PromptEquivalenceFileOpen(false);
  fw::BringDialogToTop();
  if (!file) return;
  const std::string path = MFileGetPathname(*file);
  if (!ImportMetricEquFile(path, FontGlyphCodeText(run.font), run.rows.rows)) {
    fw::AlertMessage(0, u"The file could not be read.", bytes::Utf8ToUtf16(path).c_str());
  }
  // Reloaded after a failed import too, so the table shows what the rows hold by then.
  table->ReloadData();
}

void SaveFile(WinTableView* table) {
  AssistanceRun& run = ActiveRun();
  const FileRef file = fw::PromptEquivalenceFileSave(run.font, false);
  fw::BringDialogToTop();
  if (!file) return;
  // Text still being typed is not in the rows yet and would be missing from the file. Cancelling
  // the prompt returns earlier and leaves the cell alone.
  table->CommitEditing();
  int error = 0;
  if (!WriteMetricEquFile(MFileGetPathname(*file), run.rows.rows, run.font, &error)) RaiseEquFileWriteFailure(error);
}

void ItemProcedure(int16_t event, int16_t item) {
  AssistanceRun& run = ActiveRun();
  WinTableView* table = Table();
  if (table == nullptr) return;
  // Any event on the table sets the Delete button anew, so it is enabled only while the selection
  // is an existing row. The buttons below react to hits alone.
  if (item == kTable) {
    const int32_t row = table->SelectedRow();
    fw::EnableDialogItem(kDelete, row >= 0 && row < run.rows.NumberOfRows());
    return;
  }
  if (event != fw::kEventHit) return;
  switch (item) {
    case kLoad: LoadFile(table); break;
    case kSave: SaveFile(table); break;
    case kInsert: {
      // Committed before the insertion, while the edited cell's row number still fits the rows.
      table->CommitEditing();
      const int32_t selected = table->SelectedRow();
      // A new row is in percent and linked to its base; after a selected row it copies that
      // row's metrics, base and offset.
      MetricEquRow row{kMetEquPercent | kMetEquLinkBase, {}, {}, 0};
      if (selected >= 0 && selected < run.rows.NumberOfRows()) {
        const MetricEquRow& from = run.rows.rows[static_cast<size_t>(selected)];
        row = {from.flags, from.base, {}, from.offset};
      }
      const int32_t added = run.rows.InsertRowAt(selected >= 0 ? selected : -1, row);
      // The table must know of the new row before it can be selected and its base glyph cell
      // opened for typing.
      table->ReloadData();
      table->SelectRow(added);
      table->EditCell(added, 0);
      break;
    }
    case kDelete: {
      // The first call only counts the selected rows; the second fills the vector sized from that
      // count.
      const int32_t count = table->SelectedRows(nullptr, 0);
      std::vector<int32_t> rows(static_cast<size_t>(std::max(count, 0)));
      if (count > 0) table->SelectedRows(rows.data(), count);
      table->EndEditing();
      // Sorting through reverse iterators gives descending order, so a removal does not shift the
      // rows still to go. For rows 2 and 5, removing 2 first would leave the old row 5 at index 4.
      std::sort(rows.rbegin(), rows.rend());
      for (const int32_t row : rows) run.rows.RemoveRow(row);
      table->SelectRow(-1);
      table->ReloadData();
      break;
    }
    default: break;
  }
}

bool CommitTypedCell(fw::DialogRecord*) {
  if (WinTableView* table = Table()) table->CommitEditing();
  return true;
}

void Accept(ObjRef font) {
  // Stored first, so that the classes read from the document below include the edited rows.
  // Without a document nothing is marked or applied.
  StoreMetricEquivalences(font, ActiveRun().rows);
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  const ObjRef classes =
      document != kNullObject ? TagObjectIfKnown(document, kTagMetricsEquivalences) : kNullObject;
  if (document == kNullObject) return;
  // The classes and the glyphs they change are the document's: it must know it changed.
  DocMakeDirty(document, true);
  if (classes != kNullObject) ApplyMetricEquivalences(classes, font, QlmDocDM(document), -1);
}

}  // namespace

MetricsEquivalenceSource& MetricsAssistanceRows() {
  return ActiveRun().rows;
}

bool MetricsAssistanceRun(ObjRef font) {
  if (font == kNullObject) return false;
  AssistanceRun& run = ActiveRun();
  run.font = font;
  run.rows.rows.clear();
  // Offsets in units are shown in this font's units.
  const EmUnitScope scales = FontEmScope(font);
  LoadMetricEquivalences(font, run.rows);
  run.handle = RegisterTableSource(&run.rows, AssistanceColumns());
  // Runs on failure as well as after a normal end, so the registered source does not outlive the
  // run and the shared rows are empty for the next one.
  const auto forget = [&] {
    UnregisterTableSource(run.handle);
    run.rows.rows.clear();
    run.font = kNullObject;
  };
  int16_t ended = kCancel;
  WithCleanupOnFailure(
      [&] {
        ended = fw::RunDefinedDialog(kDialog, kOk, kCancel, CommitTypedCell, [&] {
          fw::DefineListTable(kTable, 0, nullptr, run.handle);
          for (const int16_t button : {kInsert, kDelete, kLoad, kSave}) fw::DefineButton(button);
          fw::SetDialogAccelerators(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(kAccelerators)));
          fw::SetItemsProcedure(ItemProcedure, {kTable, kInsert, kDelete, kLoad, kSave});
        });
        if (ended == kOk) Accept(font);
      },
      forget);
  forget();
  return ended == kOk;
}

}  // namespace app::metrics
