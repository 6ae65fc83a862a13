#include "fontlib/font/code_pages.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "bytes/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/font/library_context.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

// The symbol table's stand-in: its bytes go to the private-use row U+F000.
constexpr int kSymbol = -1;
using enum bytes::CodePage;

const struct {
  int32_t id;
  int page;  // a bytes::CodePage, or kSymbol
} kBuiltInSources[kBuiltInCodePages] = {
#define CODE_PAGE(name, id, page) {id, static_cast<int>(page)},
#include "fontlib/font/code_pages.def"
#undef CODE_PAGE
};

const struct {
  int index, first, last;
  int32_t unicode;
} kDepartures[] = {
#define CODE_PAGE_EXCEPTION(index, first, last, unicode) {index, first, last, unicode},
#include "fontlib/font/code_page_exceptions.def"
#undef CODE_PAGE_EXCEPTION
};

// The built-in tables: the byte layer's code pages with this library's departures.
struct BuiltInTables {
  CODEPAGE_MAP maps[kBuiltInCodePages];
  BuiltInTables() {
    for (int i = 0; i < kBuiltInCodePages; ++i) {
      CODEPAGE_MAP& map = maps[i];
      map.id = kBuiltInSources[i].id;
      const int page = kBuiltInSources[i].page;
      for (int b = 0; b < 256; ++b) {
        map.unicode[b] = page == kSymbol
                             ? 0xF000 + b
                             : bytes::CodePageTable(static_cast<bytes::CodePage>(page))[b];
      }
    }
    for (const auto& d : kDepartures) {
      for (int b = d.first; b <= d.last; ++b) maps[d.index].unicode[b] = d.unicode + (b - d.first);
    }
  }
};

const CODEPAGE_MAP* BuiltIn(int32_t index) {
  static const BuiltInTables tables;
  return &tables.maps[index];
}

const char* const kBuiltInNames[kBuiltInCodePages] = {
#define CODE_PAGE(name, id, page) name,
#include "fontlib/font/code_pages.def"
#undef CODE_PAGE
};

const struct {
  int32_t number;
  const char* name;
} kWindowsCodePages[] = {
    {1252, "MS Windows 1252 Latin 1"},         {1250, "MS Windows 1250 Eastern European"},
    {1251, "MS Windows 1251 Cyrillic"},        {1253, "MS Windows 1253 Greek"},
    {1254, "MS Windows 1254 Turkish"},         {1255, "MS Windows 1255 Hebrew"},
    {1256, "MS Windows 1256 Arabic"},          {1257, "MS Windows 1257 Baltic"},
    {1258, "MS Windows/DOS 1258 Vietnamese"},  {874, "MS Windows 874 Thai(OEM)"},
    {950, "MS Windows 950 Chinese Traditional"}, {936, "MS Windows 936 Chinese Simplified"},
    {932, "MS Windows 932 Japanese"},          {949, "MS Windows 949 Korean"},
};

const char* const kPlatformWords[] = {"Custom", "MS Windows", "MS DOS", "IBM", "ISO", "MacOS", "OS/2"};

std::vector<std::unique_ptr<CODEPAGE>>& Registry() { return LibraryContext().codePages; }

bool HasCharacter(int32_t value) { return value != 0xFFFF && value != -1 && !IsControlCode(value); }

class RegistryNames : public CodePageNames {
 public:
  int32_t Count() const override { return GetEncodingCount(); }
  const char* Name(int32_t index) const override {
    const CODEPAGE* entry = GetEncoding(index);
    return entry != nullptr ? entry->name : nullptr;
  }
};

bool StartsWithNoCase(const char* text, const char* prefix) {
  size_t n = std::strlen(prefix);
  return std::strlen(text) >= n && NamesEqualNoCase(std::string(text, n).c_str(), prefix, 1);
}

}  // namespace

CODEPAGE::CODEPAGE() {
  std::memset(map.unicode, 0xFF, sizeof map.unicode);
  map.id = kNoCodePageId;
}

int32_t CODEPAGE::FindLeadMap(int32_t lead) const {
  for (int32_t i = 0; i < leadMaps.count; ++i) {
    if (leadMaps.data[i]->id == lead) return i;
  }
  return -1;
}

CODEPAGE_MAP* CODEPAGE::MapForLead(int32_t lead) {
  if (lead > 0 && leadMaps.count > 0) {
    int32_t i = FindLeadMap(lead);
    if (i >= 0) return leadMaps.data[i];
  }
  return &map;
}

void CODEPAGE::FreeLeadMaps() {
  for (int32_t i = 0; i < leadMaps.count; ++i) leadMaps.DeleteEntry(i);
  leadMaps.Clear();
}

void AddEncoding(CODEPAGE* entry) {
  if (entry != nullptr) Registry().emplace_back(entry);
}

int32_t GetEncodingCount() { return static_cast<int32_t>(Registry().size()); }

CODEPAGE* GetEncoding(int32_t index) {
  return index >= 0 && index < GetEncodingCount() ? Registry()[static_cast<size_t>(index)].get() : nullptr;
}

const char* GetEncodingGroup(int32_t index) {
  CODEPAGE* entry = GetEncoding(index);
  return entry != nullptr ? entry->group : nullptr;
}

CODEPAGE_MAP* GetEncodingEntry(int32_t index, int32_t lead) {
  CODEPAGE* entry = GetEncoding(index);
  return entry != nullptr ? entry->MapForLead(lead) : nullptr;
}

int32_t FindEncoding(const char* name, int prefix) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < GetEncodingCount(); ++i) {
    const char* own = Registry()[static_cast<size_t>(i)]->name;
    bool same = prefix ? NamesEqualNoCase(std::string(own).substr(0, 15).c_str(),
                                          std::string(name).substr(0, 15).c_str(), 1)
                       : NamesEqualNoCase(own, name, 1);
    if (same) return i;
  }
  return -1;
}

int32_t FindWindowsEncoding(int32_t windowsCodePage) {
  for (const auto& w : kWindowsCodePages) {
    if (w.number == windowsCodePage) return FindEncoding(w.name, 1);
  }
  return -1;
}

int32_t PlatformIndex(const char* text) {
  if (text == nullptr) return -1;
  for (int32_t i = 0; i < 7; ++i) {
    if (std::strncmp(text, kPlatformWords[i], std::strlen(kPlatformWords[i])) == 0) return i;
  }
  return -1;
}

int32_t GetCurrentEncoding() { return 0; }
int32_t GetSymbolEncoding() { return 0; }

void ClearEncodings() { Registry().clear(); }

int CompareCodePages(const CODEPAGE& a, const CODEPAGE& b) {
  bool aEmpty = a.group[0] == 0, bEmpty = b.group[0] == 0;
  if (aEmpty && !bEmpty) return 1;
  if (!aEmpty && bEmpty) return -1;
  bool byName = (aEmpty && bEmpty) || NamesEqualNoCase(a.group, b.group, 1);
  const char* x = byName ? a.name : a.group;
  const char* y = byName ? b.name : b.group;
  bool xWin = StartsWithNoCase(x, "ms windows"), yWin = StartsWithNoCase(y, "ms windows");
  if (xWin != yWin) return xWin ? -1 : 1;
  if (xWin && yWin) {
    bool x1252 = std::strstr(x, "1252") != nullptr, y1252 = std::strstr(y, "1252") != nullptr;
    if (x1252) return -1;
    if (y1252) return 1;
  }
  bool xMs = StartsWithNoCase(x, "ms"), yMs = StartsWithNoCase(y, "ms");
  if (xMs != yMs) return xMs ? -1 : 1;
  int c = std::strcmp(x, y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const CodePageNames& RegistryCodePageNames() {
  static const RegistryNames names;
  return names;
}

const char* BuiltInCodePageName(int32_t index) {
  return index >= 0 && index < kBuiltInCodePages ? kBuiltInNames[index] : nullptr;
}

const CODEPAGE_MAP* GetCodePageMap(int32_t index) {
  if (index < 0 || index >= kBuiltInCodePages) return nullptr;
  const char* name = kBuiltInNames[index];
  if (name != nullptr) {
    int32_t entry = FindEncoding(name, 0);
    if (entry >= 0) {
      CODEPAGE* registered = GetEncoding(entry);
      registered->map.id = BuiltIn(index)->id;
      return &registered->map;
    }
  }
  return BuiltIn(index);
}

int IsControlCode(int32_t value) {
  return (value >= 0 && value <= 0x1F) || (value >= 0x7F && value <= 0x9F) || value == 0x2028 || value == 0x2029;
}

std::vector<int32_t> FontCharacterValues(const FONT& font) {
  std::vector<int32_t> values;
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    const GLYPH* glyph = font.GetGlyph(g);
    if (glyph == nullptr) continue;
    for (int32_t i = 0; i < glyph->GetUnicodeCount(); ++i) {
      auto value = static_cast<int32_t>(glyph->GetUnicode(i));
      if (!IsControlCode(value)) values.push_back(value);
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

int CodePageCoverage(int32_t index, const std::vector<int32_t>& carried, double percentage) {
  const CODEPAGE_MAP* map = GetCodePageMap(index);
  if (map == nullptr) return 0;
  // Each character counts once on both sides: a code page that maps two bytes to one value
  // asks for it once, and several glyphs carrying one value provide it once.
  std::set<int32_t> wanted;
  for (int32_t value : map->unicode) {
    if (HasCharacter(value)) wanted.insert(value);
  }
  if (wanted.empty()) return 0;
  const auto covered = static_cast<size_t>(std::count_if(wanted.begin(), wanted.end(), [&carried](int32_t value) {
    return std::binary_search(carried.begin(), carried.end(), value);
  }));
  return percentage / 100.0 <= static_cast<double>(covered) / static_cast<double>(wanted.size()) ? 1 : 0;
}

int CodePageCoverage(int32_t index, const FONT* font, double percentage) {
  if (font == nullptr || GetCodePageMap(index) == nullptr) return 0;
  return CodePageCoverage(index, FontCharacterValues(*font), percentage);
}

std::vector<int32_t> MergeCodePageValues(const std::vector<const int32_t*>& maps) {
  std::vector<int32_t> values;
  for (const int32_t* map : maps) values.insert(values.end(), map, map + 256);
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace fontlib
