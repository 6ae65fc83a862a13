// The 'head' table (54 bytes) with the whole-file checksum adjustment. Its directory
// checksum is taken as if the adjustment were 0.
#pragma once

#include <cstdint>

#include "opentype/font_table.h"

namespace otf {

struct HeadFields {
  std::uint32_t version = 0x00010000;
  std::uint32_t fontRevision = 0x00010000;
  std::uint32_t checkSumAdjustment = 0;
  std::uint32_t magicNumber = 0x5F0F3CF5;
  std::uint16_t flags = 0;
  std::uint16_t unitsPerEm = 0;
  std::uint64_t created = 0;   // seconds since 1904-01-01
  std::uint64_t modified = 0;
  std::int16_t xMin = 0x7FFF;
  std::int16_t yMin = 0x7FFF;
  std::int16_t xMax = -32768;
  std::int16_t yMax = -32768;
  std::uint16_t macStyle = 0;
  std::uint16_t lowestRecPPEM = 3;
  std::int16_t fontDirectionHint = 2;
  std::int16_t indexToLocFormat = 1;
  std::int16_t glyphDataFormat = 0;
};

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
