// The Type 1 keyword vocabulary: 90 names numbered from 1 (t1_keywords.def), with a lookup
// that compares a token only with the names of its own length.
#pragma once

#include <cstdint>
#include <string_view>

namespace fontlib {

constexpr int32_t kT1KeywordCount = 90;

// Keyword numbers the reader acts on.
enum T1Keyword : int32_t {
  kKwPrivate = 1, kKwFontInfo = 2, kKwCharStrings = 3, kKwFontMatrix = 4, kKwEncoding = 5,
  kKwBlueValues = 6, kKwOtherBlues = 7, kKwFamilyBlues = 8, kKwFamilyOtherBlues = 9,
  kKwBlueScale = 10, kKwBlueShift = 11, kKwBlueFuzz = 12, kKwStdHW = 13, kKwStdVW = 14,
  kKwStemSnapH = 15, kKwStemSnapV = 16, kKwForceBold = 17, kKwLanguageGroup = 18,
  kKwRndStemUp = 19, kKwLenIV = 20, kKwMinFeature = 21, kKwPassword = 22,
  kKwExpansionFactor = 23, kKwUniqueID = 24, kKwOtherSubrs = 25, kKwSubrs = 26, kKwErode = 27,
  kKwRD = 28, kKwND = 29, kKwNP = 30, kKwDashBar = 31, kKwBarDash = 32, kKwBar = 33,
  kKwFontBBox = 34, kKwVersion = 35, kKwItalicAngle = 36, kKwNotice = 37, kKwFullName = 38,
  kKwFamilyName = 39, kKwWeight = 40, kKwIsFixedPitch = 41, kKwUnderlinePosition = 42,
  kKwUnderlineThickness = 43, kKwPaintType = 44, kKwFontName = 45, kKwEnd = 46, kKwEexec = 47,
  kKwDef = 48, kKwBlendDesignPositions = 49, kKwBlendDesignMap = 50, kKwBlendAxisTypes = 51,
  kKwWeightVector = 52, kKwBlend = 53, kKwForceBoldThreshold = 54, kKwXUID = 69,
  kKwCopyright = 80, kKwClosefile = 87, kKwParaTypeSeac = 88, kKwFSType = 90,
};

// The keyword number (1..90) of a token, compared exactly; 0 for no keyword.
int32_t LookupT1Keyword(std::string_view token);
// The name of keyword n (1..90), empty outside that range.
std::string_view T1KeywordName(int32_t n);

}  // namespace fontlib
