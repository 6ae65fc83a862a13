// The 'head' table (54 bytes) with the whole-file checksum adjustment. Its directory
// checksum is taken as if the adjustment were 0.
#pragma once

#include <cstdint>

#include "opentype/font_table.h"
#include "sfnt/head_table.h"

namespace otf {

using HeadFields = sfnt::HeadFields;

class HEADTable : public FontTable {
 public:
  static constexpr std::uint32_t kSize = 54;
  using FontTable::FontTable;

  bool VerifyChecksum(std::span<const std::uint8_t> table, std::uint32_t sum) override;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  void SetUnitsPerEm(std::uint16_t v) { f_.unitsPerEm = v; }
  std::uint16_t GetUnitsPerEm() const { return f_.unitsPerEm; }
  void SetMacStyle(std::uint16_t v) { f_.macStyle = v; }
  std::uint16_t GetMacStyle() const { return f_.macStyle; }
  void SetCreated(std::uint64_t v) { f_.created = v; }
  std::uint64_t GetCreated() const { return f_.created; }
  void SetModified(std::uint64_t v) { f_.modified = v; }
  std::uint64_t GetModified() const { return f_.modified; }
  void SetBounds(std::int16_t xMin, std::int16_t yMin, std::int16_t xMax, std::int16_t yMax) {
    f_.xMin = xMin, f_.yMin = yMin, f_.xMax = xMax, f_.yMax = yMax;
  }
  std::uint32_t GetCheckSumAdjustment() const { return f_.checkSumAdjustment; }
  void ZeroCheckSumAdjustment() { f_.checkSumAdjustment = 0; }
  // Stores constant - fileSum as the adjustment and writes it into the stream at the
  // table's offset + 8; the position is restored.
  bool SetCheckSumAdjustment(IOStream& stream, std::uint32_t fileSum, std::uint32_t constant);
  const HeadFields& Fields() const { return f_; }

 private:
  HeadFields f_;
};

}  // namespace otf
