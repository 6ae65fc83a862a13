/*
 * Reads and writes UTF-8 and UTF-16 one code point at a time; the whole-string conversions feed a
 * decoder's result to an appender or straight into the output. The decoder moves the shared index
 * by at least one unit, so these loops end on damaged input too. The validity checks run the same
 * decoders and tell a repair from a genuine U+FFFD. Callers must keep the index below the text's
 * size, because the first unit is read unchecked.
 */
#include "bytes/utf.h"

namespace bytes {
namespace {

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
bool IsScalar(char32_t cp) { return cp <= 0x10FFFF && !IsSurrogate(cp); }

}  // namespace

// C0, C1 and F5 upwards get 1 like continuation bytes, as they could begin only overlong forms or
// values above U+10FFFF. DecodeUtf8 takes 1 for a non-ASCII byte as damage.
int Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  const int length = Utf8SequenceLength(lead);
  if (length == 1 || s.size() - i < static_cast<std::size_t>(length)) {
    ++i;
    return kReplacementCharacter;
  }
  static constexpr char32_t kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
  // The least value each length may carry: E0 80 AF decodes to 0x2F, below 0x800, and is refused
  // as overlong.
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t cp = lead & kLeadMask[length];
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead is consumed, so the byte that broke the sequence is decoded in its own
      // right: E2 41 42 gives U+FFFD, A, B.
      ++i;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < kSmallest[length] || !IsScalar(cp)) {
    ++i;
    return kReplacementCharacter;
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

char32_t DecodeUtf16(std::u16string_view s, std::size_t& i) {
  const char32_t unit = s[i++];
  if (!IsSurrogate(unit)) return unit;
  if (unit <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (s[i++] - 0xDC00);
  }
  return kReplacementCharacter;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (!IsScalar(cp)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (!IsScalar(cp)) cp = kReplacementCharacter;
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) AppendUtf16(out, DecodeUtf8(utf8, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a starting size: one unit can need three bytes.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size();) AppendUtf8(out, DecodeUtf16(utf16, i));
  return out;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) out += DecodeUtf8(utf8, i);
  return out;
}

bool IsValidUtf8(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    // A real U+FFFD in the text takes three bytes; a replacement for damage takes one.
    if (DecodeUtf8(utf8, i) == kReplacementCharacter && i - at == 1) return false;
  }
  return true;
}

bool IsValidUtf16(std::u16string_view utf16) {
  for (std::size_t i = 0; i < utf16.size();) {
    const char16_t unit = utf16[i];
    if (DecodeUtf16(utf16, i) == kReplacementCharacter && unit != 0xFFFD) return false;
  }
  return true;
}

std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  // The text is longer than the limit here, so reading the byte at cut stays in range. With 61 C3
  // A9 and a limit of 2, cut lands on A9 and steps back to 1.
  std::size_t cut = maxBytes;
  // Step back over the continuation bytes (at most three) of the character crossing the limit.
  for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80; ++k) {
    --cut;
  }
  return cut;
}

void TruncateUtf8(std::string& text, std::size_t maxBytes) {
  text.resize(Utf8PrefixLength(text, maxBytes));
}

}  // namespace bytes
