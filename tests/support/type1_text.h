// Type 1 text for tests that build fonts and eexec sections by hand: plain bytes under the
// program's one Type 1 cipher, and bytes as PostScript hexadecimal digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sfnt/type1_cipher.h"

namespace quill::testing {

// `plain` encrypted from `key`, byte for byte; lead bytes, where wanted, are part of `plain`.
inline std::string Type1Encrypted(std::string_view plain, std::uint16_t key = sfnt::kEexecKey) {
  std::string bytes(plain);
  sfnt::EncryptType1(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()), key);
  return bytes;
}

// Each byte as two upper-case hexadecimal digits, with nothing between them.
inline std::string HexDigits(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace quill::testing
