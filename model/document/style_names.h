// Names built from a family and the style parts (rows of the weight, width and slope tables
// and a free "other" text that may name an optical size): the style name, the full name, the
// PostScript name and the styling group name, each within its length limit.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

// Word forms: 1 names, 2 short names, 3 abbreviations.
inline constexpr int kFormName = 1;
inline constexpr int kFormShort = 2;
inline constexpr int kFormAbbreviation = 3;

// The style words in the order weight, width, slope, other; neutral words are left out, and
// when every part is empty the fallback words stand in. Without `spaced` no blanks remain.
std::string ComposeStyleName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other,
                             int form, bool spaced);
// The part of a styling group name after the family (forms 2 and 3; empty for others):
// weight unless plain or bold, width unless Normal, and the other part.
std::string ComposeGroupStyleSuffix(int32_t width_row, int32_t weight_row, const std::string& other, int form);
// At most 31 characters.
std::string BuildStyleName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other);
// At most 63 characters.
std::string BuildFullName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other,
                          const std::string& family);
// At most 29 characters.
std::string BuildPostScriptName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other,
                                const std::string& family);
// At most 31 characters.
std::string BuildStylingGroupName(int32_t width_row, int32_t weight_row, const std::string& other,
                                  const std::string& family);
// `PostScriptFontName` when set, else built from the family and the style-part tags.
std::string FontGetPostScriptName(ObjRef font);
