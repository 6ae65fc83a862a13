#pragma once
// The OS/2 table: font-wide values for Windows. Versions 0, 1 and 2 to 5 are read and written
// in their own layouts (78, 86, 96 and 100 bytes). Beside the stored values, Build and
// ComputeUnicodeRanges derive the values that follow from the finished glyphs and character
// maps: the average width, Windows ascent and descent, first and last character and the
// Unicode-range bits.

#include <cstdint>

#include "truetype/tt_object.h"

namespace truetype {

// The stored values, in file order (walked by the shared OS/2 field list).
struct OS2Values {
  uint16_t version = 0;
  int16_t xAvgCharWidth = 0;
  uint16_t usWeightClass = 400, usWidthClass = 5, fsType = 1;
  int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
  int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
  int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0, sFamilyClass = 0;
  uint8_t panose[10] = {};
  uint32_t ulUnicodeRange[4] = {};
  uint8_t achVendID[4] = {'S', 'W', 'A', 'P'};
  uint16_t fsSelection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
  int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
  uint16_t usWinAscent = 0, usWinDescent = 0;
  uint32_t ulCodePageRange[2] = {};
  int16_t sxHeight = 0, sCapHeight = 0;
  uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;
  // Version 5: the optical size range, in twentieths of a point.
  uint16_t usLowerOpticalPointSize = 0, usUpperOpticalPointSize = 0xFFFF;
};

class OS2TABLE : public TTF_TABLE, public OS2Values {
 public:
  OS2TABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_OS2TABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  // Values derived from the head table's units per em (products truncated towards zero).
  void Reset() override;

  void SetCodePageBit(int32_t bit, bool on);
  void SetUnicodeRangeBit(int32_t bit, bool on);
  // The word of the bit masked to it (not 0 or 1: bit 31 gives 0x80000000); 0 past the last bit.
  uint32_t TestCodePageBit(uint32_t bit) const;
  uint32_t TestUnicodeRangeBit(uint32_t bit) const;
  // Average width, Windows ascent and descent, first and last character; the table, or 0 when
  // the font has no cmap or no glyf.
  TTF_TABLE* Build();
  // Sets the Unicode-range bits whose ranges have at least `threshold` percent of their code
  // points mapped (any one when 0), then Build.
  TTF_TABLE* ComputeUnicodeRanges(int32_t threshold);
  // The vendor registry row of a four-character code, compared without case; −1 when none.
  static int32_t FindVendor(const char* code);

};

}  // namespace truetype
