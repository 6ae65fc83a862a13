// The library's code pages: 28 built-in tables from byte values to Unicode values
// (generated from the C library's iconv), the library-wide registry of named code pages a
// host may fill, and the coverage test of a font against a code page.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/glyph/generation_options.h"
#include "fontlib/outline/item_array.h"

namespace fontlib {

class FONT;

constexpr int32_t kBuiltInCodePages = 28;
constexpr int32_t kNoCodePageId = 0xFFFF;

// 0xFFFF or -1 in `unicode` mean "no character".
struct CODEPAGE_MAP {
  int32_t id;  // OS/2 code-page-range bit, 0xFFFF for none
  int32_t unicode[256];
};

struct CODEPAGE {
  char name[80] = {};
  char group[64] = {};
  CODEPAGE_MAP map;
  ITEMARRAY<CODEPAGE_MAP*> leadMaps;  // id holds the lead byte

  CODEPAGE();
  CODEPAGE(const CODEPAGE&) = delete;
  CODEPAGE& operator=(const CODEPAGE&) = delete;
  ~CODEPAGE() { FreeLeadMaps(); }
  int32_t FindLeadMap(int32_t lead) const;
  CODEPAGE_MAP* MapForLead(int32_t lead);
  void FreeLeadMaps();
};

// The registry (empty unless the host adds entries).
void AddEncoding(CODEPAGE* entry);  // takes ownership
int32_t GetEncodingCount();
CODEPAGE* GetEncoding(int32_t index);
const char* GetEncodingGroup(int32_t index);
CODEPAGE_MAP* GetEncodingEntry(int32_t index, int32_t lead);
int32_t FindEncoding(const char* name, int prefix);
int32_t FindWindowsEncoding(int32_t windowsCodePage);
int32_t PlatformIndex(const char* text);
int32_t GetCurrentEncoding();
int32_t GetSymbolEncoding();
void ClearEncodings();
int CompareCodePages(const CODEPAGE& a, const CODEPAGE& b);
// The registry's names for GenerationOptions.
const CodePageNames& RegistryCodePageNames();

// The name of built-in table i (null for the unnamed ones and past 27).
const char* BuiltInCodePageName(int32_t index);
const CODEPAGE_MAP* GetCodePageMap(int32_t index);
int IsControlCode(int32_t value);
// 1 when the font carries at least `percentage` percent of the code page's characters.
int CodePageCoverage(int32_t index, const FONT* font, double percentage);
// The characters the font carries: its glyphs' Unicode values without the control codes,
// sorted, each once.
std::vector<int32_t> FontCharacterValues(const FONT& font);
// The same measure against the font's characters gathered once (FontCharacterValues), for a
// caller that measures every code page.
int CodePageCoverage(int32_t index, const std::vector<int32_t>& carried, double percentage);
std::vector<int32_t> MergeCodePageValues(const std::vector<const int32_t*>& maps);

}  // namespace fontlib
