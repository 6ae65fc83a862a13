// The 'GPOS' table with pair adjustment (lookup type 2), used for kerning: pairs are written
// by glyph (format 1) and read in both formats, class pairs (format 2) expanded to glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "opentype/kern_pair.h"
#include "opentype/layout_common.h"

namespace otf {

struct ValueRecord {
  std::int16_t fields[8] = {};  // xPlacement … yAdvDevice, in value-format bit order
  std::int16_t xAdvance() const { return fields[2]; }
};

struct PairValueRecord {
  std::uint16_t secondGlyph = 0;
  ValueRecord value1, value2;
};

// The glyphs of one kerned class pair (its value is not carried).
struct KernClassPair {
  std::vector<std::uint16_t> first;
  std::vector<std::uint16_t> second;
};

class PairPos : public LayoutSubtable {
 public:
  bool Read(bytes::Reader& r, ReadBudget& budget) override;
  void Write(bytes::Writer& w) const override;

  // Format 1 only: appends the pair to the first glyph's pair set.
  void AddPair(std::uint16_t first, std::uint16_t second, std::int16_t value);
  // value1.xAdvance minus value2.xAdvance of pair set (or class) i, record (or class) j.
  std::int16_t Adjustment(std::uint32_t i, std::uint32_t j) const;
  std::uint64_t PairCount() const;
  // Appends up to `limit` pairs; answers how many were appended.
  std::uint64_t GetPairs(std::vector<KernPair>& pairs, std::uint64_t limit) const;
  std::uint32_t ClassPairCount() const;
  // Appends the class pairs while the glyphs they list stay within `glyphLimit`; answers the
  // glyphs appended.
  std::uint64_t GetClassPairs(std::vector<KernClassPair>& pairs, std::uint64_t glyphLimit) const;
  // The bytes this subtable takes when written.
  std::size_t WrittenSize() const;

  std::uint16_t format = 1;
  std::uint16_t valueFormat1 = 0x0004;
  std::uint16_t valueFormat2 = 0;
  Coverage coverage;
  std::vector<std::vector<PairValueRecord>> pairSets;  // format 1, in coverage order
  ClassDef classDef1, classDef2;                        // format 2
  std::uint16_t class1Count = 0, class2Count = 0;
  std::vector<ValueRecord> class1Values, class2Values;  // class1Count × class2Count, by row
  std::vector<std::vector<std::uint16_t>> class1Glyphs, class2Glyphs;

 private:
  bool BuildClassLists(ReadBudget& budget);
  // The glyph of coverage index i (format 1 subtables that were read keep the expansion).
  std::uint16_t FirstGlyph(std::uint32_t i) const;
  // Format 2: the (first class, second class) cells with a non-zero adjustment and glyphs on
  // both sides, in row order.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> KernedCells() const;

  std::vector<std::uint16_t> firstGlyphs_;  // format 1, read: coverage expanded per pair set
  std::optional<std::vector<std::pair<std::uint16_t, std::uint16_t>>> kernedCells_;  // read
  mutable std::optional<std::uint64_t> pairCount_;
};

class GPOSTable : public LayoutTable {
 public:
  static constexpr std::uint16_t kPairType = 2;
  static constexpr std::uint16_t kExtensionType = 9;
  // Glyph pairs expanded from class pairs are bounded, so that hostile class tables cannot
  // ask for billions of pairs: GetKernPairs stops there and says so (the count is not cut).
  // The glyphs listed by class pairs are bounded the same way.
  static constexpr std::uint64_t kMaxKernPairs = 1u << 22;
  explicit GPOSTable(std::uint32_t tag) : LayoutTable(tag, kPairType, kExtensionType) {}

  // Selects the script "DFLT" and its default language system.
  void SelectDefaultScript();
  // A new "kern" feature with one pair-adjustment lookup holding the pairs, in subtables
  // each small enough for 16-bit offsets.
  void AddKernPairs(const KernPair* pairs, std::uint32_t count);
  // The number of glyph pairs of the "kern" features, however many that is.
  std::uint64_t GetKernPairCount() const;
  // Appends the pairs; false when they were more than kMaxKernPairs and only that many were
  // appended.
  bool GetKernPairs(std::vector<KernPair>& pairs) const;
  std::uint32_t GetKernClassPairCount() const;
  // Appends the class pairs; false when their glyphs passed kMaxKernPairs and the rest were
  // left out.
  bool GetKernClassPairs(std::vector<KernClassPair>& pairs) const;

 protected:
  std::unique_ptr<LayoutSubtable> MakeSubtable() const override { return std::make_unique<PairPos>(); }

 private:
  template <class Visit>
  void ForEachKernSubtable(Visit&& visit) const;
};

}  // namespace otf
