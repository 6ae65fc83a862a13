// The TrueType reader's character map: the choice of one subtable (Unicode, symbol, a
// Chinese, Japanese or Korean code page converted to Unicode through the library's code-page
// registry, Unicode of another kind, a Macintosh code page), the Unicode values it gives the
// glyphs, and the supplementary-plane values of a UCS-4 subtable.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/cmap_table.h"
#include "truetype/sfnt_file.h"

namespace fontlib {

namespace {

constexpr int32_t kSymbolEncodingKind = 2;
constexpr int32_t kMacRomanPage = 9;
constexpr uint32_t kLastBmpCode = 0xFFFF;
constexpr uint32_t kLastCode = 0x10FFFF;

// The registered code pages of the Windows CJK subtables (3, 2) … (3, 5), by index.
constexpr const char* kCjkCodePages[] = {"MS Windows 932 Japanese", "MS Windows 936 Chinese PRC",
                                         "MS Windows 950 Chinese (Traditional)", "MS Windows 949 Korean"};

bool NoCharacter(int32_t value) { return value == 0xFFFF || value == -1; }

// The subtable's glyph for a code below 0x10000 (format 12 through its groups).
uint32_t GlyphOfCode(const truetype::TTcmapSubtable& table, uint32_t code) {
  if (table.GetFormat() != 12) return code < table.map.size() ? table.map[code] : 0;
  return table.Lookup(code);
}

// A code-page subtable as a Unicode map (glyph by Unicode value below 0x10000), through the
// registry entry of code page `index`; empty when the registry has no such entry.
std::vector<uint16_t> ConvertCJKSubtable(const truetype::TTcmapSubtable& source, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(std::size(kCjkCodePages))) return {};
  const int32_t entry = FindEncoding(kCjkCodePages[index], 0);
  CODEPAGE* page = entry >= 0 ? GetEncoding(entry) : nullptr;
  if (page == nullptr) return {};
  std::vector<uint16_t> unicodeMap(kLastBmpCode + 1, 0);
  auto convert = [&](const CODEPAGE_MAP& map, uint32_t lead) {
    for (uint32_t p = 0; p < 256; ++p) {
      const int32_t u = map.unicode[p];
      if (NoCharacter(u) || u < 0 || static_cast<uint32_t>(u) > kLastBmpCode) continue;
      unicodeMap[static_cast<size_t>(u)] = static_cast<uint16_t>(GlyphOfCode(source, lead * 256 + p));
    }
  };
  convert(page->map, 0);
  for (int32_t k = 0; k < page->leadMaps.count; ++k) {
    if (const CODEPAGE_MAP* lead = page->leadMaps.data[k]) convert(*lead, static_cast<uint32_t>(lead->id) & 0xFF);
  }
  return unicodeMap;
}

// The glyph's Unicode values gain u unless it holds it already.
void AddValue(FONT* font, uint32_t glyph, uint32_t u) {
  GLYPH* g = glyph > 0 && glyph < static_cast<uint32_t>(font->glyphs->count) ? font->glyphs->data[glyph] : nullptr;
  if (g == nullptr) return;
  for (int32_t k = 0; k < g->GetUnicodeCount(); ++k) {
    if (g->GetUnicode(k) == u) return;
  }
  g->AddUnicode(u);
}

}  // namespace

void TrueTypeReader::ReadCharacterMap(FONT* font) {
  const auto* cmap = dynamic_cast<const truetype::cmapTABLE*>(model_->GetCmap());
  if (cmap == nullptr) return;
  enum class Codes { kUnicode, kSymbol, kMacRoman } codes = Codes::kUnicode;
  const truetype::TTcmapSubtable* chosen = cmap->FindSubtable(3, 1);
  std::vector<uint16_t> converted;  // glyph by Unicode value, for a converted code page
  if (chosen == nullptr && (chosen = cmap->FindSubtable(3, 0)) != nullptr) {
    codes = Codes::kSymbol;
    font->encodingKind = kSymbolEncodingKind;
  }
  for (uint16_t e = 2; chosen == nullptr && e <= 5; ++e) {
    const truetype::TTcmapSubtable* source = cmap->FindSubtable(3, e);
    if (source != nullptr && !(converted = ConvertCJKSubtable(*source, e - 2)).empty()) chosen = source;
  }
  for (uint16_t e : {4, 3, 2, 1, 0}) {
    if (chosen == nullptr) chosen = cmap->FindSubtable(0, e);
  }
  // The Macintosh Japanese, traditional Chinese, Korean and simplified Chinese subtables
  // convert through the same code pages as the Windows ones.
  for (auto [e, index] : {std::pair<uint16_t, int32_t>{1, 0}, {2, 2}, {3, 3}, {25, 1}}) {
    const truetype::TTcmapSubtable* source = chosen == nullptr ? cmap->FindSubtable(1, e) : nullptr;
    if (source != nullptr && !(converted = ConvertCJKSubtable(*source, index)).empty()) chosen = source;
  }
  if (chosen == nullptr && (chosen = cmap->FindSubtable(1, 0)) != nullptr) codes = Codes::kMacRoman;

  if (chosen != nullptr) {
    const CODEPAGE_MAP* macRoman = GetCodePageMap(kMacRomanPage);
    if (!converted.empty()) {
      for (uint32_t u = 0; u <= kLastBmpCode; ++u) AddValue(font, converted[u], u);
    } else if (chosen->GetFormat() == 12) {
      ReadGroups(font, *chosen, kLastBmpCode);
    } else {
      const uint32_t end = static_cast<uint32_t>(std::min<size_t>(chosen->map.size(), kLastBmpCode + 1));
      for (uint32_t c = 0; c < end; ++c) {
        int32_t u = static_cast<int32_t>(c);
        if (codes == Codes::kMacRoman) u = c < 256 && macRoman != nullptr ? macRoman->unicode[c] : -1;
        if (u < 0 || (codes == Codes::kMacRoman && NoCharacter(u))) continue;
        AddValue(font, chosen->map[c], static_cast<uint32_t>(u));
      }
    }
  }
  // A UCS-4 subtable adds the values of its groups, the supplementary planes included.
  if (const truetype::TTcmapSubtable* full = cmap->FindSubtable(3, 10); full != nullptr && full->GetFormat() == 12) {
    ReadGroups(font, *full, kLastCode);
  }
}

void TrueTypeReader::ReadGroups(FONT* font, const truetype::TTcmapSubtable& table, uint32_t lastCode) {
  const uint32_t glyphCount = static_cast<uint32_t>(font->glyphs->count);
  for (const truetype::CmapGroup& group : table.groups) {
    // Only the codes whose glyphs the font has: work stays within groups × glyphs.
    if (group.startGlyphID >= glyphCount || group.startCharCode > group.endCharCode || group.startCharCode > lastCode) continue;
    const uint64_t last = std::min<uint64_t>({group.endCharCode, lastCode, uint64_t{group.startCharCode} + (glyphCount - 1 - group.startGlyphID)});
    for (uint64_t u = group.startCharCode; u <= last; ++u) {
      AddValue(font, static_cast<uint32_t>(group.startGlyphID + (u - group.startCharCode)), static_cast<uint32_t>(u));
    }
  }
}

}  // namespace fontlib
