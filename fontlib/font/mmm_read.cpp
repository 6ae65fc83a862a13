#include "fontlib/font/mmm_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/mmm_file.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/pair_values.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {
namespace {

constexpr uint32_t kTakeKerning = 0x1, kTakeWidths = 0x2, kTakeDesign = 0x4, kTakeNames = 0x8;
constexpr int32_t kMmmLastFamilyClass = 5;
constexpr size_t kInstanceNameRoom = 32;

void CopyField(char* out, size_t room, const std::string& text) {
  std::fill(out, out + room, '\0');
  text.copy(out, room - 1);
}

void TakeNames(FONT& font, const MMM_HEADER& header) {
  SetString(&font.info.msMenuName, header.menuName.c_str());
  font.info.windowsCharSet = header.charSet;
  const int32_t family = header.familyByte >> 4;
  font.info.windowsFamily = family >= 1 && family <= kMmmLastFamilyClass ? family : 0;
}

// A new design with the file's axes and no masters yet.
void ReplaceDesign(FONT& font, const MMM_FILE& file) {
  auto* design = new MM_DESIGN();
  design->axisCount = static_cast<int32_t>(file.axes.size());
  for (size_t a = 0; a < file.axes.size(); ++a) {
    const MMM_AXIS& stored = file.axes[a];
    auto* axis = new MM_AXIS(stored.name.c_str());
    CopyField(axis->label, sizeof axis->label, stored.label);
    CopyField(axis->shortName, sizeof axis->shortName, stored.shortName);
    design->axes[a] = axis;
    const int32_t count = std::max<int32_t>(2, static_cast<int32_t>(stored.points.size()));
    design->mapCounts[a] = count;
    design->designMaps[a][0] = DesignMapPoint{static_cast<double>(stored.firstDesign), 0.0};
    design->designMaps[a][count - 1] = DesignMapPoint{static_cast<double>(stored.lastDesign), 1.0};
    std::copy(stored.points.begin(), stored.points.end(), design->designMaps[a]);
  }
  design->masterCount = 0;
  delete font.design;
  font.design = design;
}

// Appends to the left glyph a pair with the right one, master m's value from valueOf(m).
template <class ValueOf>
void AddPair(GLYPH* left, int32_t right, int32_t fileMasters, ValueOf valueOf) {
  std::vector<int16_t> values(static_cast<size_t>(std::max(1, left->masters)), 0);
  for (int32_t m = 0; m < fileMasters && m < left->masters; ++m) values[static_cast<size_t>(m)] = valueOf(m);
  AppendPairValues(left, right, values.data());
}

void TakeKerning(FONT& font, const MMM_FILE& file, const std::vector<int32_t>& codeGlyph,
                 const std::vector<int32_t>& unencodedGlyph) {
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    if (GLYPH* glyph = font.GetGlyph(g)) {
      glyph->ClearFirstPairs();
      glyph->SetModified(1);
    }
  }
  const auto masters = static_cast<int32_t>(file.masters.size());
  const auto glyphOfCode = [&](int32_t code) {
    const int32_t at = code - file.firstCode;
    return at >= 0 && at < static_cast<int32_t>(codeGlyph.size()) ? codeGlyph[static_cast<size_t>(at)] : -1;
  };
  for (size_t p = 0; p < file.encodedPairs.size(); ++p) {
    const int32_t left = glyphOfCode(file.encodedPairs[p].first), right = glyphOfCode(file.encodedPairs[p].second);
    if (left < 0 || right < 0) continue;
    AddPair(font.GetGlyph(left), right, masters, [&](int32_t m) { return file.masters[static_cast<size_t>(m)].encodedPairValues[p]; });
  }
  for (size_t p = 0; p < file.unencodedPairs.size(); ++p) {
    const auto [leftAt, rightAt] = file.unencodedPairs[p];
    if (leftAt >= unencodedGlyph.size() || rightAt >= unencodedGlyph.size()) break;
    const int32_t left = unencodedGlyph[leftAt], right = unencodedGlyph[rightAt];
    if (left < 0 || right < 0) continue;
    AddPair(font.GetGlyph(left), right, masters, [&](int32_t m) { return file.masters[static_cast<size_t>(m)].unencodedPairValues[p]; });
  }
}

// Each instance name holds coordinates at its even blank-separated positions ("600 WT 400 WD").
void TakeInstances(FONT& font, const MMM_FILE& file) {
  font.instances.Clear();
  for (const std::string& text : file.instanceNames) {
    MM_INSTANCE instance{};
    std::istringstream words(text);
    std::string word;
    for (int32_t position = 0, axis = 0; words >> word && axis < kMaxAxes; ++position)
      if (position % 2 == 0) instance.coords[axis++] = std::strtol(word.c_str(), nullptr, 10);
    if (font.design != nullptr) {
      MM_COORDS coords;
      std::copy(instance.coords, instance.coords + kMaxAxes, coords.values);
      MM_WEIGHTS weights;
      font.design->WeightsFromCoordinates(coords, &weights);
      char name[128] = {};
      font.design->InstanceFontName(name, sizeof name, nullptr, weights, " ");
      CopyField(instance.name, kInstanceNameRoom, name);
    }
    font.instances.Append(&instance, 1);
  }
}

}  // namespace

int32_t ReadMmmBytes(FONT* font, std::span<const uint8_t> bytes, uint32_t flags) {
  FONT& f = *font;
  if (bytes.empty()) return -1;
  MMM_HEADER header;
  if (!ParseMmmHeader(bytes, &header)) return 1;
  if (flags & kTakeNames) TakeNames(f, header);
  const int32_t fontMasters = f.design != nullptr ? f.design->Masters() : 1;
  if (header.masterCount != fontMasters) return -1;
  MMM_FILE file;
  if (!ParseMmmFile(bytes, &file)) return 1;

  // The font's glyph of each code (by its Windows 1252 name) and of each unencoded name.
  const auto lookUp = [&](const std::string& name) {
    int32_t index = -1;
    if (!name.empty()) f.FindGlyph(name.c_str(), &index, 1);
    return index;
  };
  const std::array<std::string, 256> ansiNames = WindowsAnsiGlyphNames();
  std::vector<int32_t> codeGlyph(static_cast<size_t>(file.CodeCount()), -1);
  for (int32_t c = 0; c < file.CodeCount(); ++c) {
    const int32_t code = file.firstCode + c;
    if (code < 256) codeGlyph[static_cast<size_t>(c)] = lookUp(ansiNames[static_cast<size_t>(code)]);
  }
  std::vector<int32_t> unencodedGlyph;
  for (const std::string& name : file.unencodedNames) unencodedGlyph.push_back(lookUp(name));

  // Masters are added only to a design the file replaced: the font's own masters stay.
  const bool newDesign = (flags & kTakeDesign) && !file.axes.empty();
  if (newDesign) ReplaceDesign(f, file);
  for (size_t m = 0; m < file.masters.size(); ++m) {
    const MMM_MASTER& master = file.masters[m];
    const auto at = static_cast<int32_t>(m);
    if (flags & kTakeNames) {
      if (MASTER_INFO* record = f.GetMasterRecord(at)) {
        record->ascender = master.ascender;
        record->capHeight = master.capHeight;
        record->xHeight = master.xHeight;
        record->descender = master.descender;
      }
    }
    if (newDesign) f.design->AddMaster(master.coords);
    if (!(flags & kTakeWidths)) continue;
    const auto setWidth = [&](int32_t glyph, int16_t width) {
      GLYPH* g = f.GetGlyph(glyph);
      if (g != nullptr && at < g->masters) g->advances[at].x = width;
    };
    for (size_t c = 0; c < codeGlyph.size(); ++c) setWidth(codeGlyph[c], master.codeWidths[c]);
    for (size_t u = 0; u < unencodedGlyph.size(); ++u) setWidth(unencodedGlyph[u], master.unencodedWidths[u]);
  }
  if (flags & kTakeKerning) TakeKerning(f, file, codeGlyph, unencodedGlyph);
  TakeInstances(f, file);
  f.SetModified(1);
  return 0;
}

int32_t FONT::ReadMMM(const char* path, uint32_t flags, double /*tolerance*/) {
  std::vector<uint8_t> file;
  if (path == nullptr || !bytes::ReadWholeFile(path, &file)) return -1;
  return ReadMmmBytes(this, file, flags);
}

}  // namespace fontlib
