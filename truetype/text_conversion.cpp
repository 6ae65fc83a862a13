/*
 * Converts text between UTF-8, UTF-16 and Macintosh Roman, with UTF-16 as the pivot: a conversion
 * from one 8-bit form to the other decodes first and then encodes. The counted forms read a length
 * of zero or less as empty text and leave the sizing of the buffer to the caller. The
 * zero-terminated forms serve a two-step call: a null destination asks for the size, and a second
 * call fills the buffer.
 */
#include "truetype/text_conversion.h"

#include <cstring>

#include "bytes/code_pages.h"

namespace truetype {
namespace {

// A string_view must not be built from a null pointer, so null becomes empty text.
std::string_view ZeroTerminated(const char* s) { return s ? std::string_view(s) : std::string_view(); }

std::u16string_view ZeroTerminated(const char16_t* s) {
  return s ? std::u16string_view(s) : std::u16string_view();
}

}  // namespace

std::string Utf16ToMacRoman(std::u16string_view utf16) {
  return *bytes::Utf16ToCodePage(bytes::CodePage::kMacRoman, utf16, kMacDefaultChar);
}

void Utf8ToMacRoman(int32_t, int32_t, const char* source, int32_t length, char* destination,
                    int32_t* outLength) {
  if (!source) return;
  const std::string mac =
      Utf16ToMacRoman(Utf8ToUtf16(std::string_view(source, length > 0 ? length : 0)));
  // The extra byte is the terminator that c_str() supplies; outLength leaves it out.
  if (destination) std::memcpy(destination, mac.c_str(), mac.size() + 1);
  if (outLength) *outLength = static_cast<int32_t>(mac.size());
}

void MacRomanToUtf8(int32_t, int32_t, const char* source, int32_t length, char* destination,
                    int32_t* outLength) {
  // Done before the source check, so that a null source still yields an empty string; outLength
  // then stays unwritten.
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
  // One unit is kept for the terminator: with 6 needed and a capacity of 4, 3 units are copied and
  // 4 returned.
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
