#include "truetype/text_conversion.h"

#include <array>
#include <cstring>

namespace truetype {
namespace {

constexpr char16_t kMacHigh[128] = {
#include "truetype/mac_roman.inc"
};

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point from UTF-8; malformed or overlong sequences and surrogates give
// U+FFFD and consume one byte, so decoding always advances.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto lead = static_cast<uint8_t>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + extra >= s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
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

// Reverse of kMacHigh for the characters above ASCII; 0 = not in the code page.
struct MacReverse {
  std::array<uint8_t, 0x10000> byteOf{};
  MacReverse() {
    for (int b = 0; b < 128; ++b) byteOf[kMacHigh[b]] = static_cast<uint8_t>(0x80 + b);
  }
};

const MacReverse& Reverse() {
  static const MacReverse table;
  return table;
}

std::string_view ZeroTerminated(const char* s) { return s ? std::string_view(s) : std::string_view(); }

std::u16string_view ZeroTerminated(const char16_t* s) {
  return s ? std::u16string_view(s) : std::u16string_view();
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string MacRomanToUtf16(std::string_view mac) {
  std::u16string out;
  out.reserve(mac.size());
  for (const char c : mac) {
    const auto b = static_cast<uint8_t>(c);
    out += b < 0x80 ? static_cast<char16_t>(b) : kMacHigh[b - 0x80];
  }
  return out;
}

std::string Utf16ToMacRoman(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  const MacReverse& rev = Reverse();
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u < 0x80) {
      out += static_cast<char>(u);
      continue;
    }
    // A surrogate pair is one character the code page lacks.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF)
      ++i;
    const uint8_t b = rev.byteOf[u];
    out += b ? static_cast<char>(b) : kMacDefaultChar;
  }
  return out;
}

void Utf8ToMacRoman(int32_t, int32_t, const char* source, int32_t length, char* destination,
                    int32_t* outLength) {
  if (!source) return;
  const std::string mac =
      Utf16ToMacRoman(Utf8ToUtf16(std::string_view(source, length > 0 ? length : 0)));
  if (destination) std::memcpy(destination, mac.c_str(), mac.size() + 1);
  if (outLength) *outLength = static_cast<int32_t>(mac.size());
}

void MacRomanToUtf8(int32_t, int32_t, const char* source, int32_t length, char* destination,
                    int32_t* outLength) {
  if (destination) destination[0] = 0;
  if (!source) return;
  const std::string utf8 =
      Utf16ToUtf8(MacRomanToUtf16(std::string_view(source, length > 0 ? length : 0)));
  if (destination) std::memcpy(destination, utf8.c_str(), utf8.size() + 1);
  if (outLength) *outLength = static_cast<int32_t>(utf8.size());
}

int32_t MultiByteToUnicode(char16_t* destination, const char* source, int32_t capacity, int utf8Flag) {
  const std::string_view in = ZeroTerminated(source);
  const std::u16string text = utf8Flag ? Utf8ToUtf16(in) : MacRomanToUtf16(in);
  const auto needed = static_cast<int32_t>(text.size() + 1);
  if (!destination) return needed;
  if (capacity <= 0) return 0;
  const int32_t n = needed <= capacity ? needed - 1 : capacity - 1;
  std::memcpy(destination, text.data(), sizeof(char16_t) * n);
  destination[n] = 0;
  return n + 1;
}

int32_t UnicodeToMultiByte(char* destination, const char16_t* source, int32_t capacity, int utf8Flag) {
  const std::u16string_view in = ZeroTerminated(source);
  const std::string text = utf8Flag ? Utf16ToUtf8(in) : Utf16ToMacRoman(in);
  const auto needed = static_cast<int32_t>(text.size() + 1);
  if (!destination) return needed;
  if (capacity <= 0) return 0;
  const int32_t n = needed <= capacity ? needed - 1 : capacity - 1;
  std::memcpy(destination, text.data(), n);
  destination[n] = 0;
  return n + 1;
}

std::string UnicodeCharToMultiByte(char16_t unit, int utf8Flag) {
  const std::u16string_view one(&unit, 1);
  return utf8Flag ? Utf16ToUtf8(one) : Utf16ToMacRoman(one);
}

int Utf8SequenceLength(uint8_t leadByte) {
  if (leadByte >= 0xF0 && leadByte <= 0xF7) return 4;
  if (leadByte >= 0xE0 && leadByte <= 0xEF) return 3;
  if (leadByte >= 0xC0 && leadByte <= 0xDF) return 2;
  return 1;
}

int32_t WideLength(const char16_t* text) { return static_cast<int32_t>(ZeroTerminated(text).size()); }

int32_t ByteLength(const char* text) { return static_cast<int32_t>(ZeroTerminated(text).size()); }

}  // namespace truetype
