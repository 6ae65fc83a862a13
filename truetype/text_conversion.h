#pragma once
// Text conversions of the TrueType library: UTF-8, UTF-16 and the Macintosh Roman code page.
// Strings are zero-terminated in the C-shaped helpers; the std::string forms carry their length.

#include <cstdint>
#include <string>
#include <string_view>

#include "bytes/code_pages.h"
#include "bytes/utf.h"

namespace truetype {

// The byte written for a character the Macintosh code page lacks.
inline constexpr char kMacDefaultChar = '?';

// UTF-8 and UTF-16 are the byte layer's codec: damage becomes U+FFFD.
using bytes::Utf16ToUtf8;
using bytes::Utf8ToUtf16;
using bytes::Utf8SequenceLength;
using bytes::MacRomanToUtf16;
std::string Utf16ToMacRoman(std::u16string_view utf16);

// Converts `length` bytes of UTF-8 at `source` to Macintosh Roman. Nothing happens without a
// source. With a destination, the converted bytes and a terminating zero are stored there (the
// caller sizes it: at most length + 1 bytes). `outLength` receives the converted byte count.
void Utf8ToMacRoman(int32_t, int32_t, const char* source, int32_t length, char* destination,
                    int32_t* outLength);
// The converse; the destination's first byte is set to 0 first, and must hold up to
// 3 × length + 1 bytes.
void MacRomanToUtf8(int32_t, int32_t, const char* source, int32_t length, char* destination,
                    int32_t* outLength);

// Zero-terminated conversions between UTF-16 and 8-bit text, as UTF-8 when utf8Flag is
// non-zero and as Macintosh Roman otherwise. A null destination returns the size needed in
// destination units, terminator included; otherwise at most `capacity` units are written
// (always terminated when capacity > 0) and the number written, terminator included, returned.
int32_t MultiByteToUnicode(char16_t* destination, const char* source, int32_t capacity, int utf8Flag);
int32_t UnicodeToMultiByte(char* destination, const char16_t* source, int32_t capacity, int utf8Flag);
// One UTF-16 unit to 8-bit text (a lone surrogate becomes U+FFFD in UTF-8).
std::string UnicodeCharToMultiByte(char16_t unit, int utf8Flag);

int32_t WideLength(const char16_t* text);
int32_t ByteLength(const char* text);

}  // namespace truetype
