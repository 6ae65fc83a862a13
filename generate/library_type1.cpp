#include "generate/library_type1.h"

#include <filesystem>
#include <memory>
#include <string>

#include "bridge/document_sender.h"
#include "fontlib/formats/library_write.h"
#include "generate/output_files.h"
#include "generate/ps_font_generator.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"

namespace generate {
namespace {

constexpr uint32_t kFormatMask = 0x8387;
constexpr int32_t kPfbFileKind = 0, kPfaFileKind = 1;
// The stored generation options (a record of the preferences) and its side-file choices.
constexpr int kPrefGenerationOptions = 38;
constexpr size_t kCreateAfm = 12, kCreatePfm = 13, kCreateInf = 14, kOverwrite = 24;
// The glyph-names choice that asks for standard (PDF-compatible) glyph names.
constexpr int32_t kStandardGlyphNames = 1;

bool StoredChoice(size_t offset) {
  const auto* record = static_cast<const uint8_t*>(GetPrefPtr(kPrefGenerationOptions));
  return record != nullptr && record[offset] != 0;
}

// Whether a side file the library is to write beside `font` (the font's name with the side
// file's extension in place of its own) would land on a file already there.
bool SideFileTaken(const std::filesystem::path& font, const fontlib::ExportOptions& o) {
  const std::pair<int32_t, const char*> sides[] = {
      {o.type1WriteAfm, ".afm"}, {o.type1WritePfm, ".pfm"}, {o.type1WriteInf, ".inf"}};
  for (const auto& [wanted, extension] : sides) {
    std::error_code error;
    if (wanted != 0 && std::filesystem::exists(std::filesystem::path(font).replace_extension(extension), error)) return true;
  }
  return false;
}

// The font's file name numbered "Name 2.ext", "Name 3.ext"... while the font file or one of
// its side files would replace a file already there: a generation that may not overwrite
// leaves every earlier file whole, the user's own AFM beside the source font among them.
std::string FreeOfSideFiles(const std::string& target, const fontlib::ExportOptions& o) {
  const std::filesystem::path font(target);
  const std::string stem = font.stem().string(), extension = font.extension().string();
  const auto taken = [&](const std::filesystem::path& name) {
    std::error_code error;
    return (name != font && std::filesystem::exists(name, error)) || SideFileTaken(name, o);
  };
  std::filesystem::path candidate = font;
  for (int counter = 2; taken(candidate) && counter < 100000; ++counter) {
    candidate = font.parent_path() / (stem + " " + std::to_string(counter) + extension);
  }
  return candidate.string();
}

}  // namespace

std::string GenerateType1FontThroughLibrary(ObjRef font, uint32_t options, const std::string& path) {
  const bool pfb = (options & kFormatMask) == kPSFormatPfb;
  std::string target = path.empty() ? OutputFilePath(font, nullptr, pfb ? kPfbFileKind : kPfaFileKind) : path;
  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  settings.encodingRange = 1;
  settings.standardNames = TagKnown(font, kTagGlyphNamesGenerationMode) &&
                           TagLong(font, kTagGlyphNamesGenerationMode) == kStandardGlyphNames;
  settings.twoSpecialGlyphs = 1;
  settings.noSmoothFlags = 1;
  fontlib::ExportOptions export_options;
  fontlib::ClearExportOptions(&export_options);
  export_options.type1Flex = (options & kPSFlex) != 0 ? 1 : 0;
  export_options.type1Hints = (options & kPSIncludeHints) != 0 ? 1 : 0;
  // PFM and INF files go with Windows fonts only.
  export_options.type1WriteAfm = StoredChoice(kCreateAfm) ? 1 : 0;
  export_options.type1WritePfm = pfb && StoredChoice(kCreatePfm) ? 1 : 0;
  export_options.type1WriteInf = pfb && StoredChoice(kCreateInf) ? 1 : 0;
  // The kerning pairs go into the metrics files alone: a font of one master written without
  // any is sent without them.
  settings.noKerning = export_options.multipleMaster == 0 && export_options.type1WriteAfm == 0 &&
                       export_options.type1WritePfm == 0 && export_options.type1WriteInf == 0;
  const std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(
      bridge::NewQlm2ZTTransfer(font, &settings));
  if (transfer == nullptr) Failure(kErrNone, 0);
  if (path.empty() && !StoredChoice(kOverwrite)) target = FreeOfSideFiles(target, export_options);
  const int32_t status =
      fontlib::WriteFontFile(nullptr, target.c_str(), pfb ? fontlib::kWriteKindType1Binary : fontlib::kWriteKindType1Ascii,
                             bridge::GenerationProgress, transfer.get(), &export_options);
  if (status != 0) Failure(static_cast<int16_t>(status), 0);
  return target;
}

}  // namespace generate
