#pragma once
// The PostScript information table. Glyph names live in the glyphs (TTGLYPH name records);
// reading fills them, writing collects them: standard names become numbers of the standard
// Macintosh order, the others are stored as length-prefixed strings.

#include <cstdint>
#include <vector>

#include "truetype/tt_object.h"

namespace truetype {

inline constexpr int32_t kStandardGlyphNameCount = 258;
// The standard name of number n (0 … 257), else ".notdef".
const char* StandardGlyphName(int32_t n);
// The number of a standard name, or −1.
int32_t FindStandardGlyphName(const char* name);
// The standard order as other programs decode it: the same names but at eight numbers
// (1 ".null", 2 "nonmarkingreturn", 168 "Delta", 172 "nonbreakingspace", 195 "periodcentered",
// 218 "macron", 250 "Idotaccent", 257 "dcroat"). Writing uses it, so that a stored number
// always reads back as the glyph's own name.
const char* StandardGlyphNameForReaders(int32_t n);
int32_t FindStandardGlyphNameForReaders(const char* name);

class postTABLE : public TTF_TABLE {
 public:
  postTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_postTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  // Numbers every glyph's name and fills the string data to store; false when no glyph has a
  // name to keep (the table is then written without names).
  bool BuildNameData(std::vector<uint8_t>& strings);

  uint32_t version = 0x00010000;
  int32_t italicAngle = 0;
  int16_t underlinePosition = 0;
  int16_t underlineThickness = 0;
  uint32_t isFixedPitch = 0, minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
};

}  // namespace truetype
