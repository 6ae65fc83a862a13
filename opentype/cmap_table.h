// The 'cmap' table: encoding subtables, each a two-way mapping between character codes and
// glyph ids. Formats 0, 4, 6 and 12 are read; a subtable that several records share is read
// once, and the whole table maps at most a number of codes in proportion to its size. Every
// subtable is written in format 4 (segments with glyph arrays where runs of one idDelta do
// not fit), except that a Unicode subtable able to hold full Unicode (platform 0, or
// platform 3 encoding 10) is written in format 12 when it holds codes above U+FFFF or too
// many segments for the 16-bit lengths of format 4. Records are written sorted by platform
// and encoding, and records whose subtables come out identical share one.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "opentype/font_table.h"

#include "opentype/byte_layer_fwd.h"

namespace otf {

class CMAPSubtable {
 public:
  CMAPSubtable(std::uint16_t platformID, std::uint16_t encodingID)
      : platformID(platformID), encodingID(encodingID) {}

  // Reads the subtable at this offset of the table. False for a format that is not read or
  // data that do not hold together.
  bool Read(std::span<const std::uint8_t> table, std::uint32_t offset);
  // Writes the subtable in format 4 (or 12, see above); false when it does not fit.
  bool Write(bytes::Writer& w);
  void AddMapping(std::uint16_t glyph, std::uint32_t code);
  bool IsUnicode() const;
  // Platform 0 or (3, 10): subtables that may hold codes above U+FFFF.
  bool HoldsFullUnicode() const;

  std::uint16_t platformID;
  std::uint16_t encodingID;
  std::uint32_t offset = 0;
  std::map<std::uint16_t, std::vector<std::uint32_t>> glyphToCodes;
  std::map<std::uint32_t, std::uint16_t> codeToGlyph;
  std::vector<std::uint32_t> codes;  // in order of addition until written
  std::uint32_t mappingCount = 0;
  // Read refuses a subtable that would map more codes than this.
  std::uint64_t mappingBudget = UINT64_MAX;

 private:
  bool WriteFormat4(bytes::Writer& w) const;
  // Format 4 of idDelta segments only; false when they do not fit.
  bool WriteFormat4Deltas(bytes::Writer& w) const;
  void WriteFormat12(bytes::Writer& w) const;
};

class CMAPTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  // False when a subtable does not fit its format's 16-bit fields.
  bool Write(IOStream& stream) override;

  // The index of the subtable with these IDs, appending an empty one when there is none;
  // -1 for platform 0xFFFF, or encoding 0xFFFF on a platform other than 4.
  std::int32_t AddSubtable(std::uint16_t platformID, std::uint16_t encodingID, bool makeCurrent);
  // The first subtable with these IDs (0xFFFF matches any), -1 when none.
  std::int32_t FindSubtable(std::uint16_t platformID, std::uint16_t encodingID) const;
  // Answers the previous current index; an index past the subtables changes nothing (-1).
  std::int32_t SetCurrent(std::uint32_t index);
  std::int32_t GetCurrent() const { return current_; }
  bool IsCurrentUnicode() const;
  void AddMapping(std::uint16_t glyph, std::uint32_t code);
  void AddMappingTo(std::uint16_t glyph, std::uint32_t code, std::uint16_t index);
  // The glyph of a code: from the current subtable, else from the last other one holding it.
  std::uint16_t GetGlyphForCode(std::uint32_t code) const;
  // The codes of a glyph, looked up as GetGlyphForCode does; true when there are any.
  bool GetCodesForGlyph(std::uint16_t glyph, std::vector<std::uint32_t>& codes) const;
  // Adds the source's mappings, recoded to the target's encoding, to the target.
  void MergeSubtable(std::int32_t target, std::int32_t source);
  std::uint32_t GetMappingCount() const;
  std::uint32_t GetCodeCount() const;
  std::uint16_t GetNumTables() const { return numTables_; }
  const std::vector<CMAPSubtable>& Subtables() const { return subtables_; }

 private:
  const CMAPSubtable* Current() const {
    return current_ >= 0 && std::size_t(current_) < subtables_.size() ? &subtables_[current_] : nullptr;
  }

  std::uint16_t version_ = 0;
  std::uint16_t numTables_ = 0;
  std::vector<CMAPSubtable> subtables_;
  std::int32_t current_ = -1;
};

}  // namespace otf
