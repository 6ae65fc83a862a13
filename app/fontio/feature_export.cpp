#include "app/fontio/feature_export.h"

#include <algorithm>
#include <vector>

#include "app/fontio/export_prompt.h"
#include "model/document/encodings.h"
#include "model/document/reencoding.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "opentype/glyph_name_features.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "ui/framework/work/progress_window.h"
#include "ui/platform/services/program_files.h"

namespace fontio {

namespace {

constexpr int16_t kFeatureProgressDialog = 146;
constexpr size_t kLongestGlyphName = 260;
constexpr char kFeatureFilter[] = "OpenType Layout (*.fea)|*.fea|";
constexpr char kDefaultName[] = "Untitled.fea";

FeatureFilePrompt& FeaturePrompt() {
  static FeatureFilePrompt prompt;
  return prompt;
}

}  // namespace

std::string GlyphNameMappingPath() {
  return ui::platform::FindProgramDataFile("standard.nam", "Mapping").value_or(std::string());
}

struct OpenTypeGenerator::Impl {
  ObjRef font = kNullObject;  // not retained
  std::vector<OTFeatures::GlyphRecord> records;

  void AddGlyphRecord(int32_t number, ObjRef character) {
    OTFeatures::GlyphRecord record;
    record.codes.push_back(TagKnown(character, kTagUnicode) ? static_cast<int32_t>(TagLong(character, kTagUnicode)) : -1);
    const ObjRef name = EncodingNameOfCode(kNoEncodingSlot, number);
    const std::string_view text = name != kNullObject ? MStrView(name) : std::string_view();
    record.name = text.empty() ? std::string(".notdef") : std::string(text.substr(0, kLongestGlyphName));
    records.push_back(std::move(record));
    ui::framework::ProgressPump();
  }

  bool GenerateFromGlyphNames(const std::string& path) {
    records.clear();
    {
      // The font's encoding names its characters while they are walked.
      const EncodingSlotScope names(TagObject(font, kTagEncoding), kNoEncodingSlot);
      const ObjRef chars = TagObject(font, kTagChars);
      for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
        uint32_t number = 0, character = 0;
        DictElement(chars, i, &number, &character);
        if (character != 0) AddGlyphRecord(static_cast<int32_t>(number), static_cast<ObjRef>(character));
      }
    }
    std::vector<const OTFeatures::GlyphRecord*> pointers;
    for (const auto& r : records) pointers.push_back(&r);
    const OTFeatures::GlyphSet glyphs(pointers);
    OTFeatures::Generator* generator = OTFeatures::Generator::Instance();
    const int result = generator->GenerateFeatureFile(path, glyphs, GlyphNameMappingPath(), nullptr);
    OTFeatures::Generator::Release();
    records.clear();
    return result == 0;
  }
};

OpenTypeGenerator::OpenTypeGenerator(ObjRef font) : impl_(std::make_unique<Impl>()) { impl_->font = font; }
OpenTypeGenerator::~OpenTypeGenerator() = default;

bool OpenTypeGenerator::Generate(const std::string& path) {
  return impl_ != nullptr && impl_->font != kNullObject && impl_->GenerateFromGlyphNames(path);
}

bool GenerateFeatureFile(ObjRef font, const std::string& path) {
  OpenTypeGenerator generator(font);
  return generator.Generate(path);
}

void SetFeatureFilePrompt(FeatureFilePrompt prompt) {
  FeaturePrompt() = std::move(prompt);
}

void ExportOpenTypeLayout(ObjRef font) {
  if (font == kNullObject) return;
  const std::string path =
      FeaturePrompt() ? FeaturePrompt()() : AskExportPath(kFeatureFilter, kDefaultName, "fea");
  if (path.empty()) return;
  bool written = false;
  WithCleanupOnFailure(
      [&] {
        ui::framework::ProgressOpen(kFeatureProgressDialog, ui::framework::kProgressMarqueeMode, 0,
                                    0, 0, false, false);
        ui::framework::ProgressSetText("Exporting OpenType Layout...");
        written = GenerateFeatureFile(font, path);
      },
      [] { ui::framework::ProgressClose(); });
  ui::framework::ProgressClose();
  // The file is written only when the glyph names gave at least one feature; a previous file
  // at the path stays as it was otherwise.
  if (!written) {
    ShowAlert(kAlertError, {}, "No OpenType layout could be written to \"%@\": no glyph name suggests a feature, or the file could not be written.",
              "", {path});
  }
}

}  // namespace fontio
