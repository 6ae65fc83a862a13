// The positions of the AFM keywords that the reader and the writer use, in the one keyword
// table of afm_keywords.def.
#pragma once

#include <cstdint>
#include <string_view>

namespace fontlib::afm {

enum Keyword : int32_t {
  kFalse = 0, kTrue = 1, kComment = 2, kVersion = 3, kNotice = 4, kFontBBox = 5, kStartFontMetrics = 6,
  kFontName = 7, kFullName = 8, kFamilyName = 9, kWeight = 10, kItalicAngle = 11, kIsFixedPitch = 12,
  kUnderlinePosition = 13, kUnderlineThickness = 14, kCapHeight = 15, kXHeight = 16, kDescender = 17,
  kAscender = 18, kStartCharMetrics = 19, kC = 20, kWX = 21, kN = 22, kB = 23, kEndCharMetrics = 24,
  kStartKernData = 25, kStartKernPairs = 26, kKPX = 27, kEndKernPairs = 28, kEndKernData = 29,
  kEndFontMetrics = 34, kEncodingScheme = 35, kStandardEncoding = 40, kAdobeStandardEncoding = 41,
  kFontSpecific = 42, kCopyright = 43, kUniqueID = 44, kPanose = 46,
};

// The keyword's text.
std::string_view Text(Keyword keyword);

}  // namespace fontlib::afm
