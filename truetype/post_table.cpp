#include "truetype/post_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "sfnt/post_header.h"
#include "truetype/glyf_table.h"
#include "truetype/os2_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

constexpr const char* kStandardNames[kStandardGlyphNameCount] = {
#include "truetype/standard_names.inc"
};

constexpr int32_t kLastStoredNumber = 32768;
constexpr size_t kMaxStoredNameLength = 255;

// Numbers of the standard order that every other reader decodes under another name than ours.
struct ReaderName {
  int32_t number;
  const char* name;
};
constexpr ReaderName kReaderNames[] = {
    {1, ".null"},      {2, "nonmarkingreturn"}, {168, "Delta"},      {172, "nonbreakingspace"},
    {195, "periodcentered"}, {218, "macron"},   {250, "Idotaccent"}, {257, "dcroat"},
};

}  // namespace

const char* StandardGlyphNameForReaders(int32_t n) {
  for (const ReaderName& r : kReaderNames) {
    if (r.number == n) return r.name;
  }
  return StandardGlyphName(n);
}

int32_t FindStandardGlyphNameForReaders(const char* name) {
  if (!name) return -1;
  for (const ReaderName& r : kReaderNames) {
    if (std::strcmp(r.name, name) == 0) return r.number;
  }
  const int32_t n = FindStandardGlyphName(name);
  return n >= 0 && std::strcmp(StandardGlyphNameForReaders(n), name) == 0 ? n : -1;
}

const char* StandardGlyphName(int32_t n) {
  return n >= 0 && n < kStandardGlyphNameCount ? kStandardNames[n] : ".notdef";
}

int32_t FindStandardGlyphName(const char* name) {
  static const std::unordered_map<std::string, int32_t> index = [] {
    std::unordered_map<std::string, int32_t> m;
    for (int32_t i = 0; i < kStandardGlyphNameCount; ++i) m.emplace(kStandardNames[i], i);
    return m;
  }();
  if (!name) return -1;
  const auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

postTABLE::postTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("post"), parent, length, checksum, offset) {}

TTObject* postTABLE::Clone() const {
  return CloneTable(*this);
}

void postTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const postTABLE*>(&other)) {
    version = o->version, italicAngle = o->italicAngle;
    underlinePosition = o->underlinePosition, underlineThickness = o->underlineThickness;
    isFixedPitch = o->isFixedPitch, minMemType42 = o->minMemType42;
    maxMemType42 = o->maxMemType42, minMemType1 = o->minMemType1, maxMemType1 = o->maxMemType1;
  }
}

void postTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0x00010000;
  italicAngle = 0;
  underlinePosition = 0;
  underlineThickness = 0;
  // The OS/2 strikeout size when the font has that table.
  const TTF* font = Font();
  if (const auto* os2 = font ? dynamic_cast<const OS2TABLE*>(font->GetOS2()) : nullptr)
    underlineThickness = os2->yStrikeoutSize;
  isFixedPitch = minMemType42 = maxMemType42 = minMemType1 = maxMemType1 = 0;
}

int32_t postTABLE::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> storage;
  std::span<const uint8_t> bytes;
  if (!ViewTableBytes(storage, bytes)) return 0;
  if (bytes.size() < sfnt::kPostHeaderSize) {
    error_ = kTTReadFailure;
    return 0;
  }
  bytes::Reader r(bytes.data(), bytes.size());
  sfnt::VisitPostHeaderFields(*this, sfnt::FieldReader{r});
  const TTF* font = Font();
  const int32_t glyphCount = font ? font->GetGlyphCount() : 0;
  if (version == 0x00010000) {
    for (int32_t i = 0; i < std::min(glyphCount, kStandardGlyphNameCount); ++i)
      font->GetGlyph(i)->SetNameIndex(static_cast<int16_t>(i));
  } else if (version == 0x00020000) {
    const uint16_t numGlyphs = r.U16();
    if (!r.CanRead(numGlyphs, 2)) {
      error_ = kTTReadFailure;
      return 0;
    }
    std::vector<uint16_t> numbers(numGlyphs);
    for (uint16_t& n : numbers) n = r.U16();
    // The length-prefixed strings, in order.
    std::vector<std::pair<const char*, int32_t>> strings;
    while (r.remaining() > 0) {
      const uint8_t length = r.U8();
      if (!r.CanRead(length, 1)) break;
      strings.emplace_back(reinterpret_cast<const char*>(r.Here()), length);
      r.Skip(length);
    }
    for (int32_t i = 0; i < std::min<int32_t>(numGlyphs, glyphCount); ++i) {
      TTGLYPH* g = font->GetGlyph(i);
      const int32_t n = numbers[i] == 0xFFFF ? 0 : numbers[i];
      if (n < kStandardGlyphNameCount) {
        g->SetNameIndex(static_cast<int16_t>(n));
      } else if (static_cast<size_t>(n - kStandardGlyphNameCount) < strings.size()) {
        const auto& s = strings[n - kStandardGlyphNameCount];
        g->SetNameBytes(s.first, s.second);
      }
      // A number beyond the stored strings leaves the glyph's name as it was.
    }
  } else if (version == 0x00025000) {
    const uint16_t numGlyphs = r.U16();
    if (!r.CanRead(numGlyphs, 1)) {
      error_ = kTTReadFailure;
      return 0;
    }
    for (int32_t i = 0; i < numGlyphs; ++i) {
      const int32_t n = i + r.I8();
      if (i < glyphCount) font->GetGlyph(i)->SetNameIndex(static_cast<int16_t>(n));
    }
  }
  return 1;
}

// Every glyph that carries a text is considered, also one numbered by an earlier write, so
// that writing a font twice keeps its names.
bool postTABLE::BuildNameData(std::vector<uint8_t>& data) {
  data.clear();
  const TTF* font = Font();
  const int32_t glyphCount = font ? font->GetGlyphCount() : 0;
  bool needed = false;
  for (int32_t i = 0; i < glyphCount; ++i) {
    TTGlyphName* name = font->GetGlyph(i)->GetNameRecord();
    if (!name || name->IsUnnamed()) continue;
    if (!name->HasText()) {
      // A standard number read from a font: the table is needed to keep it.
      if (name->GetNumber() > 1) needed = true;
      continue;
    }
    // A text becomes a standard number only where every reader decodes that number as this
    // very text; "middot" or "null" stay texts, since others read 195 and 1 differently.
    const int32_t j = FindStandardGlyphNameForReaders(name->GetName());
    if (j >= 0) {
      name->SetNumber(static_cast<int16_t>(j));
      if (j != 1) needed = true;
    } else {
      needed = true;
    }
  }
  if (!needed) return false;
  int32_t next = kStandardGlyphNameCount;
  for (int32_t i = 0; i < glyphCount; ++i) {
    TTGlyphName* name = font->GetGlyph(i)->GetNameRecord();
    if (!name) continue;
    if (name->IsUnnamed()) {
      name->SetNumber(1);  // read back by this program as its unnamed "null"
    } else if (name->HasText()) {
      if (next > kLastStoredNumber) {
        name->SetStoredNumber(0);
        continue;
      }
      // A stored name holds at most 255 bytes (its length is one byte).
      const std::string text = name->GetName();
      const size_t length = std::min(text.size(), kMaxStoredNameLength);
      data.push_back(static_cast<uint8_t>(length));
      data.insert(data.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
      name->SetStoredNumber(static_cast<int16_t>(next++));
    } else if (name->GetNumber() < 0 || name->GetNumber() > kStandardGlyphNameCount) {
      name->SetNumber(0);
    }
  }
  return true;
}

int32_t postTABLE::Save() {
  if (!BeginSave()) return 0;
  std::vector<uint8_t> names;
  version = BuildNameData(names) ? 0x00020000 : 0x00030000;
  bytes::Writer w;
  sfnt::VisitPostHeaderFields(*this, sfnt::FieldWriter{w});
  if (version == 0x00020000) {
    const TTF* font = Font();
    const int32_t glyphCount = font ? font->GetGlyphCount() : 0;
    w.U16(static_cast<uint16_t>(glyphCount));
    for (int32_t i = 0; i < glyphCount; ++i) {
      const TTGLYPH* g = font->GetGlyph(i);
      w.U16(static_cast<uint16_t>(g->GetNameIndex()));
    }
    w.Bytes(names.data(), names.size());
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

}  // namespace truetype
