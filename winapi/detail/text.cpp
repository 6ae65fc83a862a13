/*
 * Measures, folds and copies texts for the window layer; a null text or a buffer without room
 * gives 0.
 */
#include "winapi/detail/text.h"

#include <algorithm>

namespace winapi::detail {

std::size_t Utf16Length(const char16_t* text) {
  if (text == nullptr) return 0;
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Capitals lie 0x20 lower: 0xE9 (é) becomes 0xC9 (É). 0xF7 is the division sign, not a letter, and
// stays as it is.
char16_t FoldChar(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
  return c;
}

std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) c = FoldChar(c);
  return out;
}

std::size_t CopyToBuffer(std::u16string_view text, char16_t* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  // One unit is kept for the terminator: six units into a capacity of 4 copy 3.
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return n;
}

std::size_t CopyToBuffer(std::string_view text, char* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  const std::size_t n = bytes::Utf8PrefixLength(text, capacity - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return n;
}

}  // namespace winapi::detail
