#include "fontlib/formats/library_generators.h"

#include <string>

#include "fontlib/font/font.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/kit_truetype_layout.h"
#include "fontlib/formats/otf_generation.h"
#include "fontlib/formats/progress_forward.h"
#include "fontlib/formats/type1_font_file.h"
#include "fontlib/formats/tt_generation.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_data.h"
#include "fontlib/layout/layout_kerning.h"
#include "truetype/tt_layout_service.h"
#include "truetype/tt_writer.h"

namespace fontlib {
namespace {

constexpr uint16_t kGdefClassesAndCarets = 0x0005;

int32_t WriteTrueType(const char* path, FONT* font, uint32_t flags, const WriterProgress& progress) {
  const ProgressForward forward(progress);
  return truetype::WriteTrueTypeFont(font, path, flags, ProgressForward::Forward);
}

layout::OT_DATA* LayoutOf(FONT& font) { return dynamic_cast<layout::OT_DATA*>(font.layout); }

truetype::LayoutService KitLayoutService() {
  truetype::LayoutService s;
  s.writeClasses = [](FONT& font, std::ostream& out) {
    std::string text;
    WriteGlyphClassDefinitions(font, text);
    out << text;
  };
  s.writeFeatures = [](FONT& font, std::ostream& out) {
    layout::OT_DATA* data = LayoutOf(font);
    if (data == nullptr) return;
    std::string text;
    data->WriteFeaturesExcept(text, "MORT");
    out << (layout::HoldsInclude(text) ? std::string(layout::kRefusedText) : text);
  };
  s.writeKernFeature = [](FONT& font, std::ostream& out) { out << layout::FontKernFeatureText(&font); };
  s.compile = CompileFeaturesForTrueType;
  s.buildGdef = [](FONT& font) {
    uint32_t size = 0;
    return layout::BuildGDEF(&size, &font, kGdefClassesAndCarets);
  };
  s.voltProject = [](FONT& font, std::span<const uint8_t>, std::span<const uint8_t>) {
    std::string text;
    if (layout::OT_DATA* data = LayoutOf(font)) layout::WriteVoltProject(*data, text, &font);
    return text;
  };
  return s;
}

}  // namespace

void InstallLibraryGenerators() {
  LibraryWriters writers = GetLibraryWriters();
  writers.writeDkf = [](const char* path, FONT* font) { return WriteDkfFile(font, path); };
  writers.generateType1 = GenerateType1Font;
  writers.generateOpenType = GenerateOpenTypeFont;
  writers.generateTrueType = GenerateTrueTypeFont;
  writers.writeTrueType = WriteTrueType;
  SetLibraryWriters(writers);
  truetype::SetLayoutService(KitLayoutService());
}

}  // namespace fontlib
