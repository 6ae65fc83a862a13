#include "generate/opentype_class.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "bridge/autohint_service.h"
#include "bridge/document_sender.h"
#include "bridge/opentype_reader.h"
#include "bridge/opentype_writer.h"
#include "fontlib/formats/library_write.h"
#include "generate/generate_options.h"
#include "generate/generation_run.h"
#include "generate/output_files.h"
#include "generate/ps_font_generator_class.h"
#include "model/hints/char_hints.h"
#include "opentype/io_stream.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/platform/services/program_files.h"

namespace generate {
namespace {

constexpr int32_t kOpenTypeFileType = 26;
constexpr int kPrefSignFonts = 62;
constexpr uint32_t kRebuildHints = 0x1;
constexpr int32_t kSymbolEncoding = 7;
constexpr uint16_t kAlertError = 0x30;

struct OpenTypeState {
  OpenTypeFileServices services;
  uint32_t flags = 0;
};

OpenTypeState& State() {
  static OpenTypeState state;
  return state;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}


void ReportWriterStopped(const std::string& path) {
  ShowAlert(kAlertError, {}, "Cannot generate font.",
            "The OpenType writer stopped before the font was complete; \"" + path + "\" was not written.", {});
}

// The library's view of the document font and the generation's choices; null when the font
// could not be walked.
std::unique_ptr<bridge::Qlm2ZTTransfer> PrepareLibraryFont(ObjRef font, const std::string& path,
                                                           const GenerateFontsOptions& options) {
  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  settings.encodingRange = 0;
  settings.outputPath = path.c_str();
  settings.wantFeatureFile = 1;
  settings.standardNames = CurrentGenerationRun().glyph_names == kGlyphNamesPdf ? 1 : 0;
  settings.symbol = options.symbol_encoding != 0 ? kSymbolEncoding : 0;
  settings.fourSpecialGlyphs = 0;
  settings.twoSpecialGlyphs = 1;
  std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(bridge::NewQlm2ZTTransfer(font, &settings));
  // The dialog's choice stands: its feature file only when it took it as readable, else none.
  const GenerationRun& run = CurrentGenerationRun();
  if (transfer != nullptr) {
    const bool chosen = run.layout == kLayoutFeatureFile && !run.bridge_feature_path.empty();
    transfer->SetFeatureFile(chosen ? run.bridge_feature_path.c_str() : nullptr);
  }
  return transfer;
}

// Writes the file; answers whether a new file now stands at `path`.
bool WriteLibraryFont(ObjRef font, const std::string& path) {
  const GenerateFontsOptions options = CurrentGenerationRun().options != nullptr ? *CurrentGenerationRun().options
                                                                                  : StoredGenerateOptions();
  std::unique_ptr<bridge::Qlm2ZTTransfer> transfer = PrepareLibraryFont(font, path, options);
  if (transfer == nullptr) {
    ReportWriterStopped(path);
    return false;
  }
  fontlib::ExportOptions exportOptions;
  fontlib::ClearExportOptions(&exportOptions);
  exportOptions.subroutinize = options.subroutines != 0 ? 1 : 0;
  exportOptions.useFeatureFile = transfer->GetFeatureFile() != nullptr ? 1 : 0;
  int32_t result = 0;
  WithCleanupOnFailure(
      [&] {
        result = fontlib::WriteFontFile(nullptr, path.c_str(), fontlib::kWriteKindOpenType, bridge::GenerationProgress,
                                        transfer.get(), &exportOptions);
      },
      [&] { bridge::RemoveExportedFeatureFile(transfer.get()); });
  bridge::RemoveExportedFeatureFile(transfer.get());
  if (result == fontlib::kWriteException) {
    ReportWriterStopped(path);
    return false;
  }
  if (result != 0) Failure(static_cast<int16_t>(result), 0);
  return true;
}

void FinishWrittenFont(ObjRef font, const std::string& path) {
  OpenTypeFileServices& services = State().services;
  if (services.export_licence) services.export_licence(font, path);
  if (GetPref(kPrefSignFonts) == 0) return;
  if (!services.sign) PendingService("font signing (SignFontFile)", "font signing (signing/)");
  const int32_t signed_result = services.sign(font, path);
  if (signed_result != 0) Failure(static_cast<int16_t>(signed_result), 0);
}

intptr_t FontReadMethod(uint32_t, MessageArgs a) {
  const StreamRef stream = AsStream(a.Obj(0));
  if (stream == nullptr) return 0;
  otf::IOMStream io(*stream);
  const ObjRef font = bridge::ReadOpenTypeFont(io);
  if (font != kNullObject && State().services.import_licence) State().services.import_licence(font, MStreamFilePath(*stream));
  return font;
}

intptr_t FontWriteMethod(uint32_t, MessageArgs a) {
  const StreamRef stream = AsStream(a.Obj(1));
  if (stream == nullptr) return 0;
  otf::IOMStream io(*stream);
  const int32_t result = bridge::WriteOpenTypeFont(io, a.Obj(0), ui::platform::ProductNameAndVersion());
  if (result != 0) Failure(static_cast<int16_t>(result), 0);
  return 0;
}

intptr_t GenerateFontMethod(uint32_t, MessageArgs a) {
  const auto* request = a.Ptr<const GenerateFontRequest>(1);
  GenerateOpenTypeFont(a.Obj(0), request != nullptr ? request->flags : 0);
  return 0;
}

intptr_t NothingMethod(uint32_t, MessageArgs) { return 0; }

}  // namespace

void SetOpenTypeFileServices(OpenTypeFileServices services) { State().services = std::move(services); }

uint32_t OpenTypeGenerationFlags() { return State().flags; }

void GenerateOpenTypeFont(ObjRef font, uint32_t flags) {
  State().flags = flags;
  if ((flags & kRebuildHints) != 0) {
    const bridge::KitQuestionsAhead ahead(font);
    FontUpdateGlyphHints(font, 0);
  }
  const std::string path = MakeOutputFileName(font, nullptr, kOpenTypeFileType, 0);
  bool written = false;
  WithCleanupOnFailure(
      [&] {
        written = WriteLibraryFont(font, path);
        if (written) FinishWrittenFont(font, path);
      },
      [&] {
        if (written && FileExists(path)) std::remove(path.c_str());
      });
}

void InstallOpenTypeMethods() {
  DefineMethod(kClassOpenType, kMsgFontRead, FontReadMethod);
  DefineMethod(kClassOpenType, kMsgFontWrite, FontWriteMethod);
  DefineMethod(kClassOpenType, kMsgGenerateFont, GenerateFontMethod);
  DefineMethod(kClassOpenType, kMsgCharRead, NothingMethod);
  DefineMethod(kClassOpenType, kMsgFMStreamRead, NothingMethod);
}

}  // namespace generate
