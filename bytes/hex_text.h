// Bytes spelt as hexadecimal text, two digits a byte, high digit first: the one table of digits
// the text writers (bitmap rows, encrypted font programs) share.
#pragma once

#include <cstdint>
#include <string>

namespace bytes {

enum class HexCase { kUpper, kLower };

// Appends the two digits of `byte` to `out`.
inline void AppendHexByte(std::string& out, uint8_t byte, HexCase letters) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

}  // namespace bytes
