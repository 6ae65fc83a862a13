/*
 * Runs a modal dialog over one static set of rows, which the table shows and the item procedure
 * edits in place. EditKerningEquivalences loads the rows, registers them as the table's source and
 * runs the dialog; on OK, ReadChoice commits the open cell and reads the check box, then Apply
 * stores the rows and sends the font's kerning through the resulting classes. Because the state is
 * shared, one run must end before the next begins.
 */
#include "app/metrics/kerning_assistance_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/metrics/equivalence_propagation.h"
#include "app/metrics/equivalence_tables.h"
#include "app/metrics/kerning_equivalence_source.h"
#include "app/metrics/win_table_view.h"
#include "bytes/text_conversion.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/alerts.h"
#include "winapi/resources.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;

constexpr int32_t kDialog = 4000;
constexpr int16_t kOk = 1, kCancel = 2, kLoad = 101, kSave = 102, kInsert = 103, kDelete = 104, kTable = 105,
                  kCreatePairs = 106;
constexpr uint16_t kTagFirstEquivalences = 33, kTagSecondEquivalences = 34;

struct AssistanceRun {
  ObjRef font = kNullObject;
  KerningEquivalenceSource rows;
  int32_t handle = 0;
  // Set by ReadChoice when the dialog is accepted, then written out by Apply.
  bool create = true;
};

// The dialog's callbacks carry no context of their own, so they reach the font, rows and table
// handle through this single object.
AssistanceRun& Run() {
  static AssistanceRun run;
  return run;
}

// The order matters: GetItemData and SetItemData tell the columns apart by index, 0 to 3, not by
// tag. The placeholders go to the row source as well, which answers the table's requests for them.
std::vector<TableColumn> Columns() {
  const struct {
    int32_t tag, kind, width;
    const char* title;
    const char* placeholder;
  } kColumns[] = {{ColumnTag("glf1"), kItemText, 100, "First equivalence glyphs", "Type names here"},
                  {ColumnTag("flg1"), kItemCheckBox, 25, "Link all", ""},
                  {ColumnTag("glf2"), kItemText, 100, "Second equivalence glyphs", "Type names here"},
                  {ColumnTag("flg2"), kItemCheckBox, 25, "Link all", ""}};
  std::vector<TableColumn> columns(4);
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].Init(kColumns[i].tag, kColumns[i].kind, kColumns[i].width, 0);
    std::snprintf(columns[i].title, sizeof columns[i].title, "%s", kColumns[i].title);
    std::snprintf(columns[i].placeholder, sizeof columns[i].placeholder, "%s", kColumns[i].placeholder);
    Run().rows.SetPlaceholder(static_cast<int32_t>(i), kColumns[i].placeholder);
  }
  return columns;
}

// The result can be null, so callers test it before use.
WinTableView* Table() { return WinTableView::OfList(fw::DialogItemWindow(kTable)); }

void ReportUnreadable(const std::string& path) {
  fw::AlertMessage(0, u"The file could not be read.", bytes::Utf8ToUtf16(path).c_str());
}

void ItemProcedure(int16_t event, int16_t item) {
  AssistanceRun& run = Run();
  WinTableView* table = Table();
  // An event of the table itself, or one that comes while there is no table, does no more than
  // bring the Delete button up to date. The range test keeps it disabled when the selected row is
  // -1 or past the last row.
  if (item == kTable || table == nullptr) {
    if (table != nullptr) {
      const int32_t row = table->SelectedRow();
      fw::EnableDialogItem(kDelete, row >= 0 && row < run.rows.NumberOfRows());
    }
    return;
  }
  if (event != fw::kEventHit) return;
  switch (item) {
    case kLoad:
      if (const FileRef file = fw::PromptEquivalenceFileOpen(true)) {
        fw::BringDialogToTop();
        const std::string path = MFileGetPathname(*file);
        // The table is reloaded after a failed import too, so that it shows whatever the rows hold
        // by then.
        if (!ImportKernEquFile(path, run.rows.rows)) ReportUnreadable(path);
        table->ReloadData();
      } else {
        fw::BringDialogToTop();
      }
      break;
    case kSave:
      if (const FileRef file = fw::PromptEquivalenceFileSave(run.font, true)) {
        fw::BringDialogToTop();
        // Text still being typed is not in the rows yet; without this step the file would miss it.
        table->CommitEditing();
        int error = 0;
        if (!WriteKernEquFile(MFileGetPathname(*file), run.rows.rows, run.font, &error)) RaiseEquFileWriteFailure(error);
      } else {
        fw::BringDialogToTop();
      }
      break;
    case kInsert: {
      table->CommitEditing();
      const int32_t selected = table->SelectedRow();
      // With no row selected the new row is empty with both boxes ticked. With one selected it
      // starts as a copy of that row, so a similar class can be made by editing the copy.
      KernEquRow row{kKernEquLinkAll, kKernEquLinkAll, {}, {}};
      if (selected >= 0 && selected < run.rows.NumberOfRows()) row = run.rows.rows[static_cast<size_t>(selected)];
      const int32_t added = run.rows.InsertRowAt(selected >= 0 ? selected : -1, row);
      table->ReloadData();
      table->SelectRow(added);
      table->EditCell(added, table->ColumnOfTag(ColumnTag("glf1")));
      break;
    }
    case kDelete: {
      // The first call, without a buffer, only asks for the count; the second fills a vector of
      // that size.
      const int32_t count = table->SelectedRows(nullptr, 0);
      std::vector<int32_t> rows(static_cast<size_t>(std::max(count, 0)));
      if (count > 0) table->SelectedRows(rows.data(), count);
      // Editing ends before any row goes, so that no open cell outlives its row.
      table->EndEditing();
      // Rows are removed from the highest index down, since each removal moves the later ones up:
      // with 2 and 5 selected, taking out 2 first would turn 5 into 4.
      std::sort(rows.rbegin(), rows.rend());
      for (const int32_t row : rows) run.rows.RemoveRow(row);
      table->ReloadData();
      break;
    }
    default: break;
  }
}

// A typed cell still open counts; the choice is read from the box as it shows now (a click
// on a check box changes the control, not the value the dialog keeps for it).
bool ReadChoice(fw::DialogRecord*) {
  if (WinTableView* table = Table()) table->CommitEditing();
  Run().create = fw::GetDialogItemNumber(kCreatePairs) != 0;
  return true;
}

// The classes are stored first and then read back from the document, so the kerning is worked out
// from what was really kept, not from the raw rows.
void Apply(ObjRef font, uint8_t* stored_choice) {
  AssistanceRun& run = Run();
  StoreKerningEquivalences(font, run.rows);
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  if (document == kNullObject) return;
  if (stored_choice != nullptr) *stored_choice = run.create ? 1 : 0;
  // Bit 0 of the flags holds the choice and the other bits stay as they are: flags of 6 become 7
  // with the box ticked, and 7 becomes 6 without it.
  PutLong(document, kTagFlags, 0, (TagLong(document, kTagFlags) & ~1) | (run.create ? 1 : 0));
  DocMakeDirty(document, true);
  const ObjRef firsts = TagObjectIfKnown(document, kTagFirstEquivalences),
               seconds = TagObjectIfKnown(document, kTagSecondEquivalences);
  // With either class list absent the choice is still remembered, but no pair is touched.
  if (firsts == kNullObject || seconds == kNullObject) return;
  const ObjRef kerning = TagObjectIfKnown(font, kTagKernPairs);
  ApplyKerningEquivalences(firsts, seconds, kerning, run.create);
  // Posted last, so that whoever listens finds the kerning already changed.
  facts::PostAppFact(facts::FactName(facts::Fact::kDictChanged), kerning);
}

}  // namespace

KerningEquivalenceSource& KerningAssistanceRows() { return Run().rows; }

void KerningAssistanceBlockDefaults(std::span<uint8_t> block) {
  std::fill(block.begin(), block.end(), uint8_t{0});
  if (!block.empty()) block[0] = 1;
}

bool EditKerningEquivalences(ObjRef font, uint8_t* stored_choice, bool use_stored) {
  if (font == kNullObject) return false;
  AssistanceRun& run = Run();
  run.font = font;
  // Loading only appends rows, so the list has to be empty first.
  run.rows.rows.clear();
  LoadKerningEquivalences(font, run.rows);
  run.handle = RegisterTableSource(&run.rows, Columns());
  // The box starts ticked unless the caller both supplies a remembered choice and asks for it to
  // be used.
  const bool create = use_stored && stored_choice != nullptr ? *stored_choice != 0 : true;
  // Handed over as the cleanup for a failure and also called after a normal end, so that the table
  // handle is given back and the rows are emptied either way.
  const auto forget = [&] {
    UnregisterTableSource(run.handle);
    run.rows.rows.clear();
    run.font = kNullObject;
  };
  int16_t ended = kCancel;
  WithCleanupOnFailure(
      [&] {
        ended = fw::RunDefinedDialog(kDialog, kOk, kCancel, ReadChoice, [&] {
          fw::DefineListTable(kTable, 0, nullptr, run.handle);
          fw::DefineCheckBox(kCreatePairs, create);
          for (const int16_t button : {kInsert, kDelete, kLoad, kSave}) fw::DefineButton(button);
          fw::SetDialogAccelerators(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(4100)));
          fw::SetItemsProcedure(ItemProcedure, {kTable, kInsert, kDelete, kLoad, kSave});
        });
        // Apply runs inside the guarded part, so a failure while storing is followed by the same
        // cleanup.
        if (ended == kOk) Apply(font, stored_choice);
      },
      forget);
  forget();
  return ended == kOk;
}

}  // namespace app::metrics
