// The 'OS/2' table, described once as a walk over its fields (table_fields.h). Versions 0, 1,
// 2 to 4 and 5 have their own layouts (78, 86, 96 and 100 bytes); the version is visited
// first, so a reader decides the layout from the version it has just read. Any model whose
// members carry these names can be walked; the vendor code may be four bytes or one 32-bit
// tag (the same bytes in the file).
#pragma once

#include <cstdint>

#include "sfnt/table_fields.h"

namespace sfnt {

inline constexpr std::uint32_t kOs2Size[] = {78, 86, 96, 96, 96, 100};

template <class Fields, class Visit>
void VisitOs2Fields(Fields& f, Visit&& visit) {
  visit(f.version);
  visit(f.xAvgCharWidth);
  visit(f.usWeightClass);
  visit(f.usWidthClass);
  visit(f.fsType);
  visit(f.ySubscriptXSize);
  visit(f.ySubscriptYSize);
  visit(f.ySubscriptXOffset);
  visit(f.ySubscriptYOffset);
  visit(f.ySuperscriptXSize);
  visit(f.ySuperscriptYSize);
  visit(f.ySuperscriptXOffset);
  visit(f.ySuperscriptYOffset);
  visit(f.yStrikeoutSize);
  visit(f.yStrikeoutPosition);
  visit(f.sFamilyClass);
  visit(f.panose);
  visit(f.ulUnicodeRange);
  visit(f.achVendID);
  visit(f.fsSelection);
  visit(f.usFirstCharIndex);
  visit(f.usLastCharIndex);
  visit(f.sTypoAscender);
  visit(f.sTypoDescender);
  visit(f.sTypoLineGap);
  visit(f.usWinAscent);
  visit(f.usWinDescent);
  if (f.version < 1) return;
  visit(f.ulCodePageRange);
  if (f.version < 2) return;
  visit(f.sxHeight);
  visit(f.sCapHeight);
  visit(f.usDefaultChar);
  visit(f.usBreakChar);
  visit(f.usMaxContext);
  if (f.version < 5) return;
  visit(f.usLowerOpticalPointSize);
  visit(f.usUpperOpticalPointSize);
}

}  // namespace sfnt
