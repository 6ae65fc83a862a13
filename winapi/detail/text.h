// Text helpers of the window layer: zero-terminated UTF-16 and case-insensitive names. UTF-8 and
// UTF-16 conversion is the byte layer's (bytes/utf.h).
#pragma once

#include <string>
#include <string_view>

#include "bytes/utf.h"

namespace winapi::detail {

using bytes::TruncateUtf8;
using bytes::Utf16ToUtf8;
using bytes::Utf8ToUtf16;

// Length of a zero-terminated UTF-16 text (null gives 0).
std::size_t Utf16Length(const char16_t* text);
// The name folded for case-insensitive comparison (ASCII and Latin-1 letters, as class,
// property and resource names use).
std::u16string FoldName(std::u16string_view name);
// One character folded the same way.
char16_t FoldChar(char16_t c);

// Copies text into a caller's buffer of `capacity` units: cut to capacity − 1 units (UTF-8
// never inside a character) and terminated. Returns the units copied; nothing is written
// without room for the terminator.
std::size_t CopyToBuffer(std::u16string_view text, char16_t* out, std::size_t capacity);
std::size_t CopyToBuffer(std::string_view text, char* out, std::size_t capacity);

}  // namespace winapi::detail
