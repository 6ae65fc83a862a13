// The 'OS/2' table: read in the layout of its version, written in the 96-byte layout of
// versions 2 to 4.
#pragma once

#include <cstdint>

#include "opentype/font_table.h"

namespace otf {

struct Os2Fields {
  std::uint16_t version = 4;
  std::int16_t xAvgCharWidth = 0;
  std::uint16_t usWeightClass = 0;
  std::uint16_t usWidthClass = 5;
  std::uint16_t fsType = 0;
  std::int16_t ySubscriptXSize = 0;
  std::int16_t ySubscriptYSize = 0;
  std::int16_t ySubscriptXOffset = 0;
  std::int16_t ySubscriptYOffset = 0;
  std::int16_t ySuperscriptXSize = 0;
  std::int16_t ySuperscriptYSize = 0;
  std::int16_t ySuperscriptXOffset = 0;
  std::int16_t ySuperscriptYOffset = 0;
  std::int16_t yStrikeoutSize = 0;
  std::int16_t yStrikeoutPosition = 0;
  std::int16_t sFamilyClass = 0;
  std::uint8_t panose[10] = {};
  std::uint32_t ulUnicodeRange[4] = {};
  std::uint32_t achVendID = 0;
  std::uint16_t fsSelection = 0;
  std::uint16_t usFirstCharIndex = 0;
  std::uint16_t usLastCharIndex = 0;
  std::int16_t sTypoAscender = 0;
  std::int16_t sTypoDescender = 0;
  std::int16_t sTypoLineGap = 0;
  std::uint16_t usWinAscent = 0;
  std::uint16_t usWinDescent = 0;
  std::uint32_t ulCodePageRange[2] = {};
  std::int16_t sxHeight = 0;
  std::int16_t sCapHeight = 0;
  std::uint16_t usDefaultChar = 0;
  std::uint16_t usBreakChar = 0;
  std::uint16_t usMaxContext = 0;
  std::uint16_t usLowerOpticalPointSize = 0;  // version 5 only
  std::uint16_t usUpperOpticalPointSize = 0xFFFF;
};

class OS2Table : public FontTable {
 public:
  static constexpr std::uint32_t kSize = 96;
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;
  bool WriteFeatureText(IOStream& stream) override;

  void SetXAvgCharWidth(std::int16_t v) { f_.xAvgCharWidth = v; }
  void SetWeightClass(std::uint16_t v) { f_.usWeightClass = v; }
  std::uint16_t GetWeightClass() const { return f_.usWeightClass; }
  void SetWidthClass(std::uint16_t v) { f_.usWidthClass = v; }
  void SetFsType(std::uint16_t v) { f_.fsType = v; }
  std::uint16_t GetFsType() const { return f_.fsType; }
  void SetSubscriptXSize(std::int16_t v) { f_.ySubscriptXSize = v; }
  void SetSubscriptYSize(std::int16_t v) { f_.ySubscriptYSize = v; }
  void SetSubscriptYOffset(std::int16_t v) { f_.ySubscriptYOffset = v; }
  void SetSuperscriptXSize(std::int16_t v) { f_.ySuperscriptXSize = v; }
  void SetSuperscriptYSize(std::int16_t v) { f_.ySuperscriptYSize = v; }
  void SetSuperscriptYOffset(std::int16_t v) { f_.ySuperscriptYOffset = v; }
  void SetStrikeoutSize(std::int16_t v) { f_.yStrikeoutSize = v; }
  void SetStrikeoutPosition(std::int16_t v) { f_.yStrikeoutPosition = v; }
  void SetPanose(const std::uint8_t (&panose)[10]);
  void SetVendID(std::uint32_t tag) { f_.achVendID = tag; }
  void SetFsSelection(std::uint16_t v) { f_.fsSelection = v; }
  void SetFirstCharIndex(std::uint16_t v) { f_.usFirstCharIndex = v; }
  void SetLastCharIndex(std::uint16_t v) { f_.usLastCharIndex = v; }
  void SetTypoAscender(std::int16_t v) { f_.sTypoAscender = v; }
  void SetTypoDescender(std::int16_t v) { f_.sTypoDescender = v; }
  void SetTypoLineGap(std::int16_t v) { f_.sTypoLineGap = v; }
  void SetWinAscent(std::uint16_t v) { f_.usWinAscent = v; }
  void SetWinDescent(std::uint16_t v) { f_.usWinDescent = v; }
  void SetXHeight(std::int16_t v) { f_.sxHeight = v; }
  void SetCapHeight(std::int16_t v) { f_.sCapHeight = v; }
  const Os2Fields& Fields() const { return f_; }

 private:
  Os2Fields f_;
};

}  // namespace otf
