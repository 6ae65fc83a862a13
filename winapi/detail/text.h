// Text helpers of the window layer: UTF-8 <-> UTF-16 and case-insensitive names.
#pragma once

#include <string>
#include <string_view>

namespace winapi::detail {

// Converts UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Converts UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Cuts UTF-8 text to at most `maxBytes` without splitting a character.
void TruncateUtf8(std::string& text, std::size_t maxBytes);
// Length of a zero-terminated UTF-16 text (null gives 0).
std::size_t Utf16Length(const char16_t* text);
// The name folded for case-insensitive comparison (ASCII and Latin-1 letters, as class,
// property and resource names use).
std::u16string FoldName(std::u16string_view name);

}  // namespace winapi::detail
