#include "truetype/text_conversion.h"

#include <array>
#include <cstring>

namespace truetype {
namespace {

constexpr char16_t kMacHigh[128] = {
#include "truetype/mac_roman.inc"
};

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

int32_t WideLength(const char16_t* text) { return static_cast<int32_t>(ZeroTerminated(text).size()); }

int32_t ByteLength(const char* text) { return static_cast<int32_t>(ZeroTerminated(text).size()); }

}  // namespace truetype
