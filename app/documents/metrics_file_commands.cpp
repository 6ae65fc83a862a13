#include "app/documents/metrics_file_commands.h"

#include <string>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "app/documents/file_commands.h"
#include "model/bitmaps/display_strike.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace app::documents {
namespace {

constexpr int16_t kFontEncodingSlot = 1000;

bool IsPfmFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pfm";
}

bool RememberValues() { return GetPref(kPrefRememberValues) != 0; }

// The file as the metrics classes take it, released however the command ends.
struct FileArgument {
  explicit FileArgument(const FileRef& file) : object(Retain(NewFileObject(file))) {}
  ~FileArgument() { Release(object); }
  FileArgument(const FileArgument&) = delete;
  FileArgument& operator=(const FileArgument&) = delete;
  ObjRef object;
};

intptr_t ExportMetricsMethod(uint32_t, MessageArgs) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return 0;
  static ui::framework::MetricsExportOptions options;
  int16_t fileType = 0, include = 0;
  const FileRef file = ui::framework::PromptExportMetrics(font, options, &fileType, &include, RememberValues());
  if (file == nullptr) return 0;
  FileArgument argument(file);
  BusyCursorScope busy;
  const MetricsExport how = MetricsExportFor(fileType, include);
  const int16_t saved = GetDefaultEncodingSlot();
  SetDefaultEncodingSlot(how.encoding_slot);
  WithCleanupOnFailure(
      [&] {
        CharsShareTagValue(font);
        SendToClass(how.writer, kMsgFMWrite, font, argument.object, how.mode);
      },
      [&] { SetDefaultEncodingSlot(saved); });
  SetDefaultEncodingSlot(saved);
  return 0;
}

intptr_t ImportMetricsMethod(uint32_t, MessageArgs) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return 0;
  static ui::framework::MetricsImportOptions options;
  int16_t include = 0;
  const FileRef file = ui::framework::PromptImportMetrics(&include, options, RememberValues());
  if (file == nullptr) return 0;
  FileArgument argument(file);
  const int32_t mode = ImportMetricsMode(include, IsPfmFile(MFileGetPathname(*file)));
  EnableAppFacts(false);
  WithCleanupOnFailure(
      [&] {
        if (SendToClass(kClassFMRW, kMsgFMRead, font, argument.object, mode) == 0) return;
        if (mode & 2) PostAppFact(Fact::kDictChanged, TagObjectIfKnown(font, kTagKernPairs));
        if (mode & (1 | 16)) PostAppFact(Fact::kDictChanged, font);
        bitmaps::FontViewVisitGlyphBitmaps(font, true);
      },
      [] { EnableAppFacts(true); });
  EnableAppFacts(true);
  return 0;
}

}  // namespace

MetricsExport MetricsExportFor(int16_t fileType, int16_t include) {
  const int32_t mode = include == 1 ? 2 : include == 2 ? 1 : 3;
  switch (fileType) {
    case 2: return {kClassAFMWrite, mode, kFontEncodingSlot};
    case 3: return {kClassPFMWrite, mode, Encodings().roles.standard};
    default: return {kClassFMRW, mode, kFontEncodingSlot};
  }
}

void InstallMetricsFileCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoExportMetrics, ExportMetricsMethod);
  DefineMethod(kClassQKView, kMsgDoImportMetrics, ImportMetricsMethod);
}

}  // namespace app::documents
