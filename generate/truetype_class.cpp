#include "generate/truetype_class.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/documents/app_facts.h"
#include "app/fontio/truetype_file_tables.h"
#include "app/fontio/truetype_font_read.h"
#include "app/fontio/truetype_font_write.h"
#include "app/fontio/truetype_metrics_read.h"
#include "generate/output_files.h"
#include "generate/ps_font_generator_class.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"
#include "ui/framework/work/alerts.h"
#include "ui/platform/services/program_files.h"

namespace generate {
namespace {

constexpr int kPrefGenerationOptions = 38;
constexpr int kPrefGlyphNaming = 14;
constexpr int kPrefVerticalMetrics = 25;
constexpr int kPrefSignFonts = 62;
constexpr size_t kGenerationOptionsSize = 26;
// Bytes of the generation options.
constexpr size_t kOptionHints = 15, kOptionKeepHhea = 16, kOptionKeptTables = 17, kOptionSymbol = 19;

// Flags word bits.
constexpr uint32_t kFlagLibraryRoad = 0x40;
constexpr uint32_t kFlagOption10 = 0x10;
constexpr uint32_t kFlagTwoSpecialGlyphs = 0x20;
constexpr uint32_t kFlagStoredOptions = 0x800;

// Output file kinds of the generated file's name.
constexpr int32_t kKindTrueTypeFile = 3;
constexpr int32_t kKindOtherFile = 32;
constexpr int32_t kTooManyKerningPairs = -11;
constexpr uint16_t kAlertCannotGenerate = 32;
constexpr int32_t kSymbolFont = 7;

uint32_t g_flags = 0;
TrueTypeFinishers g_finishers;

// The flags word for the length of one generation.
class FlagsScope {
 public:
  explicit FlagsScope(uint32_t flags) { g_flags = flags; }
  ~FlagsScope() { g_flags = 0; }
};

std::span<const uint8_t> GenerationOptions() {
  const auto* record = static_cast<const uint8_t*>(GetPrefPtr(kPrefGenerationOptions));
  return record != nullptr ? std::span(record, kGenerationOptionsSize) : std::span<const uint8_t>();
}

uint8_t OptionByte(std::span<const uint8_t> options, size_t at) { return at < options.size() ? options[at] : 0; }

// The caller's list of 16-bit numbers (a USArray), if any.
std::vector<uint16_t> RequestNumbers(ObjRef list) {
  std::vector<uint16_t> numbers;
  if (list == kNullObject || !IsKindOf(list, kClassUSArray)) return numbers;
  numbers.resize(size_t(std::max(ArrayGetCount(list), 0)));
  for (size_t i = 0; i < numbers.size(); ++i) ArrayGetItem(list, int32_t(i), &numbers[i]);
  return numbers;
}

void ExportLicence(ObjRef font, const std::string& path) {
  if (g_finishers.exportLicence) return g_finishers.exportLicence(font, path);
  PendingService("licence metadata of generated fonts (ExportEPAR)", "licence metadata (epar/)");
}

int32_t SignFile(ObjRef font, const std::string& path) {
  if (g_finishers.signFile) return g_finishers.signFile(font, path);
  PendingService("signing of generated fonts (SignFontFile)", "font signing (signing/)");
  return 0;
}

void GenerateTrueType(ObjRef font, uint32_t flags, const std::vector<uint16_t>& numbers) {
  FlagsScope scope(flags);
  const std::span<const uint8_t> options = GenerationOptions();
  const int32_t kind = (flags & kFlagLibraryRoad) != 0 ? kKindTrueTypeFile : kKindOtherFile;
  const std::string path = OutputFilePath(font, nullptr, kind);
  fontlib::ExportOptions block = TrueTypeExportOptions(flags, options, numbers, GetPref(kPrefVerticalMetrics) != 0);
  const bridge::TransferSettings settings =
      TrueTypeTransferSettings(flags, options, path.c_str(), GetPref(kPrefGlyphNaming) == 1);
  const std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(bridge::NewQlm2ZTTransfer(font, &settings));
  if (transfer != nullptr) {
    if ((flags & kFlagLibraryRoad) != 0) block.kernFeature = 1;
    block.useFeatureFile = transfer->Settings().wantFeatureFile;
    const int32_t result = fontlib::WriteFontFile(nullptr, path.c_str(), fontlib::kWriteKindTrueType,
                                                  bridge::GenerationProgress, transfer.get(), &block);
    if (result == kTooManyKerningPairs) {
      ui::framework::AlertMessage(kAlertCannotGenerate, u"Cannot generate font",
                                  u"Mac Suitcase font cannot contain more then 32767 kerning pairs.");
    } else if (result != 0) {
      Failure(static_cast<int16_t>(result), 0);
    }
  }
  if (kind == kKindTrueTypeFile) {
    ExportLicence(font, path);
    if (GetPref(kPrefSignFonts) != 0) {
      const int32_t signing = SignFile(font, path);
      if (signing != 0) Failure(static_cast<int16_t>(signing), 0);
    }
  }
}

intptr_t GenerateFontMethod(uint32_t, MessageArgs a) {
  const auto* request = a.Ptr<const GenerateFontRequest>(1);
  GenerateTrueType(a.Obj(0), request != nullptr ? request->flags : kFlagLibraryRoad,
                   request != nullptr ? RequestNumbers(request->strikes) : std::vector<uint16_t>());
  return 0;
}

// The rest of the stream, read whole.
std::vector<uint8_t> RestOfStream(MStream& stream) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    int32_t n = sizeof chunk;
    const bool ended = stream.Read(n, chunk);
    bytes.insert(bytes.end(), chunk, chunk + std::max(n, 0));
    if (ended || n <= 0) break;
  }
  return bytes;
}

// The program's own sfnt writer, the flags word of the generation running now.
intptr_t FontWriteMethod(uint32_t, MessageArgs a) {
  const StreamRef stream = AsStream(a.Obj(1));
  const std::vector<uint8_t> bytes = fontio::WriteSfntFont(a.Obj(0), g_flags, ui::platform::ProductNameAndVersion());
  int32_t n = static_cast<int32_t>(bytes.size());
  stream->Write(n, bytes.data());
  if (n != static_cast<int32_t>(bytes.size())) Failure(kErrShortWrite, 0);
  return 0;
}

// The font read (retained for the caller); failures are raised.
intptr_t FontReadMethod(uint32_t, MessageArgs a) {
  const StreamRef stream = a.Obj(0) != kNullObject ? AsStream(a.Obj(0)) : nullptr;
  if (stream == nullptr) Failure(fontio::kErrTrueTypeMalformed, 0);
  const std::vector<uint8_t> bytes = RestOfStream(*stream);
  const ObjRef font = fontio::TrueTypeFontRead(bytes, fontio::ChooseFontDialog(""));
  // A font read from a file takes the licence metadata kept beside that file.
  const std::string path = MStreamFilePath(*stream);
  if (font != kNullObject && !path.empty() && g_finishers.importLicence) g_finishers.importLicence(font, path);
  return font;
}

intptr_t FMStreamReadMethod(uint32_t, MessageArgs a) {
  const StreamRef stream = a.Obj(1) != kNullObject ? AsStream(a.Obj(1)) : nullptr;
  if (stream == nullptr) return 0;
  std::vector<uint8_t> bytes;
  if (!TryWithFrame([&] { bytes = RestOfStream(*stream); }, [](int16_t, int32_t) {})) return 0;
  // Each character given a width is announced, so that the windows showing it redraw.
  return fontio::TrueTypeMetricsRead(a.Obj(0), bytes, static_cast<uint32_t>(a.Int(2)), [](ObjRef character) {
    app::documents::PostAppFact(app::documents::Fact::kDictChanged, character);
  });
}

}  // namespace

uint32_t CurrentTrueTypeFlags() { return g_flags; }

void SetTrueTypeFinishers(TrueTypeFinishers finishers) { g_finishers = std::move(finishers); }

fontlib::ExportOptions TrueTypeExportOptions(uint32_t flags, std::span<const uint8_t> options,
                                             std::span<const uint16_t> numbers, bool verticalMetrics) {
  fontlib::ExportOptions block;
  fontlib::ClearExportOptions(&block);
  // Fields 2 and 3 (the Type 1 writer's flex and hint switches) carry two values the
  // TrueType generator does not read.
  block.type1Flex = (flags & kFlagOption10) != 0 ? 1 : 0;
  block.kernFeature = 0;
  block.type1Hints = static_cast<int8_t>(OptionByte(options, kOptionHints));
  // The numbers, two to a field from field 44, their count in field 39.
  const size_t count = std::min(numbers.size(), kMostGenerationNumbers);
  block.field39 = static_cast<int32_t>(count);
  for (size_t i = 0; i < count; ++i) {
    auto& word = reinterpret_cast<uint32_t&>(block.fields44to89[i / 2]);
    word |= uint32_t(numbers[i]) << (16 * (i % 2));
  }
  block.verticalMetrics = verticalMetrics ? 1 : 0;
  if ((flags & kFlagStoredOptions) != 0) {
    block.field14 = 1;
    block.ttHinting = OptionByte(options, kOptionHints);
    block.ttOption800 = OptionByte(options, kOptionKeepHhea);
    block.storedTables = OptionByte(options, kOptionKeptTables);
  }
  return block;
}

std::vector<uint16_t> ExportOptionNumbers(const fontlib::ExportOptions& block) {
  std::vector<uint16_t> numbers(size_t(std::clamp<int32_t>(block.field39, 0, int32_t(kMostGenerationNumbers))));
  for (size_t i = 0; i < numbers.size(); ++i) {
    numbers[i] = static_cast<uint16_t>(uint32_t(block.fields44to89[i / 2]) >> (16 * (i % 2)));
  }
  return numbers;
}

bridge::TransferSettings TrueTypeTransferSettings(uint32_t flags, std::span<const uint8_t> options, const char* path,
                                                  bool standardNames) {
  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  settings.encodingRange = 0;
  settings.outputPath = path;
  settings.wantFeatureFile = 1;
  settings.standardNames = standardNames ? 1 : 0;
  settings.symbol = OptionByte(options, kOptionSymbol) != 0 ? kSymbolFont : 0;
  settings.fourSpecialGlyphs = 1;
  if ((flags & (kFlagTwoSpecialGlyphs | kFlagStoredOptions)) != 0) {
    settings.twoSpecialGlyphs = 1;
    settings.wantFeatureFile = 0;
  }
  return settings;
}

void InstallTrueTypeMethods() {
  DefineMethod(kClassTrueType, kMsgGenerateFont, GenerateFontMethod);
  DefineMethod(kClassTrueType, kMsgFontWrite, FontWriteMethod);
  DefineMethod(kClassTrueType, kMsgFontRead, FontReadMethod);
  DefineMethod(kClassTrueType, kMsgFMStreamRead, FMStreamReadMethod);
}

}  // namespace generate
