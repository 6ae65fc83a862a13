/*
 * Connects menu messages on the document view class to handlers that open metrics dialogs for the
 * current font. The handlers ignore their arguments, ask the documents module for the font and
 * return 0. Two of them share a template that unpacks a preference block into a settings record,
 * runs the dialog and packs the record again.
 */
#include "app/metrics/metrics_menu_commands.h"

#include "app/documents/document_view.h"
#include "app/metrics/auto_kern_dialog.h"
#include "app/metrics/auto_settings_blocks.h"
#include "app/metrics/auto_space_dialog.h"
#include "app/metrics/kerning_assistance_dialog.h"
#include "app/metrics/kerning_pairs_dialog.h"
#include "app/metrics/metrics_assistance_dialog.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"

namespace app::metrics {
namespace {

// The dialog records no undo step, so the document must at least know it changed.
void MarkChanged(ObjRef font) {
  if (const ObjRef document = TagObjectIfKnown(font, kTagDocument)) DocMakeDirty(document, true);
}

intptr_t DoEditKerning(uint32_t, MessageArgs) {
  const ObjRef font = documents::CurrentFont();
  // Only a true result marks the document, so a dialog that reports no change leaves its state
  // alone.
  if (font != kNullObject && EditKerningPairs(font)) MarkChanged(font);
  return 0;
}

intptr_t DoKerningEquivalences(uint32_t, MessageArgs) {
  const ObjRef font = documents::CurrentFont();
  if (font == kNullObject) return 0;
  EditKerningEquivalences(font, static_cast<uint8_t*>(GetPrefPtr(kPrefCreateKerningPairs)),
                          GetPref(kPrefRememberValues) != 0);
  return 0;
}

intptr_t DoMetricsEquivalences(uint32_t, MessageArgs) {
  MetricsAssistanceRun(documents::CurrentFont());
  return 0;
}

// Auto space and auto kern keep their last choices in their preference records; the records
// are used when dialogs open with the values last used, and written back only when the
// dialog is confirmed.
template <class Settings, class Run>
void RunWithRecord(int number, Settings (*from_block)(const uint8_t*), void (*to_block)(const Settings&, uint8_t*),
                   Run run) {
  // This pointer is used again after run returns, so the block must stay in place while the dialog
  // is open. Without a block the record starts from its defaults and nothing is kept.
  auto* block = static_cast<uint8_t*>(GetPrefPtr(number));
  Settings record = block != nullptr ? from_block(block) : Settings{};
  // The record is read from the block even when remembering is off; only this flag tells run the
  // difference.
  const bool initialised = block != nullptr && GetPref(kPrefRememberValues) != 0;
  const auto keep = [&] {
    if (block != nullptr) to_block(record, block);
  };
  // keep is handed over for the failure path and called below for the normal one.
  WithCleanupOnFailure([&] { run(documents::CurrentFont(), record, initialised); }, keep);
  keep();
}

intptr_t DoAutoSpace(uint32_t, MessageArgs) {
  RunWithRecord<AutoSpaceSettings>(kPrefAutoSpaceSettings, AutoSpaceSettingsFromBlock, AutoSpaceSettingsToBlock,
                                   RunAutoSpace);
  return 0;
}

intptr_t DoAutoKern(uint32_t, MessageArgs) {
  RunWithRecord<AutoKernSettings>(kPrefAutoKernSettings, AutoKernSettingsFromBlock, AutoKernSettingsToBlock,
                                  RunAutoKern);
  return 0;
}

}  // namespace

void InstallMetricsMenuCommands() {
  struct Row {
    MessageId message;
    Method method;
  };
  // A new command needs a handler above and a row here.
  static constexpr Row kRows[] = {
      {kMsgDoEditKerning, DoEditKerning},
      {kMsgDoKerningEquivalences, DoKerningEquivalences},
      {kMsgDoMetricsEquivalences, DoMetricsEquivalences},
      {kMsgDoAutoSpace, DoAutoSpace},
      {kMsgDoAutoKern, DoAutoKern},
  };
  for (const Row& row : kRows) DefineMethod(kClassQKView, row.message, row.method);
}

}  // namespace app::metrics
