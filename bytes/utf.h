// The one UTF-8 / UTF-16 codec. Decoding is lenient and always advances: a malformed,
// overlong, truncated or surrogate UTF-8 sequence gives U+FFFD for its first byte, and an
// unpaired UTF-16 surrogate gives U+FFFD. The Valid… checks say whether a text needed any
// such replacement, for readers that must refuse rather than repair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bytes {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point from s at i, advancing i by the bytes it took (at least one).
char32_t DecodeUtf8(std::string_view s, std::size_t& i);
// One code point from s at i, advancing i by one unit or a surrogate pair.
char32_t DecodeUtf16(std::u16string_view s, std::size_t& i);
// Appends a code point; values that are not scalar values (surrogates, above U+10FFFF) are
// appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u32string Utf8ToUtf32(std::string_view utf8);

bool IsValidUtf8(std::string_view utf8);
bool IsValidUtf16(std::u16string_view utf16);

// Bytes of a UTF-8 sequence that starts with this lead byte (1 for bytes that cannot lead).
int Utf8SequenceLength(unsigned char lead);
// The longest prefix of no more than maxBytes that does not split a character.
std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);
// Cuts a UTF-8 text to at most maxBytes without splitting a character.
void TruncateUtf8(std::string& text, std::size_t maxBytes);

}  // namespace bytes
