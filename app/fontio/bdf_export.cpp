#include "app/fontio/bdf_export.h"

#include <cstddef>
#include <memory>

#include "app/fontio/export_prompt.h"
#include "bridge/document_sender.h"
#include "fontlib/formats/bdf_writer.h"
#include "fontlib/formats/library_write.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/progress_window.h"

namespace fontio {

namespace {

constexpr int16_t kProgressDialog = 146;
constexpr int16_t kProgressCountMode = 1;
constexpr int32_t kProgressSteps = 127;
constexpr size_t kMostSizes = 127;

BdfExportPrompt& Prompt() {
  static BdfExportPrompt prompt;
  return prompt;
}

BdfExportChoice AskBdfPath(const std::string& defaultName, const std::vector<int16_t>& sizes) {
  std::vector<int16_t> record(kMostSizes + 1, 0);
  record[0] = static_cast<int16_t>(sizes.size());
  std::copy(sizes.begin(), sizes.end(), record.begin() + 1);
  const FileRef chosen = ui::framework::PromptExportBDF(defaultName, record.data());
  if (!chosen) return {};
  return {MFileGetPathname(*chosen), record[1]};
}

}  // namespace

std::vector<int16_t> CollectBitmapSizes(ObjRef document) {
  const ObjRef strikes = document != kNullObject ? TagObject(document, kTagBitmapFonts) : kNullObject;
  std::vector<int16_t> sizes;
  for (int32_t i = 0; strikes != kNullObject && i < MListSize(strikes) && sizes.size() < kMostSizes; ++i) {
    if (const ObjRef strike = MListAt(strikes, i)) sizes.push_back(static_cast<int16_t>(TagLong(strike, kTagEm)));
  }
  return sizes;
}

// The export sets entries 3, 29, 31 and 40 of the option block (numbered from 0).
static_assert(offsetof(fontlib::ExportOptions, field4) == 3 * 4 && offsetof(fontlib::ExportOptions, ttOption200) == 29 * 4 &&
              offsetof(fontlib::ExportOptions, type1Encoding) == 31 * 4 && offsetof(fontlib::ExportOptions, field41) == 40 * 4);

int32_t WriteBdfExport(ObjRef font, const std::string& path, int32_t pixels) {
  fontlib::ExportOptions options;
  fontlib::ClearExportOptions(&options);
  options.ttOption200 = 1;
  options.type1Encoding = 0;
  options.field4 = 1;
  options.field41 = 1;
  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  settings.encodingRange = 2;
  settings.strikeOnly = pixels;
  std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(bridge::NewQlm2ZTTransfer(font, &settings));
  if (transfer == nullptr) return fontlib::kBDFNoFont;
  // Lines end in a line feed, as the format's readers (bdftopcf, the X server's font tools)
  // require: the options' default, a lone carriage return, leaves a file of one line to them.
  return fontlib::WriteBDFFont(nullptr, path.c_str(), transfer.get(), pixels, fontlib::BDFLineEnds::kLF);
}

void SetBdfExportPrompt(BdfExportPrompt prompt) { Prompt() = std::move(prompt); }

void ExportBDF(ObjRef font) {
  if (font == kNullObject) return;
  const std::vector<int16_t> sizes = CollectBitmapSizes(TagObject(font, kTagDocument));
  if (sizes.empty()) return;
  const std::string defaultName = ExportDefaultName(font, ".bdf");
  const BdfExportChoice choice = Prompt() ? Prompt()(defaultName, sizes) : AskBdfPath(defaultName, sizes);
  if (choice.path.empty()) return;
  int32_t result = 0;
  WithCleanupOnFailure(
      [&] {
        ui::framework::ProgressOpen(kProgressDialog, kProgressCountMode, kProgressSteps, 0, 0, true, false);
        ui::framework::ProgressSetText("Exporting bitmaps...");
        result = WriteBdfExport(font, choice.path, choice.pixels);
      },
      [] { ui::framework::ProgressClose(); });
  ui::framework::ProgressClose();
  if (result != fontlib::kBDFWritten) {
    ShowAlert(kAlertError, {}, "The bitmaps could not be written to \"%@\".", "", {choice.path});
  }
}

}  // namespace fontio
