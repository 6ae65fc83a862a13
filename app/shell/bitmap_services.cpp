#include "app/shell/bitmap_services.h"

#include <string>
#include <vector>

#include "app/bitmaps/bit_edit_tools.h"
#include "app/bitmaps/bitmap_window.h"
#include "app/documents/document_view.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "generate/bdf_generator.h"
#include "generate/fon_import.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_progress.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/tag_access.h"
#include "model/document/bitmap_sizes.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/work/progress_window.h"

namespace app::shell {
namespace {

constexpr int16_t kProgressDialog = 146;
constexpr int16_t kProgressCountMode = 1;

// An already open progress window is taken over for the strike work and given back after it.
struct Reuse {
  bool taken_over = false;
  std::string text;
};
std::vector<Reuse>& Nesting() {
  static std::vector<Reuse> nesting;
  return nesting;
}

void Open(int32_t steps, const char* text) {
  Reuse reuse;
  if (ui::framework::ProgressIsOpen()) {
    reuse.taken_over = true;
    ui::framework::ProgressGetText(reuse.text, ui::framework::kProgressTextUnits);
    ui::framework::PushProgressState();
    ui::framework::ProgressSetMax(0, steps, true);
  } else {
    ui::framework::ProgressOpen(kProgressDialog, kProgressCountMode, steps, 0, 0, false, false);
  }
  Nesting().push_back(reuse);
  ui::framework::ProgressSetText(text);
}

void Step() { ui::framework::ProgressAdvance(0, 1); }

void Close() {
  if (Nesting().empty()) return;
  const Reuse reuse = Nesting().back();
  Nesting().pop_back();
  if (!reuse.taken_over) return ui::framework::ProgressClose();
  ui::framework::PopProgressState();
  ui::framework::ProgressSetText(reuse.text);
}

// The numbers of the characters of the application's "CharSelection".
std::vector<int32_t> Selection() {
  std::vector<int32_t> numbers;
  const ObjRef list = facts::PeekAppFact(facts::FactName(facts::Fact::kCharSelection));
  if (list == kNullObject || !IsKindOf(list, kClassMList)) return numbers;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef ch = MListAt(list, i)) numbers.push_back(TagLong(ch, kTagCharNum));
  }
  return numbers;
}

// File ▸ Import ▸ Bitmaps…: the strikes of a Windows raster font file into the current font's
// document.
intptr_t DoImportBitmapsMethod(uint32_t, MessageArgs) {
  const ObjRef font = documents::CurrentFont();
  if (font != kNullObject) generate::DoImportBitmapsFromFon(font);
  return 0;
}

// The "Bitmap Information" dialog (171): the strike sizes as a text (item 5, labelled by item
// 4), checked when the dialog is closed with OK, then applied to the document.
constexpr int16_t kSizesDialog = 171, kSizesOk = 1, kSizesCancel = 2, kSizesLabel = 4, kSizesText = 5;
constexpr int kLongestSizesText = 255;

std::string& SizesText() {
  static std::string text;
  return text;
}

bool CheckSizes(ui::framework::DialogRecord*) {
  const std::string text = ui::framework::ReadDialogItemText(kSizesText).substr(0, kLongestSizesText);
  if (!ValidateBitmapSizesText(text)) {
    ui::framework::FocusAndSelectItem(kSizesText);
    return false;
  }
  SizesText() = text;
  return true;
}

void RunBitmapSizesDialog(ObjRef font) {
  std::string text;
  GetBitmapFontSizesText(font, &text);
  ui::framework::BeginDialog(kSizesOk, kSizesCancel, 0, 0);
  int16_t answer = kSizesCancel;
  WithCleanupOnFailure(
      [&] {
        ui::framework::DefineValueLabel(kSizesLabel);
        ui::framework::DefineTextItemMaxLen(kSizesText, text.c_str(), kLongestSizesText);
        ui::framework::LinkItemsToGroup(kSizesText, {kSizesLabel});
        answer = ui::framework::RunModalDialog(kSizesDialog, CheckSizes);
      },
      [] { ui::framework::CloseDialog(); });
  ui::framework::TearDownDialog();
  if (answer != kSizesOk) return;
  ui::framework::SetBusyCursor(true);
  WithCleanupOnFailure([&] { DocSetBitmapSizes(SizesText(), font, true); },
                       [] { ui::framework::SetBusyCursor(false); });
  ui::framework::SetBusyCursor(false);
}

// Element ▸ Bitmap info…
intptr_t DoBitmapInfoMethod(uint32_t, MessageArgs) {
  const ObjRef font = documents::CurrentFont();
  if (font != kNullObject) BitmapSizesDialog(font);
  return 0;
}

}  // namespace

void AttachBitmapClassMethods() {
  bitmaps::InstallStrikeMethods();
  bitmaps::InstallStrikeUpdate(&bitmaps::CloseBitmapWindows);
  generate::InstallBDFGeneratorMethods();
  bitmaps::InstallBitEditToolMethods();
  bitmaps::InstallBitmapWindowMethods();
  DefineMethod(kClassQKView, kMsgDoImportBitmaps, DoImportBitmapsMethod);
  DefineMethod(kClassQKView, kMsgDoBitmapInfo, DoBitmapInfoMethod);
  SetBitmapSizesDialogRunner(&RunBitmapSizesDialog);
}

void InstallBitmapServices() {
  bitmaps::SetStrikeProgressHost({&Open, &Step, &Close, &Selection});
}

void ReleaseBitmapServices() {
  bitmaps::SetStrikeProgressHost({});
  Nesting().clear();
}

}  // namespace app::shell
