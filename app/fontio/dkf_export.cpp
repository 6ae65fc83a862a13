#include "app/fontio/dkf_export.h"

#include <cstddef>
#include <memory>

#include "app/fontio/export_prompt.h"
#include "bridge/document_sender.h"
#include "fontlib/formats/library_write.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/framework/work/progress_window.h"

namespace fontio {

namespace {

constexpr int16_t kDkfProgressDialog = 146;
constexpr int16_t kDkfProgressCountMode = 1;
constexpr int kPrefAsianFontEditing = 25;
constexpr char kFilter[] = "Zentrak font file (*.dkf)|*.dkf|";

DkfExportPrompt& DkfPrompt() {
  static DkfExportPrompt prompt;
  return prompt;
}

}  // namespace

// The export sets entries 7, 29, 31 and 91 of the option block (numbered from 0).
static_assert(offsetof(fontlib::ExportOptions, kernFeature) == 7 * 4 &&
              offsetof(fontlib::ExportOptions, ttOption200) == 29 * 4 &&
              offsetof(fontlib::ExportOptions, type1Encoding) == 31 * 4 &&
              offsetof(fontlib::ExportOptions, verticalMetrics) == 91 * 4);

int32_t WriteDkfExport(ObjRef font, const std::string& path) {
  fontlib::ExportOptions options;
  fontlib::ClearExportOptions(&options);
  options.kernFeature = 0;
  options.ttOption200 = 1;
  options.type1Encoding = 0;
  options.verticalMetrics = static_cast<int32_t>(GetPref(kPrefAsianFontEditing));
  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  settings.encodingRange = 2;
  settings.twoSpecialGlyphs = 1;
  settings.standardNames = 0;
  settings.symbol = 0;
  std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(bridge::NewQlm2ZTTransfer(font, &settings));
  if (transfer == nullptr) return fontlib::kWriteNoFont;
  return fontlib::WriteFontFile(nullptr, path.c_str(), fontlib::kWriteKindDkf, bridge::GenerationProgress,
                                transfer.get(), &options);
}

void SetDkfExportPrompt(DkfExportPrompt prompt) {
  DkfPrompt() = std::move(prompt);
}

void ExportZentrakFont(ObjRef font, const std::string& defaultName) {
  if (font == kNullObject) return;
  const std::string path =
      DkfPrompt() ? DkfPrompt()(defaultName) : AskExportPath(kFilter, defaultName, "dkf");
  if (path.empty()) return;
  // The library writes beside the target and renames when complete, so an existing file is
  // replaced only by a finished one and stays as it was when the export fails.
  int32_t status = 0;
  WithCleanupOnFailure(
      [&] {
        ui::framework::ProgressOpen(kDkfProgressDialog, kDkfProgressCountMode, 0, 0, 0, true,
                                    false);
        ui::framework::ProgressSetText("Exporting Zentrak font file...");
        status = WriteDkfExport(font, path);
      },
      [] { ui::framework::ProgressClose(); });
  ui::framework::ProgressClose();
  if (status != 0) {
    ShowAlert(kAlertError, {}, "The font could not be written to \"%@\".", "", {path});
  }
}

}  // namespace fontio
