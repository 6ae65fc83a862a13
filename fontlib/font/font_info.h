// The block of names, version, identifiers and PostScript and OS/2 style values every font
// carries (and the side-metrics record begins with). Texts are owned, trimmed copies, null
// when absent.
#pragma once

#include <cstdint>

#include "fontlib/outline/mm_weights.h"

namespace fontlib {

struct FONT_INFO {
  MM_WEIGHTS weights;  // the font's current instance
  int32_t xuid[20] = {};
  char vendorCode[4] = {};  // not terminated
  uint8_t panose[10] = {};
  // unitsPerEm, version (versionMinor in thousandths), UniqueID, style values (styleFlags
  // 0x40 regular, 0x20 bold, 0x01 italic; weightClass below 1 means "from the weight
  // word"), the counts of the blue and stem arrays every master record shares, and more.
#define INFO_VALUE(type, member, value) type member = value;
#include "fontlib/font/font_info_values.def"
#undef INFO_VALUE
#define INFO_TEXT(member, nameId) char* member = nullptr;
#include "fontlib/font/font_info_texts.def"
#undef INFO_TEXT

  FONT_INFO();
  FONT_INFO(const FONT_INFO&) = delete;
  FONT_INFO& operator=(const FONT_INFO&) = delete;
  ~FONT_INFO();

  void Assign(const FONT_INFO& source);
  int Equals(const FONT_INFO& other) const;
  void SetUnitsPerEm(uint16_t units);
  void UpdateStyleFlags();
  // Manufacturer and year from the notice text, or from the copyright text without one.
  void DeriveVendor();

 private:
  void FreeTexts();
};

}  // namespace fontlib
