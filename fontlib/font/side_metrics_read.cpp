// The side metrics files of a Type 1 font: finding and reading them, and carrying a metrics
// record into the font.
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>

#include "fontlib/font/afm_file.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/inf_file.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/pfm_file.h"
#include "fontlib/font/side_file_names.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {
namespace {

constexpr uint32_t kApplyWidthsAlways = 0x1, kApplyWidthsNarrower = 0x2, kApplyWidthsWider = 0x4,
                   kApplyWidthsWithin = 0x8, kApplyKerning = 0x10, kApplyKerningAdd = 0x20,
                   kApplyKerningMarks = 0x40, kApplyNames = 0x100, kApplyInformation = 0x200;
constexpr uint32_t kApplyAnyKerning = kApplyKerning | kApplyKerningAdd | kApplyKerningMarks;
constexpr int32_t kMarkedPairValue = 32767;
// What reading the side files applies: names, style and heights, and the kerning (widths stay).
constexpr uint32_t kReadApplyFlags = kApplyNames | kApplyKerning;
constexpr double kReadTolerance = 0.1;

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first index of each name in the glyph list.
template <class Name>
std::unordered_map<std::string_view, int32_t> FirstIndexByName(int32_t count, Name&& nameAt) {
  std::unordered_map<std::string_view, int32_t> index;
  for (int32_t i = 0; i < count; ++i)
    if (const char* name = nameAt(i); name != nullptr) index.emplace(name, i);
  return index;
}

// The information block of the record over the font's (flag 0x200): every name but the Apple
// name, the typographic family and the sample text, with the version, identifiers and style.
void CopyInformation(FONT_INFO& to, const FONT_INFO& from) {
#define INFO_TEXT(member, nameId) \
  if (&to.member != &to.appleName && &to.member != &to.typographicFamily && &to.member != &to.sampleText && \
      &to.member != &to.sourcePath)                                                                        \
    SetString(&to.member, from.member);
#include "fontlib/font/font_info_texts.def"
#undef INFO_TEXT
  to.weights.masters = from.weights.masters;
  to.uniqueID = from.uniqueID;
  to.styleFlags = from.styleFlags;
  to.versionMajor = from.versionMajor;
  to.versionMinor = from.versionMinor;
  to.xuidCount = from.xuidCount;
  for (size_t i = 0; i < std::size(to.xuid); ++i) to.xuid[i] = from.xuid[i];
  for (size_t i = 0; i < std::size(to.vendorCode); ++i) to.vendorCode[i] = from.vendorCode[i];
  to.year = from.year;
  to.isFixedPitch = from.isFixedPitch;
  to.italicAngle = from.italicAngle;
}

}  // namespace

int32_t FONT::ApplyMetrics(const FONTMETRICS* metrics, uint32_t flags, double tolerance, int32_t master) {
  if (metrics == nullptr || (flags & 0xFFFF) == 0) return 0;
  const FONTMETRICS& record = *metrics;
  const double units = record.info.unitsPerEm != 0 ? record.info.unitsPerEm : FONTMETRICS::kUnitsPerEm;
  const double scale = info.unitsPerEm / units;
  const double trueTypeScale = ttInfo.unitsPerEm / units;
  const auto scaled = [&](double v) { return RoundToInt(v * scale); };
  const auto trueTypeScaled = [&](double v) { return RoundToInt(v * trueTypeScale); };

  if (flags & kApplyInformation) CopyInformation(info, record.info);
  if (flags & kApplyNames) {
    if (record.defaultGlyphName != nullptr) SetString(&defaultGlyphName, record.defaultGlyphName);
    for (auto member : {&FONT_INFO::weightWord, &FONT_INFO::styleName, &FONT_INFO::msMenuName, &FONT_INFO::appleName})
      if (info.*member == nullptr) SetString(&(info.*member), record.info.*member);
    info.styleFlags = record.info.styleFlags;
    info.id1 = record.info.id1;
    info.id2 = record.info.id2;
    info.windowsFamily = record.info.windowsFamily;
    info.windowsCharSet = record.info.windowsCharSet;
    info.underlinePosition = static_cast<int16_t>(scaled(record.info.underlinePosition));
    info.underlineThickness = static_cast<int16_t>(scaled(record.info.underlineThickness));
    if (record.info.weightClass >= 0) info.weightClass = record.info.weightClass;
    if (MASTER_INFO* target = GetMasterRecord(master)) {
      target->forceBold = record.master.forceBold;
      target->ascender = scaled(record.master.ascender);
      target->descender = scaled(record.master.descender);
      target->xHeight = scaled(record.master.xHeight);
      target->capHeight = scaled(record.master.capHeight);
    }
    ttInfo.typoLineGap = trueTypeScaled(record.internalLeading);
    if (record.master.fontBBox.max.y > 0) ttInfo.ascender = static_cast<int16_t>(trueTypeScaled(record.master.fontBBox.max.y));
  }
  tolerance = std::min(tolerance, 1.0);

  const auto recordIndex =
      FirstIndexByName(record.glyphs.count, [&](int32_t i) -> const char* { return record.glyphs.data[i]->name; });
  const auto fontIndex = FirstIndexByName(GlyphCount(), [&](int32_t i) -> const char* {
    const GLYPH* g = GetGlyph(i);
    return g != nullptr ? g->GetName() : nullptr;
  });
  const GLYPH_LIST list{glyphs->data, GlyphCount()};
  for (int32_t i = 0; i < GlyphCount(); ++i) {
    GLYPH* glyph = GetGlyph(i);
    if (glyph == nullptr || glyph->GetName() == nullptr) continue;
    const auto found = recordIndex.find(glyph->GetName());
    if (found == recordIndex.end()) continue;
    const CHARMETRICS& metricsOf = *record.glyphs.data[found->second];
    if (flags & kApplyKerning) {
      kerningFromMetrics = 1;
      glyph->ClearMasterValues(master);
    }
    const int32_t newWidth = scaled(metricsOf.width);
    const int32_t oldWidth = glyph->advances[master].x;
    const bool replace = (flags & kApplyWidthsAlways) || ((flags & kApplyWidthsNarrower) && newWidth < oldWidth) ||
                         ((flags & kApplyWidthsWider) && newWidth > oldWidth) ||
                         ((flags & kApplyWidthsWithin) && oldWidth != 0 &&
                          std::fabs(static_cast<double>(newWidth - oldWidth)) / oldWidth <= tolerance);
    if (replace) {
      glyph->advances[master].x = static_cast<int16_t>(newWidth);
      const BOX& box = metricsOf.box;
      const bool hasExtent = box.min.x < box.max.x || box.min.y < box.max.y;
      const bool hasParts = glyph->nodeCount > 0 || (glyph->components != nullptr && glyph->components->count > 0);
      if (hasParts && hasExtent) {
        // The left side bearing follows the file.
        BOX own;
        glyph->GetBounds(master, &own, &list, 0.0, 0);
        const int32_t left = box.IsEmpty() ? 0 : scaled(box.min.x);
        glyph->Shift(master, SHORTPOINT(left - own.min.x, 0), 0, &list, nullptr);
      }
    }
    if (!(flags & kApplyAnyKerning)) continue;
    const bool masked = glyph->mask != nullptr;
    if (masked) glyph->SwapMask(0);
    for (int32_t p = 0; p < metricsOf.pairs.count; ++p) {
      const POINT& pair = metricsOf.pairs.data[p];
      if (pair.x < 0 || pair.x >= record.glyphs.count || record.glyphs.data[pair.x]->name == nullptr) continue;
      const auto partner = fontIndex.find(record.glyphs.data[pair.x]->name);
      if (partner == fontIndex.end()) continue;
      PAIR_REQUEST request;
      request.partner = partner->second;
      request.value = (flags & (kApplyKerning | kApplyKerningAdd)) ? scaled(pair.y) : kMarkedPairValue;
      request.master = master;
      glyph->SetKerningPair(request);
    }
    if (masked) glyph->SwapMask(0);
  }
  return 1;
}

namespace {

// What the dispatcher hands the Multiple Master metrics reader: kerning and names.
constexpr uint32_t kMmmReadFlags = 0x9;

bool ReadsMultipleMasterFile(const FONT& font, int32_t master) {
  return font.design != nullptr && font.design->Masters() > 1 && master < 0;
}

// Reads an AFM file (then the INF file, whose result stands; with infAfterFailure also when
// the AFM read failed) or else a PFM file into a record and, when that succeeds, carries it
// into master `master` of the font.
int32_t ReadAndApply(FONT& font, const char* afm, const char* pfm, const char* inf, bool infAfterFailure,
                     int32_t master) {
  FONTMETRICS record;
  int32_t result = -1;
  if (afm != nullptr) {
    result = ReadAfmFile(&record, afm);
    if (inf != nullptr && (result == 0 || infAfterFailure)) result = ReadInfFile(&record, inf);
  } else if (pfm != nullptr) {
    // A PFM file numbers its glyphs by code: the font's own encoding names them.
    if (font.encoding != nullptr) record.encoding.Assign(font.encoding);
    result = ReadPfmFile(&record, pfm);
  }
  if (result != 0) return result;
  // The files' menu and Apple names take the place of the font's.
  FreeAndNull(&font.info.msMenuName);
  FreeAndNull(&font.info.appleName);
  font.ApplyMetrics(&record, kReadApplyFlags, kReadTolerance, std::max(0, master));
  return 0;
}

}  // namespace

std::string FONT::MultipleMasterMetricsFile(const char* path, int32_t master) const {
  const std::string fontPath = path != nullptr ? path : (info.sourcePath != nullptr ? info.sourcePath : "");
  if (fontPath.empty() || !ReadsMultipleMasterFile(*this, master)) return {};
  const SIDE_FILE_NAMES names(fontPath);
  for (const std::string& candidate : {names.Beside(".mmm"), names.InSubfolder(".mmm")})
    if (IsFile(candidate)) return candidate;
  return {};
}

int32_t FONT::ReadMetricsFiles(const char* path, int32_t master) {
  const std::string fontPath = path != nullptr ? path : (info.sourcePath != nullptr ? info.sourcePath : "");
  if (fontPath.empty()) return -1;
  const SIDE_FILE_NAMES names(fontPath);
  const std::string mmm = MultipleMasterMetricsFile(path, master);
  if (!mmm.empty()) return ReadMMM(mmm.c_str(), kMmmReadFlags, 0);
  std::string found;
  for (const std::string& candidate :
       {names.Beside(".afm"), names.Beside(".pfm"), names.InSubfolder(".afm"), names.InSubfolder(".pfm")}) {
    if (IsFile(candidate)) {
      found = candidate;
      break;
    }
  }
  if (found.empty()) return -1;
  if (!found.ends_with(".afm")) return ReadAndApply(*this, nullptr, found.c_str(), nullptr, false, master);
  // The installer file in the AFM file's folder adds its menu names and style.
  const std::string inf = found.substr(0, found.size() - 4) + ".inf";
  return ReadAndApply(*this, found.c_str(), nullptr, IsFile(inf) ? inf.c_str() : nullptr, false, master);
}

int32_t FONT::ReadMetricsFilesFrom(const char* fontPath, const char* metricsPath, const char* pfmPath,
                                   const char* infPath, int32_t master) {
  if (fontPath == nullptr && info.sourcePath == nullptr) return -1;
  if (metricsPath != nullptr && ReadsMultipleMasterFile(*this, master)) return ReadMMM(metricsPath, kMmmReadFlags, 0);
  return ReadAndApply(*this, metricsPath, pfmPath, infPath, true, master);
}

}  // namespace fontlib
