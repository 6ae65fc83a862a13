// The Macintosh Multiple Master metrics text (".amm", master font metrics version 4.1) and
// the AFM file of each master beside it.
#include <strings.h>

#include <cstdio>
#include <string>

#include "fontlib/font/afm_file.h"
#include "fontlib/font/amfm_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/side_file_names.h"
#include "fontlib/font/side_file_writing.h"

namespace fontlib {
namespace {

constexpr uint16_t kSymbolCharSet = 2, kFontSpecificCharSet = 200;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string WeightVector(const MM_WEIGHTS& weights, int32_t masters) {
  std::string text = "WeightVector [";
  for (int32_t m = 0; m < masters; ++m) text += Format("%.4f ", weights.x[m]);
  return text + "]";
}

std::string BoxText(const BOX& box) {
  return std::to_string(box.min.x) + " " + std::to_string(box.min.y) + " " + std::to_string(box.max.x) + " " +
         std::to_string(box.max.y);
}

bool HasWeightAxis(const MM_DESIGN& design) {
  for (int32_t a = 0; a < design.Axes(); ++a)
    if (design.axes[a] != nullptr && strcasecmp(design.axes[a]->name, "weight") == 0) return true;
  return false;
}

// The header of the file, up to its axes.
void FontLines(SideText& out, FONT& font) {
  const FONT_INFO& info = font.info;
  const MM_DESIGN& design = *font.design;
  const int32_t masters = design.Masters();
  out.Line("StartMasterFontMetrics 4.1");
  if (Present(info.description)) out.Line("Comment Copyright " + LineSafe(info.description));
  if (info.uniqueID > 0) out.Line("Comment UniqueID " + std::to_string(info.uniqueID));
  std::string panose = "Comment Panose";
  for (uint8_t byte : info.panose) panose += " " + std::to_string(byte);
  out.Line(panose);
  if (Present(info.fullName)) out.Line("FullName " + LineSafe(info.fullName));
  if (Present(info.fontName)) out.Line("FontName " + LineSafe(info.fontName));
  if (const char* family = FamilyNameOf(info)) out.Line("FamilyName " + LineSafe(family));
  out.Line("Weight " + (HasWeightAxis(design) ? std::string("All")
                                              : Present(info.weightWord) ? LineSafe(info.weightWord) : "Roman"));
  if (Present(info.copyright)) out.Line("Notice " + LineSafe(info.copyright));
  if (Present(info.version)) out.Line("Version " + LineSafe(info.version));
  out.Line(std::string("IsFixedPitch ") + (info.isFixedPitch ? "true" : "false"));
  const FONTMETRICS record(&font, &info.weights, 0);
  out.Line("ItalicAngle " + Format("%.2f", info.italicAngle));
  out.Line("FontBBox " + BoxText(record.master.fontBBox));
  out.Line("Ascender " + std::to_string(record.master.ascender));
  out.Line("Descender " + std::to_string(record.master.descender));
  out.Line("XHeight " + std::to_string(record.master.xHeight));
  out.Line("CapHeight " + std::to_string(record.master.capHeight));
  out.Line("UnderlinePosition " + std::to_string(info.underlinePosition));
  out.Line("UnderlineThickness " + std::to_string(info.underlineThickness));
  // Only a symbol character set keeps the encoding from being standard here.
  const bool symbol = info.windowsCharSet == kSymbolCharSet || info.windowsCharSet == kFontSpecificCharSet;
  const bool standard = !symbol && WritesStandardEncoding(font.encodingKind, 0, out.Flags());
  out.Line(std::string("EncodingScheme ") + (standard ? "AdobeStandardEncoding" : "FontSpecific"));
  out.Line("Masters " + std::to_string(masters));
  out.Line("Axes " + std::to_string(design.Axes()));
  // This line ends CR LF whatever the flags.
  out.Put(WeightVector(info.weights, masters)).Put("\r\n");
}

void DesignLines(SideText& out, const MM_DESIGN& design) {
  const int32_t masters = design.Masters(), axes = design.Axes();
  std::string positions = "BlendDesignPositions [";
  for (int32_t m = 0; m < masters; ++m) {
    positions += "[";
    for (int32_t a = 0; a < axes; ++a) positions += Format("%.4f ", design.masters[m].coords.values[a]);
    positions += "]";
  }
  out.Line(positions + "]");
  std::string maps = "BlendDesignMap [";
  for (int32_t a = 0; a < axes; ++a) {
    maps += "[";
    for (int32_t p = 0; p < std::min(design.mapCounts[a], kMaxDesignMapPoints); ++p)
      maps += "[" + Format("%.2f ", design.designMaps[a][p].design) + Format("%.2f ", design.designMaps[a][p].normalized) + "]";
    maps += "]";
  }
  out.Line(maps + "]");
  std::string types = "BlendAxisTypes [";
  for (int32_t a = 0; a < axes; ++a) types += "/" + LineSafe(design.axes[a] != nullptr ? design.axes[a]->name : "") + " ";
  out.Line(types + "]");
  for (int32_t a = 0; a < axes; ++a) {
    out.Line("StartAxis");
    out.Line("AxisLabel " + LineSafe(design.axes[a] != nullptr ? design.axes[a]->name : ""));
    out.Line("AxisType " + LineSafe(design.axes[a] != nullptr ? design.axes[a]->label : ""));
    out.Line("EndAxis");
  }
}

void InstanceAndMasterLines(SideText& out, FONT& font) {
  MM_DESIGN& design = *font.design;
  const int32_t masters = design.Masters();
  out.Line("StartPrimaryFonts " + std::to_string(font.instances.count));
  for (int32_t i = 0; i < font.instances.count; ++i) {
    out.Put("PC ");
    for (int32_t a = 0; a < design.Axes(); ++a) out.Put(Format("%.1f", font.instances.data[i].coords[a]) + " ");
    out.Put("; ");
  }
  out.Line("EndPrimaryFonts");
  for (int32_t m = 0; m < masters; ++m) {
    MM_COORDS designCoords;
    for (int32_t a = 0; a < design.Axes(); ++a)
      designCoords.values[a] = design.NormalizedToDesign(a, design.masters[m].coords.values[a]);
    MM_WEIGHTS weights;
    design.WeightsFromCoordinates(designCoords, &weights);
    out.Line("StartMaster");
    out.Line(WeightVector(weights, masters));
    char name[512];
    if (Present(font.info.fontName)) {
      design.InstanceFontName(name, sizeof name, font.info.fontName, weights, "_");
      out.Line("FontName " + LineSafe(name));
    }
    if (Present(font.info.fullName)) {
      design.InstanceFontName(name, sizeof name, font.info.fullName, weights, " ");
      out.Line("FullName " + LineSafe(name));
    }
    if (const char* family = FamilyNameOf(font.info)) out.Line("FamilyName " + LineSafe(family));
    out.Line("EndMaster");
  }
  out.Line("EndMasterFontMetrics");
}

}  // namespace

std::string AmfmText(FONT& font, uint32_t flags) {
  SideText out(flags);
  FontLines(out, font);
  DesignLines(out, *font.design);
  InstanceAndMasterLines(out, font);
  return out.Text();
}

int32_t FONT::WriteAMFM(const char* path, uint32_t flags) {
  if (path == nullptr || design == nullptr) return 1;
  int32_t result = WriteSideFile(path, AmfmText(*this, flags));
  if (flags & kSideNoMasterAfm) return result;
  // The master files: the base name without its last two characters, then the master's number.
  const SIDE_FILE_NAMES names(path);
  const std::string stem = names.base.substr(0, names.base.size() >= 2 ? names.base.size() - 2 : 0);
  for (int32_t m = 0; m < design->Masters(); ++m) {
    MM_WEIGHTS weights(design->Masters());
    weights.SetSingleMaster(m);
    const FONTMETRICS record(this, &weights, 1);
    char number[16];
    std::snprintf(number, sizeof number, "%02d", m);
    const int32_t written = WriteAfmFile(&record, (names.folder + stem + number + ".afm").c_str(), flags & 0xFFFF);
    if (result == 0) result = written;
  }
  return result;
}

}  // namespace fontlib
