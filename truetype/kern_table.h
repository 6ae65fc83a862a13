#pragma once
// The 'kern' table: one TTkernSubtable per horizontal pair-list subtable. Both header forms
// are read (the 16-bit version and count, and the 32-bit version 1.0 with a 32-bit count);
// subtables of other formats or directions are dropped on reading, and the table is always
// written in the 16-bit form, each pair list sorted and with its search fields recomputed.

#include <cstdint>
#include <vector>

#include "truetype/tt_object.h"

namespace truetype {

struct KernPair {
  uint16_t left = 0, right = 0;
  int16_t value = 0;
};

// Pairs of one subtable may fill at most this many records: 14 + 6 × 10,920 = 65,534 bytes
// fit the subtable's 16-bit length.
inline constexpr int32_t kMaxKernPairsPerSubtable = 10920;

class TTkernSubtable : public TTObject {
 public:
  enum HeaderKind : uint16_t { kWindowsHeader = 0, kAppleHeader = 1 };
  TTkernSubtable(uint16_t version, uint16_t length, uint16_t coverage, uint16_t headerKind);
  const char* GetTypeName() const override { return "type_TTkernSubtable"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;

  // searchRange, entrySelector and rangeShift for the current pairs.
  void ComputeSearchFields();
  void SortPairs();
  int32_t PairCount() const { return static_cast<int32_t>(pairs.size()); }

  uint16_t version = 0, length = 0;
  std::vector<KernPair> pairs;
  uint16_t headerKind = kWindowsHeader;
  uint8_t format = 0;
  bool horizontal = false;
  bool appleFlag = false;
  uint16_t coverage = 0;
  uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;
};

class kernTABLE : public TTF_TABLE {
 public:
  kernTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_kernTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  // Parses the table's bytes (the work of Load); false when they cannot be read at all.
  bool Parse(const uint8_t* data, size_t size);

  TTkernSubtable* GetSubtable(int32_t index) const { return CastTo<TTkernSubtable>(GetChild(index)); }
  int32_t GetSubtableCount() const { return GetChildCount(); }
  TTkernSubtable* AddSubtable(uint16_t version, uint16_t length, uint16_t coverage, uint16_t headerKind);

  // Editing: replaces the value of the pair in that subtable, else appends it to subtable 0
  // (made horizontal, format 0, when the table has none).
  void SetPair(int32_t subtable, uint16_t left, uint16_t right, int16_t value);
  KernPair* FindPair(int32_t subtable, uint16_t left, uint16_t right);
  void RemovePair(uint16_t left, uint16_t right);
  void RemoveGlyphPairs(uint16_t glyph);
  void RemoveGlyphRange(uint16_t first, uint16_t end);

  uint16_t version = 0;
};

}  // namespace truetype
