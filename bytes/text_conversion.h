// Conversions between UTF-8 (the program's own 8-bit form), UTF-16 (the window layer's
// boundary) and the legacy code pages of its encoding numbers (encodings.def). None of them
// raises: a text that cannot be converted gives false or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bytes/utf.h"

namespace bytes {

enum Encoding : int {
  kEncodingUtf8 = 0,
  kEncodingMacRoman = 1,
  kEncodingWindowsLatin1 = 2,
  kEncodingCount = 12,
};

// The Windows code page of an encoding number, 0 for an invalid number.
int CodePageOfEncoding(int encoding);

// UTF-8 to UTF-16; a text that is not UTF-8 is read as Windows Latin 1 (the program's
// system code page) instead. `out` is replaced.
bool Utf8ToWide(std::string_view text, std::u16string& out);
// UTF-16 to UTF-8; false (with unpaired surrogates replaced) when the text is not UTF-16.
bool WideToUtf8(std::u16string_view text, std::string& out);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
// Units needed for the UTF-16 form, terminator included.
std::size_t Utf8WideLength(std::string_view text);

// A text from one encoding to another (through UTF-16); null for an invalid encoding or a
// text that the source or the target encoding cannot hold.
std::optional<std::string> ConvertEncoding(std::string_view text, int from, int to);
// The same into a caller's buffer of outSize bytes, zero-terminated. With equal encodings the
// text is copied, cut to fit (never in the middle of a UTF-8 character). False for invalid
// numbers, a null argument, a zero size, or a converted text that does not fit.
bool ConvertCodePage(const char* text, char* out, std::size_t outSize, int from, int to);
std::optional<std::string> Utf8ToWindowsLatin1(std::string_view text);
std::optional<std::string> WindowsLatin1ToUtf8(std::string_view text);
std::optional<std::string> MacRomanToUtf8(std::string_view text);

// The text of a file a user opened, as UTF-8, by its first bytes: a UTF-8 mark is dropped,
// UTF-16 with either mark is converted, other text that is not UTF-8 is read as Windows
// Latin 1. False when a conversion fails (the bytes are then kept as they are).
bool TextToUtf8(std::span<const std::uint8_t> text, std::string& out);

// 1 when both texts are equal, else 0 (for tables of text pointers).
int StringPointersEqual(const char* a, const char* b);

}  // namespace bytes
