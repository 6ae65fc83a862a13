#include "fontlib/formats/tt_generation.h"

#include <filesystem>
#include <memory>

#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/formats/progress_forward.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/otf_generation.h"
#include "fontlib/formats/private_folder.h"
#include "truetype/tt_writer.h"

namespace fontlib {
namespace {

constexpr uint32_t kAlways = truetype::kTTWKeepLayoutTables | truetype::kTTWUnicodeGlyphs | 0x10;
constexpr uint64_t kMostFont = 1u << 30;

// Bits of the font's TrueType flag word.
constexpr uint32_t kTrueTypeSpecialOrder = 0x40000;  // .notdef, NULL, CR and space lead
constexpr uint32_t kWinMetricsKept = 0x10000;
constexpr uint32_t kWantsVerticalMetrics = 0x100000;
constexpr uint32_t kWantsVdmx = 0x20000;
// Special glyphs: boxes always; with the TrueType order also NULL, CR and a space glyph.
constexpr uint32_t kSpecialGlyphBoxes = 0x20;
constexpr uint32_t kSpecialGlyphTrueTypeOrder = 0x48;

bool StoredLayout(const FONT& font) {
  return font.FindStoredTable("GDEF") >= 0 || font.FindStoredTable("GSUB") >= 0 || font.FindStoredTable("GPOS") >= 0;
}

// The device metrics a font keeps from an earlier TrueType round (the VDMX request and the
// two hdmx size lists) are dropped, so that the font is generated afresh.
void ResetTrueTypeState(TT_INFO& tt) {
  tt.headFlags &= ~kWantsVdmx;
  tt.hdmxSizes.clear();
  tt.hdmxSizesCopy.clear();
}

// The library settings every TrueType generation leaves behind, for it and later ones: the
// kerning compiled as a feature as the options ask; no typographic names copied to the
// Macintosh records, the generated name records beside the font's own, and the compiled GPOS
// not read back.
void SetTrueTypeLibraryOptions(const ExportOptions& o) {
  LIBRARY_OPTIONS* library = LibraryOptions();
  if (library == nullptr) return;
  library->option21 = o.kernFeature;  // the kerning as a 'kern' feature
  library->option28 = 0;              // typographic names for the Macintosh records
  library->nameRecordSource = 0;      // generated and stored name records
  library->option29 = 0;              // the compiled GPOS read back
}

void WriteLog(const std::string& path, const std::string& log) {
  if (!log.empty()) bytes::ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(log.data()), log.size()));
}

}  // namespace

uint32_t TrueTypeGeneratorFlags(const FONT& font, const ExportOptions& o) {
  uint32_t flags = kAlways;
  const std::pair<int32_t, uint32_t> bits[] = {
      {o.ttOption40000, truetype::kTTWApplySlant}, {o.ttOption200, truetype::kTTWStoredTrueType},
      {o.ttEmbeddedBitmaps, truetype::kTTWBitmaps}, {o.ttHinting, truetype::kTTWHinting},
      {o.ttOption800, truetype::kTTWAutohint},     {o.ttOption400, truetype::kTTWHintCommands},
      {o.storedTables, 0x20000},                   {o.useFontLayout, truetype::kTTWLayout},
      {o.useFeatureFile, truetype::kTTWFeaturesReady}, {o.kernTable, truetype::kTTWKernTable}};
  for (const auto& [on, bit] : bits) {
    if (on) flags |= bit;
  }
  if (!o.useFeatureFile && o.useFontLayout && StoredLayout(font)) flags &= ~truetype::kTTWLayout;
  // Stored programs made for the TrueType em do not go with visual commands compiled afresh
  // at another em: the stored ones are then left out.
  bool commands = false, instructions = false;
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    const GLYPH* glyph = font.GetGlyph(g);
    if (glyph == nullptr) continue;
    commands = commands || glyph->ttInstructionCount > 0;
    instructions = instructions || (glyph->ttGlyph != nullptr && glyph->ttGlyph->instructionCount > 0);
  }
  if (commands && o.ttHinting && (o.ttOption800 || o.ttOption400) && o.ttOption200 &&
      font.info.unitsPerEm != font.ttInfo.unitsPerEm && (font.ttInfo.HasHintingData() || instructions)) {
    flags &= ~truetype::kTTWStoredTrueType;
  }
  return flags;
}

int32_t GenerateTrueTypeFont(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                             ExportOptions* options) {
  FONT* font = transfer != nullptr ? transfer->GetFont() : nullptr;
  if (font == nullptr || path == nullptr || options == nullptr) return -1;
  PrivateFolder folder;
  if (!folder.ok()) return -2;
  const std::string problems = ProblemsPath(path);
  std::string log;
  auto fail = [&](const std::string& why) {
    log += FeatureCompilerMessage(kKitFatal, why.c_str());
    WriteLog(problems, log);
    return -8;
  };
  ExportOptions o = *options;
  std::string features;
  const char* user = o.useFeatureFile ? transfer->GetFeatureFile() : nullptr;
  if (user != nullptr && *user != 0) {
    std::vector<uint8_t> bytes;
    if (!bytes::ReadWholeFile(user, &bytes, 64u << 20)) return fail(std::string("Specifed feature file not found: ") + user);
    std::string inlined, failure;
    if (!InlineIncludes(CopyUserLines(std::string(bytes.begin(), bytes.end())),
                        std::filesystem::path(user).parent_path().string(), &inlined, &failure)) {
      return fail(failure);
    }
    features = folder.File("font.~fea");
    if (!WriteNewFile(features, inlined)) return fail("The feature temporary could not be written");
  } else {
    o.useFeatureFile = 0;  // no file of this run: the generator writes its own feature text
  }
  const ProgressForward progressForward(progress);
  const FONT::ProgressCallback forward = progressForward.Callback();
  uint32_t& ttFlags = font->ttInfo.headFlags;
  font->AddSpecialGlyphs(kSpecialGlyphBoxes | (ttFlags & kTrueTypeSpecialOrder ? kSpecialGlyphTrueTypeOrder : 0), forward);
  ttFlags |= kWinMetricsKept | (o.verticalMetrics ? kWantsVerticalMetrics : 0);
  if (o.resetTrueTypeState) ResetTrueTypeState(font->ttInfo);
  SetTrueTypeLibraryOptions(o);
  // A font of several masters is written as its instance at its current weights; the font
  // itself keeps its masters.
  std::unique_ptr<FONT> instance;
  if (font->design->Masters() > 1) instance.reset(font->MakeInstance(nullptr, font->info.weights, 1, nullptr));
  FONT* written = instance ? instance.get() : font;
  const std::string temporary = folder.File("font.~tt");
  int32_t status = 0;
  {
    std::string* oldStream = truetype::SetWriterMessageStream(&log);
    try {
      truetype::TTF_WRITER writer(temporary.c_str());
      if (!features.empty()) writer.SetReadyFeatureFile(features);
      status = writer.Generate(written, forward, TrueTypeGeneratorFlags(*written, o));
    } catch (...) {
      truetype::SetWriterMessageStream(oldStream);
      throw;
    }
    truetype::SetWriterMessageStream(oldStream);
  }
  std::vector<uint8_t> finished;
  if (status != 0 || !bytes::ReadWholeFile(temporary, &finished, kMostFont) || finished.empty()) {
    return fail("The TrueType generator failed (" + std::to_string(status) + ")");
  }
  WriteLog(problems, log);
  return bytes::ReplaceFile(path, finished) ? 0 : 1;
}

}  // namespace fontlib
