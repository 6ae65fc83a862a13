#include "fontlib/formats/type1_font_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "fontlib/formats/font_kit_autohint.h"
#include "fontlib/formats/progress_forward.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

constexpr uint32_t kSpecialGlyphs = 0xB0, kSpecialGlyphsExtra = 0xB8;
// The side-file choices handed to the font's side-file writer (above the writer flags).
constexpr uint32_t kSidePfm = 0x1, kSideAfm = 0x2, kSideOneMaster = 0x4, kSideNoInf = 0x8;
constexpr double kSlantedItalicAngle = -12;

// Restores the italic angle on every way out.
class ItalicAngleGuard {
 public:
  explicit ItalicAngleGuard(FONT* font) : font_(font), saved_(font->info.italicAngle) {}
  ~ItalicAngleGuard() { font_->info.italicAngle = saved_; }

 private:
  FONT* font_;
  double saved_;
};

// .notdef, then every listed glyph once, with both parts of a two-part composite.
std::vector<int32_t> SubsetOrder(FONT* font, const std::vector<std::string>& names) {
  std::vector<int32_t> order;
  const auto add = [&](int32_t g) {
    if (g >= 0 && g < font->GlyphCount() && std::find(order.begin(), order.end(), g) == order.end())
      order.push_back(g);
  };
  int32_t index = -1;
  if (font->FindGlyph(".notdef", &index, 0)) add(index);
  for (const std::string& name : names) {
    if (!font->FindGlyph(name.c_str(), &index, 0)) continue;
    const bool fresh = std::find(order.begin(), order.end(), index) == order.end();
    add(index);
    const GLYPH* glyph = font->GetGlyph(index);
    if (fresh && glyph != nullptr && glyph->components != nullptr &&
        glyph->components->count == 2) {
      for (int32_t k = 0; k < 2; ++k) add(glyph->components->data[k].glyph);
    }
  }
  return order;
}

// The glyph names of the encoding vector in code order (the names of the encoded glyphs).
std::vector<std::string> EncodedNames(const FONT* font) {
  std::vector<std::string> names;
  if (font->encoding == nullptr) return names;
  for (int32_t code = 0; code < font->encoding->Count(); ++code) {
    if (const char* name = font->encoding->NameAt(code); name != nullptr && *name != '\0') names.emplace_back(name);
  }
  return names;
}

Type1FileOptions FileOptions(const ExportOptions& o, const FONT* font) {
  Type1FileOptions f;
  f.writerFlags = static_cast<uint32_t>(o.type1Encoding);
  f.asciiOutput = o.asciiType1 != 0;
  f.multipleMaster = o.multipleMaster != 0;
  f.autohintFirst = o.autohintType1 != 0;
  f.specialGlyphsExtra = o.addSpaceGlyph != 0;
  f.writerPlain = o.type1Option20 != 0;
  f.writerOption40 = o.type1Option40 != 0;
  f.writerOption8 = o.type1Option8 != 0;
  f.subsetToNameList = o.type1EncodedOnly != 0;
  if (f.subsetToNameList) f.nameList = EncodedNames(font);
  f.writeAfm = o.type1WriteAfm != 0;
  f.writePfm = o.type1WritePfm != 0;
  f.writeInf = o.type1WriteInf != 0;
  f.noPfmInf = o.type1NoPfmInf != 0;
  return f;
}

}  // namespace

int32_t WriteType1FontFile(const char* path, FONT::ProgressCallback progress, FONT* font,
                           const Type1FileOptions& options, std::string* kitMissing) {
  if (font == nullptr || path == nullptr) return kType1FileNoFont;
  if (options.autohintFirst)
    AutohintFontWithKit(font, options.autohintAlternate, progress, kitMissing);
  // The pass measures every glyph for the font's box; the writer takes those boxes instead of
  // measuring the same glyphs again.
  std::vector<BOX> boxes;
  font->AddSpecialGlyphs(options.specialGlyphsExtra ? kSpecialGlyphsExtra : kSpecialGlyphs,
                         progress, &boxes);
  uint32_t flags = options.writerFlags & 0xFFFF;
  // Flex needs the font's flex setting, and never goes into a font of several masters.
  if ((!options.multipleMaster || font->info.weights.masters <= 1) && font->info.flex != 0) flags |= kT1Flex;
  // An encoding-keyed font asked for its encoding by glyph codes keeps its own encoding
  // vector instead: its codes already name its glyphs.
  if (font->type == kCodeMapEncoding && flags == kT1EncodingChoice) flags = 2;
  if (!options.writerPlain) flags |= kT1SkipMarkedContours;
  flags |= kT1PreferredFamily;
  if (options.writerOption40) flags |= kT1SortGlyphs;
  if (options.writerOption8) flags |= kT1TrademarkAsCopyright;
  ItalicAngleGuard angle(font);
  if (font->info.italicAngle == 0 && (font->info.styleFlags & 1) != 0)
    font->info.italicAngle = kSlantedItalicAngle;
  T1ESTREAM stream(path, options.asciiOutput ? 1 : 0);
  stream.measuredBoxes = std::move(boxes);
  if (options.subsetToNameList && !options.nameList.empty()) {
    stream.glyphOrder = SubsetOrder(font, options.nameList);
    stream.hasGlyphOrder = true;
  }
  const T1Progress report = [progress](int32_t what, intptr_t value) {
    return progress != nullptr ? progress(what, value) : 0;
  };
  // A Multiple Master font keeps all its masters (a font of one master is written as it is);
  // otherwise the font is written at its current design.
  const int written = options.multipleMaster ? stream.GenerateMultipleMaster(font, flags, report)
                                             : stream.Generate(font, flags, nullptr, nullptr, report);
  if (written == 0) return kType1FileWriterFailed;
  if (!stream.Close()) return kType1FileNotPlaced;
  uint32_t sideFiles = 0;
  if (!options.noPfmInf && options.writePfm) sideFiles |= kSidePfm;
  if (options.writeAfm) sideFiles |= kSideAfm;
  if (options.noPfmInf || !options.writeInf) sideFiles |= kSideNoInf;
  if (!options.multipleMaster) sideFiles |= kSideOneMaster;
  // With no side file asked of one master there is nothing to write, and the font's metrics
  // are not gathered for nothing.
  const bool noSideFile = (sideFiles & (kSidePfm | kSideAfm)) == 0 && (sideFiles & kSideNoInf) != 0 &&
                          (sideFiles & kSideOneMaster) != 0;
  if (!noSideFile) font->WriteMetricsFiles(path, sideFiles << 16 | (flags & 0xFFFF), -1);
  return kType1FileWritten;
}

}  // namespace fontlib

namespace fontlib {

int32_t GenerateType1Font(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                          ExportOptions* options) {
  FONT* font = transfer != nullptr ? transfer->GetFont() : nullptr;
  if (font == nullptr) return kType1FileNoFont;
  ExportOptions defaults;
  ClearExportOptions(&defaults);
  const ExportOptions& o = options != nullptr ? *options : defaults;
  if (o.type1Flex != 0) font->info.flex = 1;
  if (o.type1Hints == 0) {
    for (int32_t i = 0; i < font->GlyphCount(); ++i) {
      if (GLYPH* glyph = font->GetGlyph(i)) {
        delete glyph->hints;
        glyph->hints = nullptr;
      }
    }
  }
  const ProgressForward forward(progress);
  return WriteType1FontFile(path, forward.Callback(), font, FileOptions(o, font));
}

}  // namespace fontlib
