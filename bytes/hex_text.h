// Bytes spelt as hexadecimal text, two digits a byte, high digit first, and digits read back:
// the one table of digits every text writer (bitmap rows, encrypted font programs, hexadecimal
// streams, checksums) and reader of such text shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bytes {

enum class HexCase { kUpper, kLower };

// The digit for the low four bits of `nibble`.
inline char HexDigit(unsigned nibble, HexCase letters) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  return digits[nibble & 0xF];
}

// Appends the two digits of `byte` to `out`.
inline void AppendHexByte(std::string& out, uint8_t byte, HexCase letters) {
  out += HexDigit(byte >> 4, letters);
  out += HexDigit(byte, letters);
}

// Appends the two digits of every byte, `out` grown once for them all.
inline void AppendHexBytes(std::string& out, std::span<const uint8_t> data, HexCase letters) {
  const size_t at = out.size();
  out.resize(at + 2 * data.size());
  char* digits = out.data() + at;
  for (const uint8_t byte : data) {
    *digits++ = HexDigit(byte >> 4, letters);
    *digits++ = HexDigit(byte, letters);
  }
}

// 0 to 15 for a hexadecimal digit of either case, 256 for anything else.
inline int32_t HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 256;
}

}  // namespace bytes
