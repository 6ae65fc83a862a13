// The single-byte code pages the program knows (code_pages.def): one table of 256 Unicode
// values per code page, generated at build time, and the conversions of text through them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bytes {

enum class CodePage : int {
#define CHARSET(enumerator, charset) enumerator,
#include "bytes/code_pages.def"
#undef CHARSET
  kCount
};

// The Unicode value of every byte of the code page, by byte.
const std::array<int32_t, 256>& CodePageTable(CodePage page);

// The text of `page` as UTF-16, one unit per byte.
std::u16string CodePageToUtf16(CodePage page, std::string_view text);
// UTF-16 to the code page; a character the page lacks (a surrogate pair counts as one) becomes
// `missing`, or makes the result null when `missing` is null.
std::optional<std::string> Utf16ToCodePage(CodePage page, std::u16string_view text,
                                           std::optional<char> missing);

// Mac OS Roman, the code page of the Macintosh records of sfnt files.
inline std::u16string MacRomanToUtf16(std::string_view text) {
  return CodePageToUtf16(CodePage::kMacRoman, text);
}

}  // namespace bytes
