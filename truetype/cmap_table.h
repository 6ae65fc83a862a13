#pragma once
// The character-to-glyph map. The table owns its subtables (one mapping each, in format 0, 2,
// 4, 6 or 12) and every subtable owns the encoding records that point to it, so that several
// platform/encoding pairs can share one mapping. Mappings are held as flat arrays indexed by
// character code (256 entries for format 0, 65,536 for formats 2, 4 and 6; 0 = not mapped) and
// format 12 as its groups; format 4 is rebuilt from the array by a segment optimiser on every
// write. Subtables of other formats are kept as their bytes and written back unchanged.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sfnt/cmap_format4.h"
#include "sfnt/cmap_subtable.h"
#include "truetype/tt_object.h"

namespace bytes {
class Reader;
class Writer;
}  // namespace bytes

namespace truetype {

// An encoding record: a platform/encoding pair and its row in the cmap encoding registry
// (−1 when the pair is not in it).
class TTcmapTable : public TTObject {
 public:
  TTcmapTable(uint16_t platform, uint16_t encoding);
  const char* GetTypeName() const override { return "type_TTcmapTable"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;

  int32_t registryRow;
  uint16_t platformId;
  uint16_t encodingId;
  uint32_t value = 0;
};

struct CmapGroup {
  uint32_t startCharCode, endCharCode, startGlyphID;
};

class TTcmapSubtable : public TTObject {
 public:
  explicit TTcmapSubtable(uint16_t format = 0);
  const char* GetTypeName() const override { return "type_TTcmapSubtable"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;

  // Stores the format and clears the mapping: 256 zero entries for format 0, 65,536 for
  // formats 2, 4 and 6 (format 2 also clears its lead-byte flags), none otherwise.
  void SetFormat(uint16_t format);
  uint16_t GetFormat() const { return format; }
  // The map cell of a code; for format 12 or a code beyond the map a scratch cell reset to 0.
  uint16_t& GetGlyphSlot(uint32_t code);
  // The glyph of a code in any format (format 12 through its groups); 0 when unmapped.
  uint32_t Lookup(uint32_t code) const;
  // Glyphs first … last (inclusive) become unmapped, later glyphs move down.
  void RenumberGlyphs(int32_t first, int32_t last);
  bool IsEmpty() const;
  TTcmapTable* AddEncodingRecord(uint16_t platform, uint16_t encoding);
  TTcmapTable* GetEncodingRecord(int32_t index) const {
    return dynamic_cast<TTcmapTable*>(GetChild(index));
  }
  bool HasEncoding(uint16_t platform, uint16_t encoding) const;
  uint32_t GetMapSize() const {
    return format == 12 ? static_cast<uint32_t>(groups.size()) : static_cast<uint32_t>(map.size());
  }
  // Replaces the groups by the runs of the glyph map (used when a mapping outgrows format 4).
  void BuildGroupsFromMap();

  uint16_t format = 0;
  uint16_t length = 0;
  uint16_t language = 0;
  uint32_t offset = 0;
  std::vector<uint16_t> map;
  std::vector<CmapGroup> groups;
  std::array<uint32_t, 256> leadByteFlags{};
  // A subtable of a format this library does not model: its bytes as read.
  std::vector<uint8_t> rawBytes;

 private:
  uint16_t scratch_ = 0;
};

class cmapTABLE : public TTF_TABLE {
 public:
  cmapTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_cmapTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  TTcmapSubtable* GetSubtable(int32_t index) const {
    return dynamic_cast<TTcmapSubtable*>(GetChild(index));
  }
  TTcmapSubtable* FindSubtable(uint16_t platform, uint16_t encoding) const;
  TTcmapSubtable* GetOrAddSubtable(uint16_t platform, uint16_t encoding, uint16_t format);
  TTcmapSubtable* GetOrAddDefaultSubtable(uint16_t platform, uint16_t encoding);
  TTcmapSubtable* ShareSubtable(uint16_t newPlatform, uint16_t newEncoding, uint16_t platform,
                                uint16_t encoding);
  uint16_t& GetGlyphSlot(uint32_t code, uint16_t platform, uint16_t encoding);
  void BuildMacRomanSubtable(uint16_t platform, uint16_t encoding, const uint32_t codes[256]);
  void CopyToMacRomanSubtable(uint16_t platform, uint16_t encoding);
  // Glyphs first … last (inclusive) leave every mapping; subtables left empty are deleted.
  void RemoveGlyphs(int32_t first, int32_t last);
  void RemoveSubtable(int32_t index);

  uint16_t version = 0;

 private:
  // Format 4 maps too scattered for its 16-bit lengths and offsets become format 12, under
  // full-Unicode encoding records.
  void WidenOverfullFormat4();
  // A new subtable of this format under one new encoding record.
  TTcmapSubtable* AddSubtable(uint16_t platform, uint16_t encoding, uint16_t format);
  // Moves a decoded subtable into the model (a fresh one is already of its format and
  // empty); damage is noted on the font.
  void FillSubtable(std::span<const uint8_t> table, const sfnt::CmapSubtable& decoded, TTcmapSubtable& sub,
                    bool fresh);
  bool WriteSubtable(bytes::Writer& w, TTcmapSubtable& sub, uint16_t alignment);
  uint16_t scratch_ = 0;
};

// The format 4 encoder is the sfnt layer's.
using sfnt::CmapSegment;
using sfnt::OptimiseFormat4Segments;
using sfnt::WriteFormat4Body;

}  // namespace truetype
