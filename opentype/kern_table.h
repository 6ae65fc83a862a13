// The version-0 'kern' table with format-0 subtables, read for its horizontal pairs.
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/font_table.h"
#include "opentype/kern_pair.h"

namespace otf {

struct KernSubtable {
  std::uint16_t version = 0;
  std::uint16_t length = 14;
  std::uint16_t coverage = 1;  // bit 0: horizontal
  std::vector<KernPair> pairs;
};

class KERNTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  // False when a subtable holds more pairs than its 16-bit length can describe.
  bool Write(IOStream& stream) override;

  // Pairs of the horizontal subtables of version 0.
  std::uint32_t GetPairCount() const;
  // Fills `pairs`, which holds at least GetPairCount records, in subtable order.
  void GetPairs(KernPair* pairs) const;
  std::uint32_t AddSubtable();
  void AddPair(std::uint16_t left, std::uint16_t right, std::int16_t value, std::uint32_t subtable);
  void AddPairs(const KernPair* pairs, std::uint32_t count);
  const std::vector<KernSubtable>& Subtables() const { return subtables_; }

 private:
  std::uint16_t version_ = 0;
  std::vector<KernSubtable> subtables_;
};

}  // namespace otf
