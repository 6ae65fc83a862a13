// Whole numbers written as decimal text at the end of a string, as the text a writer makes
// (feature files, BDF, Type 1 programs) spells them: the shortest digits, a minus sign when
// negative, no locale.
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace bytes {

template <std::integral Number>
inline void AppendDecimal(std::string& out, Number value) {
  char digits[24];  // the longest 64-bit value and its sign
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace bytes
