#include "truetype/os2_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "sfnt/os2_table.h"
#include "truetype/cmap_table.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/registries.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

// Weights of the letters a to z and of the space in the average width of versions 0 to 2.
struct LetterWeight {
  const char* name;
  int32_t weight;
};
constexpr LetterWeight kLetterWeights[] = {
    {"a", 64}, {"b", 14}, {"c", 27}, {"d", 35}, {"e", 100}, {"f", 20}, {"g", 14},
    {"h", 42}, {"i", 63}, {"j", 3},  {"k", 6},  {"l", 35},  {"m", 20}, {"n", 56},
    {"o", 56}, {"p", 17}, {"q", 4},  {"r", 49}, {"s", 56},  {"t", 71}, {"u", 31},
    {"v", 10}, {"w", 18}, {"x", 3},  {"y", 18}, {"z", 2},   {"space", 166},
};

}  // namespace

OS2TABLE::OS2TABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("OS/2"), parent, length, checksum, offset) {}

TTObject* OS2TABLE::Clone() const {
  return CloneTable(*this);
}

void OS2TABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const OS2TABLE*>(&other)) static_cast<OS2Values&>(*this) = *o;
}

void OS2TABLE::Reset() {
  TTF_TABLE::Reset();
  const TTF* font = Font();
  const headTABLE* head = font ? font->GetHead() : nullptr;
  const double em = head ? head->unitsPerEm : 2048;
  auto scaled = [em](double k) { return static_cast<int16_t>(em * k); };
  version = 0, xAvgCharWidth = 0, usWeightClass = 400, usWidthClass = 5, fsType = 0x0001;
  ySubscriptXSize = ySubscriptYSize = ySuperscriptXSize = ySuperscriptYSize = scaled(0.1);
  ySubscriptXOffset = 0, ySubscriptYOffset = scaled(0.14);
  ySuperscriptXOffset = 0, ySuperscriptYOffset = scaled(0.47);
  yStrikeoutSize = scaled(0.05), yStrikeoutPosition = scaled(0.25);
  sFamilyClass = 0;
  std::fill(std::begin(panose), std::end(panose), 0);
  std::fill(std::begin(ulUnicodeRange), std::end(ulUnicodeRange), 0);
  std::memcpy(achVendID, "SWAP", 4);
  fsSelection = usFirstCharIndex = usLastCharIndex = 0;
  sTypoAscender = scaled(0.75), sTypoDescender = scaled(-0.17), sTypoLineGap = scaled(0.03);
  usWinAscent = usWinDescent = 0;
  ulCodePageRange[0] = ulCodePageRange[1] = 0;
  sxHeight = scaled(0.5), sCapHeight = scaled(0.75);
  usDefaultChar = usBreakChar = usMaxContext = 0;
  usLowerOpticalPointSize = 0, usUpperOpticalPointSize = 0xFFFF;
}

int32_t OS2TABLE::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadTableBytes(bytes)) return 0;
  if (bytes.size() < 2) {
    error_ = kTTReadFailure;
    return 0;
  }
  // The fields a version does not have keep their values (code pages become 0 for version 0).
  bytes::Reader r(bytes.data(), bytes.size());
  sfnt::VisitOs2Fields(static_cast<OS2Values&>(*this), sfnt::FieldReader{r});
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return 0;
  }
  if (version == 0) ulCodePageRange[0] = ulCodePageRange[1] = 0;
  return 1;
}

int32_t OS2TABLE::Save() {
  if (!BeginSave()) return 0;
  bytes::Writer w;
  sfnt::VisitOs2Fields(static_cast<OS2Values&>(*this), sfnt::FieldWriter{w});
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

void OS2TABLE::SetCodePageBit(int32_t bit, bool on) {
  if (bit < 0 || bit > 63) return;
  uint32_t& word = ulCodePageRange[bit / 32];
  const uint32_t mask = 1u << (bit % 32);
  word = on ? word | mask : word & ~mask;
  state_ = kTTChanged;
}

void OS2TABLE::SetUnicodeRangeBit(int32_t bit, bool on) {
  if (bit < 0 || bit > 127) return;
  uint32_t& word = ulUnicodeRange[bit / 32];
  const uint32_t mask = 1u << (bit % 32);
  word = on ? word | mask : word & ~mask;
  state_ = kTTChanged;
}

uint32_t OS2TABLE::TestCodePageBit(uint32_t bit) const {
  return bit < 64 ? ulCodePageRange[bit / 32] & (1u << (bit % 32)) : 0;
}

uint32_t OS2TABLE::TestUnicodeRangeBit(uint32_t bit) const {
  return bit < 128 ? ulUnicodeRange[bit / 32] & (1u << (bit % 32)) : 0;
}

int32_t OS2TABLE::FindVendor(const char* code) {
  if (!code) return -1;
  for (int32_t row = 0; const VendorEntry* e = GetVendorEntry(row); ++row) {
    bool same = true;
    for (int i = 0; i < 4 && same; ++i) {
      const char a = e->tag[i], b = code[i];
      same = std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      if (a == 0 || b == 0) break;
    }
    if (same) return row;
  }
  return -1;
}

TTF_TABLE* OS2TABLE::Build() {
  TTF* font = Font();
  auto* cmap = font ? dynamic_cast<cmapTABLE*>(font->GetCmap()) : nullptr;
  glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  if (!cmap || !glyf) return nullptr;
  if (cmap->GetError() != kTTNoError || glyf->GetError() != kTTNoError) {
    error_ = cmap->GetError() ? cmap->GetError() : glyf->GetError();
    return nullptr;
  }
  state_ = kTTChanged;
  const int32_t glyphCount = font->GetGlyphCount();
  TTcmapSubtable* symbol = cmap->FindSubtable(3, 0);
  TTcmapSubtable* map = cmap->FindSubtable(3, 1);
  if (!map) map = symbol;
  const bool isSymbol = map && map == symbol;

  // Average width.
  if (version > 2 || symbol || !map) {
    int64_t sum = 0, n = 0;
    for (int32_t i = 0; i < glyphCount; ++i) {
      const uint16_t advance = font->GetGlyph(i)->advanceWidth;
      if (advance) sum += advance, ++n;
    }
    xAvgCharWidth = static_cast<int16_t>(n ? sum / n : 0);
  } else {
    int64_t sum = 0, weights = 0;
    for (int32_t i = 0; i < glyphCount; ++i) {
      const TTGLYPH* g = font->GetGlyph(i);
      const char* name = g->GetName();
      if (!name) continue;
      for (const LetterWeight& l : kLetterWeights) {
        if (std::strcmp(l.name, name) != 0) continue;
        sum += int64_t(g->advanceWidth) * l.weight;
        weights += l.weight;
      }
    }
    xAvgCharWidth = static_cast<int16_t>(weights ? sum / weights : 0);
  }

  // Windows ascent and descent from the 8-bit characters, else from the first glyphs.
  // The extremes are compared as signed values: a glyph below the baseline has a negative
  // yMax, which must not count as a tall one. Neither value goes below 0.
  if (usWinAscent == 0 && usWinDescent == 0) {
    int32_t ascent = 0, descent = 0;
    auto extend = [&](const TTGLYPH* g) {
      ascent = std::max<int32_t>(ascent, g->yMax);
      descent = std::max<int32_t>(descent, -int32_t(g->yMin));
    };
    if (map) {
      for (uint32_t code = 0; code < 256; ++code) {
        const uint32_t c = isSymbol ? 0xF000 + code : WinAnsiToUnicode(static_cast<uint8_t>(code));
        const uint32_t glyph = map->Lookup(c);
        if (glyph != 0 && glyph != 0xFFFF && glyph < static_cast<uint32_t>(glyphCount))
          extend(font->GetGlyph(static_cast<int32_t>(glyph)));
      }
    }
    if (ascent == 0 && descent == 0)
      for (int32_t i = 0; i < std::min(256, glyphCount); ++i) extend(font->GetGlyph(i));
    usWinAscent = static_cast<uint16_t>(ascent);
    usWinDescent = static_cast<uint16_t>(descent);
  }
  usWinAscent = static_cast<uint16_t>(usWinAscent + font->GetBoundingBoxMargin());
  usWinDescent = static_cast<uint16_t>(usWinDescent + font->GetBoundingBoxMargin());

  // First and last character.
  if (map) {
    uint32_t first = 0;
    while (first < 0xFFFF && map->Lookup(first) == 0) ++first;
    uint32_t last = 0xFFFF;
    while (last > first && map->Lookup(last) == 0) --last;
    if (map->Lookup(first) == 0) first = last = 0;
    usFirstCharIndex = static_cast<uint16_t>(first);
    usLastCharIndex = static_cast<uint16_t>(last);
  }
  return this;
}

TTF_TABLE* OS2TABLE::ComputeUnicodeRanges(int32_t threshold) {
  threshold = std::clamp(threshold, 0, 100);
  std::fill(std::begin(ulUnicodeRange), std::end(ulUnicodeRange), 0);
  TTF* font = Font();
  auto* cmap = font ? dynamic_cast<cmapTABLE*>(font->GetCmap()) : nullptr;
  TTcmapSubtable* unicode = cmap ? cmap->FindSubtable(3, 1) : nullptr;
  if (unicode && !cmap->FindSubtable(3, 0)) {
    int64_t total[128] = {}, hits[128] = {};
    for (int32_t row = 0; const UnicodeRangeEntry* e = GetUnicodeRangeEntry(row); ++row) {
      if (e->bit < 0) break;
      if (e->bit > 127 || e->first >= 0xFFFF) continue;
      total[e->bit] += e->last - e->first + 1;
      for (uint32_t c = e->first; c <= e->last; ++c)
        if (unicode->Lookup(c)) ++hits[e->bit];
    }
    for (int32_t bit = 0; bit < 128; ++bit) {
      if (total[bit] <= 0 || hits[bit] <= 0) continue;
      SetUnicodeRangeBit(bit, threshold == 0 || hits[bit] * 100 >= int64_t(threshold) * total[bit]);
    }
  }
  return Build();
}

}  // namespace truetype
