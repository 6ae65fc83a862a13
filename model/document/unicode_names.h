// Names of characters for the user from the Unicode character database, and the mapping
// between Unicode values and glyph names through the Unicode encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"

// The system's copy of the database (Debian's unicode-data).
inline constexpr const char* kSystemUnicodeData = "/usr/share/unicode/UnicodeData.txt";

// 0 when read, -1 when the file cannot be read.
int LoadUnicodeData(const std::string& path);
// Empty when no database is loaded or nothing is found.
std::string_view UnicodeNameLookup(int64_t code_point, int field, bool exact);
void UnicodeDatabaseRelease();
bool UnicodeDatabaseLoaded();

// The name shown to the user: the Unicode 1.0 name, else the name, else the name of the
// range around the code point in angle brackets, or "<reserved>".
std::string GetUnicodeCharName(int64_t code_point);
// The glyph name of a Unicode value: the Unicode encoding's name, else "uniXXXX" or
// "uXXXXX"; empty outside 0..0x10FFFF.
std::string GlyphNameOfUnicode(int64_t code_point);
// The Unicode value of a glyph name atom: its code in the Unicode encoding, else the value
// of a "uniXXXX" (exactly four hexadecimal digits) or "uXXXX" to "uXXXXXX" name up to
// 0x10FFFF; -1 for anything else.
int32_t CharGetUnicode(ObjRef name);
int32_t CharGetUnicodeOfText(std::string_view text);
// The Unicode value of an 8-bit character through the Windows encoding; 0xFFFF when none.
uint16_t WindowsCharToUnicode(uint8_t byte);
// Each character of the text as a 16-bit value of its Unicode value.
void StreamWriteWindowsText(Filter& stream, std::string_view text);
