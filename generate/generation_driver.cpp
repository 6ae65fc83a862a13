#include "generate/generation_driver.h"

#include <string>
#include <vector>

#include "app/documents/generate_command.h"
#include "generate/generate_dialog.h"
#include "generate/generation_run.h"
#include "generate/inf_write.h"
#include "generate/ps_font_generator_class.h"
#include "model/document/bitmap_sizes.h"
#include "model/document/encodings.h"
#include "model/document/font_autoinfo.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/io/text_stream.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace {

namespace fw = ui::framework;

constexpr int16_t kProgressTemplate = 146;
constexpr int16_t kTemplateEncodingSlot = 1000, kOriginalEncodingSlot = 996;
constexpr int32_t kSideFileArgument = 3;
constexpr int16_t kWindowsFontFormats = 3;  // Windows formats whose side files the library writes

// The windows line ends of the templates (CR) are written as they are; Unix text gets LF.
constexpr int kNoTranslation = 0, kLinefeeds = 2;

void SetProgressKey(const char* key) {
  const std::string text = key;
  fw::ProgressSetTextKey(std::u16string(text.begin(), text.end()));
}

// Sends the request to the format's writer class; a class not built yet raises the failure
// naming it.
void SendToWriter(ObjRef font, const FormatRoute& route) {
  if (!ClassRespondsTo(route.writer, kMsgGenerateFont)) {
    PendingService(std::string("font generation by class ") + ClassName(route.writer),
                   std::string("the ") + ClassName(route.writer) + " writer class");
  }
  std::array<int16_t, kBitmapSizeSlots> sizes{};
  GenerateFontRequest request;
  request.flags = route.flags;
  if (ParseBitmapSizes(CurrentGenerationRun().bitmap_sizes, &sizes, &request.size_count)) request.sizes = sizes.data();
  SendToClass(route.writer, kMsgGenerateFont, font, &request);
}

// One platform's writer: formats outside its list are ignored; the line-end mode of the call
// is the platform's (the cross-platform writer keeps the one selected before).
void GeneratePlatformFont(ObjRef font, const GenerateFontsOptions& options) {
  FormatRoute route;
  if (!RouteOfFormat(options, &route)) return;
  SetProgressKey(route.progress);
  if (options.platform == kPlatformCrossEntry) return SendToWriter(font, route);
  const int previous = GetLineEndMode();
  SetLineEndMode(options.platform == kPlatformWindowsEntry ? kNoTranslation : kLinefeeds);
  WithCleanupOnFailure([&] { SendToWriter(font, route); }, [&] { SetLineEndMode(previous); });
  SetLineEndMode(previous);
}

void WriteMetricsSideFile(ObjRef font, ClassId writer, const char* key) {
  SetProgressKey(key);
  SendToClass(writer, kMsgFMWrite, font, kNullObject, kSideFileArgument);
}

// The explanation of the "Cannot generate font." alert, naming the problems file.
void ReportFeatureProblems(ObjRef font) {
  const char* name = TagDictGetCString(font, kTagName);
  const std::string key = "OpenType font cannot be generated. Please see \"%S.problems.txt\" for details.";
  std::string text = CatalogueText("Alerts", key);
  if (text.empty()) text = key;
  const size_t at = text.find("%S");
  if (at != std::string::npos) text.replace(at, 2, name != nullptr ? name : "");
  ShowAlert(0x20, {}, "Cannot generate font.", text, {});
}

void TrimDocument(ObjRef font) {
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  if (document != kNullObject && RespondsTo(document, kMsgTrimDict)) Send(document, kMsgTrimDict, 0);
}

}  // namespace

bool ParseBitmapSizes(const std::string& text, std::array<int16_t, kBitmapSizeSlots>* sizes, int16_t* count) {
  std::vector<int16_t> values;
  sizes->fill(kUnusedBitmapSize);
  *count = 0;
  if (!ParseNumberRanges(text, &values, kBitmapSizeSlots)) return false;
  for (size_t i = 0; i < values.size(); ++i) (*sizes)[i] = values[i];
  *count = static_cast<int16_t>(values.size());
  return true;
}

void GenerateSideFiles(ObjRef font, const GenerateFontsOptions& options) {
  const FormatFamily family = FormatFamilyOf(options.platform, options.format);
  const EncodingSlotScope encoding(TagObjectIfKnown(font, kTagEncoding), kTemplateEncodingSlot);
  const EncodingSlotScope original(TagObjectIfKnown(font, kTagOriginalEncoding), kOriginalEncodingSlot);
  SelectLineEndMode(LineEndModeOfPlatform(options.platform));
  CharsShareTagValue(font);
  GeneratePlatformFont(font, options);
  if (options.platform == kPlatformWindowsEntry && options.format > kWindowsFontFormats) {
    if (options.pfm != 0) WriteMetricsSideFile(font, kClassPFMWrite, "Generating PFM file...");
    if (options.inf != 0) {
      SetProgressKey("Generating INF file...");
      WriteINFFile(font);
    }
  }
  if ((family == kFamilyType3 || family == kFamilyMultipleMaster) && options.afm != 0) {
    WriteMetricsSideFile(font, kClassAFMWrite, "Generating AFM file...");
  }
}

void GenerateFontFiles(ObjRef font, GenerateFontsOptions& record, bool keep_values) {
  GenerationRun& run = CurrentGenerationRun();
  run.font = font;
  run.options = &record;
  if (!keep_values) ResetGenerateFontsOptions(record);
  GenerateFontsOptions copy = record;
  bool generate = false;
  WithCleanupOnFailure([&] { generate = RunGenerateDialog(font, record, &copy); }, [] { EndGenerationRun(); });
  if (!generate) return EndGenerationRun();
  StoreGenerateOptions(record);
  fw::SetBusyCursor(true);
  fw::ProgressOpen(kProgressTemplate, fw::kProgressMarqueeMode, 0, 0, 0, true, true);
  const auto finish = [] {
    fw::ProgressClose();
    fw::SetBusyCursor(false);
    EndGenerationRun();
  };
  const bool generated = TryWithFrame(
      [&] {
        FontAutocalcDimensions(font);
        TrimDocument(font);
        GenerateSideFiles(font, copy);
      },
      [&](int16_t code, int32_t extra) {
        finish();
        if (code == kErrFeatureProblems) return ReportFeatureProblems(font);
        Failure(code, extra);
      });
  if (generated) finish();
}

void InstallGenerateFontsCommand() {
  app::documents::SetGenerateFontsRunner([](ObjRef font) {
    GenerateFontsOptions record = StoredGenerateOptions();
    WithCleanupOnFailure([&] { GenerateFontFiles(font, record, GetPref(kPrefRememberValues) != 0); },
                         [&] { StoreGenerateOptions(record); });
    StoreGenerateOptions(record);
  });
}

}  // namespace generate
