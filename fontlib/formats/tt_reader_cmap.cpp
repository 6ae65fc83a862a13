// The TrueType reader's character map and glyph names: names from 'post', the choice of one
// subtable (Unicode, symbol, a Chinese, Japanese or Korean code page converted to Unicode
// through the library's code-page registry, Unicode of another kind, a Macintosh code page),
// the Unicode values, names and encoding slots it gives the glyphs, the supplementary-plane
// values of a UCS-4 subtable, and generated names for the glyphs still unnamed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "truetype/cmap_table.h"
#include "truetype/os2_table.h"
#include "truetype/sfnt_file.h"

namespace fontlib {

namespace {

constexpr int32_t kSymbolEncodingKind = 2;
constexpr int32_t kWindowsLatinPage = 0;
constexpr int32_t kMacRomanPage = 9;
constexpr uint32_t kCmapSymbolBase = 0xF000;
constexpr size_t kLongestPostName = 255;
// Characters a glyph name may not hold: each becomes "_".
constexpr const char kReservedNameCharacters[] = "-= \\/()[],:;`\"'%$!<>|";
// The name of a glyph that still needs one.
constexpr const char kUnnamed[] = "null";
constexpr uint32_t kLastBmpCode = 0xFFFF;
constexpr uint32_t kLastCode = 0x10FFFF;

// The registered code pages of the Windows CJK subtables (3, 2) … (3, 5), by index.
constexpr const char* kCjkCodePages[] = {"MS Windows 932 Japanese", "MS Windows 936 Chinese PRC",
                                         "MS Windows 950 Chinese (Traditional)", "MS Windows 949 Korean"};

bool NoCharacter(int32_t value) { return value == 0xFFFF || value == -1; }

// The subtable's glyph for a code below 0x10000 (format 12 through its groups).
uint32_t CmapGlyphOfCode(const truetype::TTcmapSubtable& table, uint32_t code) {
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
      unicodeMap[static_cast<size_t>(u)] = static_cast<uint16_t>(CmapGlyphOfCode(source, lead * 256 + p));
    }
  };
  convert(page->map, 0);
  for (int32_t k = 0; k < page->leadMaps.count; ++k) {
    if (const CODEPAGE_MAP* lead = page->leadMaps.data[k]) convert(*lead, static_cast<uint32_t>(lead->id) & 0xFF);
  }
  return unicodeMap;
}

bool NeedsName(const GLYPH* glyph) {
  const char* name = glyph->GetName();
  return name == nullptr || *name == 0 || std::strcmp(name, kUnnamed) == 0;
}

// A 'post' name as a glyph name: at most 255 characters, reserved characters replaced, and a
// name that starts with a digit kept from looking like a number.
std::string CleanedPostName(const char* text) {
  std::string name(text, strnlen(text, kLongestPostName));
  for (char& c : name) {
    if (c != 0 && std::strchr(kReservedNameCharacters, c) != nullptr) c = '_';
  }
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') name.insert(name.begin(), '_');
  return name;
}

}  // namespace

// The glyph's Unicode values gain u unless it holds it already; an unnamed glyph takes the
// name of u, and the glyph of the OS/2 default character names the font's default glyph.
GLYPH* TrueTypeReader::AddValue(FONT* font, uint32_t glyph, uint32_t u) {
  GLYPH* g = glyph > 0 && glyph < static_cast<uint32_t>(font->glyphs->count) ? font->glyphs->data[glyph] : nullptr;
  if (g == nullptr) return nullptr;
  bool held = false;
  for (int32_t k = 0; k < g->GetUnicodeCount() && !held; ++k) held = g->GetUnicode(k) == u;
  if (held) return g;
  g->AddUnicode(u);
  std::string name;
  if (NeedsName(g) && names_->GetName(&name, u)) g->SetName(name.c_str(), 0);
  if (u > 0 && u == defaultChar_ && g->GetName() != nullptr) SetString(&font->defaultGlyphName, g->GetName());
  return g;
}

void TrueTypeReader::NameGlyphsFromPost(FONT* font) {
  std::string generated;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr) continue;
    const truetype::TTGLYPH* source = model_->GetGlyph(i);
    const truetype::TTGlyphName* post = source != nullptr ? source->GetNameRecord() : nullptr;
    if (post == nullptr) {
      font->GlyphNameForIndex(i, &generated, 0);
      glyph->SetName(generated.c_str(), 0);
    } else if (i != 0 && !post->IsUnnamed() && post->GetNumber() == 0) {
      // A second ".notdef" is no name of its own.
      glyph->SetName(kUnnamed, 0);
    } else {
      glyph->SetName(CleanedPostName(post->GetName()).c_str(), 0);
    }
  }
}

void TrueTypeReader::FinishGlyphNames(FONT* font) {
  std::string generated;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr || !NeedsName(glyph)) continue;
    font->GlyphNameForIndex(i, &generated, 0);
    glyph->SetName(generated.c_str(), 0);
  }
  font->MakeGlyphNamesUnique();
}

void TrueTypeReader::ReadCharacterMap(FONT* font, uint32_t options) {
  const auto* cmap = dynamic_cast<const truetype::cmapTABLE*>(model_->GetCmap());
  if (cmap == nullptr) return;
  // Beside CFF outlines the CFF's own encoding stands: the map gives Unicode values only.
  const bool valuesOnly = (options & kTTBesideCff) != 0;
  enum class Codes { kUnicode, kSymbol, kMacRoman } codes = Codes::kUnicode;
  const truetype::TTcmapSubtable* chosen = cmap->FindSubtable(3, 1);
  std::vector<uint16_t> converted;  // glyph by Unicode value, for a converted code page
  if (chosen == nullptr && (chosen = cmap->FindSubtable(3, 0)) != nullptr) {
    codes = Codes::kSymbol;
    if (!valuesOnly) font->encodingKind = kSymbolEncodingKind;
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

  // Without a library name table the naming rules alone (uniXXXX, uXXXX) name the glyphs.
  const NAMETABLE rulesOnly;
  names_ = LibraryNameTable() != nullptr ? LibraryNameTable() : &rulesOnly;
  NAMETABLE* registry = (options & kTTRegisterNames) ? LibraryNameTableForUpdate() : nullptr;
  defaultChar_ = 0;
  if (const auto* os2 = dynamic_cast<const truetype::OS2TABLE*>(model_->GetOS2()); os2 != nullptr && os2->version >= 2) {
    defaultChar_ = os2->usDefaultChar;
  }
  if (chosen != nullptr) {
    const CODEPAGE_MAP* macRoman = GetCodePageMap(kMacRomanPage);
    // Encoding slots of Unicode codes: the code of the default code page with that value.
    std::vector<int32_t> slotOfUnicode;
    if (codes == Codes::kUnicode) {
      slotOfUnicode.assign(kLastBmpCode + 1, -1);
      if (const CODEPAGE_MAP* latin = GetCodePageMap(kWindowsLatinPage)) {
        for (int32_t c = 0; c < 256; ++c) {
          const int32_t u = latin->unicode[c];
          if (u >= 0 && static_cast<uint32_t>(u) <= kLastBmpCode) slotOfUnicode[static_cast<size_t>(u)] = c;
        }
      }
    }
    uint32_t end = static_cast<uint32_t>(std::min<size_t>(chosen->map.size(), kLastBmpCode + 1));
    if (!converted.empty() || chosen->GetFormat() == 12) end = kLastBmpCode + 1;
    // The codes in order; a subtable held as a glyph by code list (most are) is scanned for
    // the codes it maps, others are asked code by code.
    const uint16_t* byCode = !converted.empty() ? converted.data() : chosen->GetFormat() != 12 ? chosen->map.data() : nullptr;
    for (uint32_t c = 0; c < end; ++c) {
      if (byCode != nullptr) {
        c = static_cast<uint32_t>(std::find_if(byCode + c, byCode + end, [](uint16_t g) { return g != 0; }) - byCode);
        if (c == end) break;
      }
      const uint32_t glyph = byCode != nullptr ? byCode[c] : CmapGlyphOfCode(*chosen, c);
      if (glyph == 0) continue;
      int32_t u = static_cast<int32_t>(c);
      if (codes == Codes::kMacRoman) u = c < 256 && macRoman != nullptr && !NoCharacter(macRoman->unicode[c]) ? macRoman->unicode[c] : -1;
      GLYPH* g = u >= 0 ? AddValue(font, glyph, static_cast<uint32_t>(u)) : nullptr;
      if (g == nullptr) continue;
      int32_t slot = static_cast<int32_t>(c);
      if (codes == Codes::kSymbol) slot = static_cast<int32_t>(c) - static_cast<int32_t>(kCmapSymbolBase);
      if (codes == Codes::kUnicode) slot = slotOfUnicode[c];
      if (font->encoding != nullptr && !valuesOnly && slot >= 0 && slot < 256 && !NeedsName(g)) font->encoding->SetName(slot, g->GetName());
      // The table holds Unicode values: a Macintosh Roman code is registered by its value.
      if (registry != nullptr && !NeedsName(g)) registry->AddName(g->GetName(), static_cast<uint32_t>(u));
    }
  }
  // A UCS-4 subtable adds the values of its groups, the supplementary planes included.
  if (const truetype::TTcmapSubtable* full = cmap->FindSubtable(3, 10); full != nullptr && full->GetFormat() == 12) {
    ReadGroups(font, *full, kLastCode);
  }
  if (font->encoding != nullptr && !valuesOnly) font->encoding->UpdateUnicodes();
  names_ = nullptr;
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
