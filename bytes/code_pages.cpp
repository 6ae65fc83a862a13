#include "bytes/code_pages.h"

#include <algorithm>

namespace bytes {
namespace {

constexpr std::array<int32_t, 256> kTables[] = {
#include "code_page_tables.inc"
};
static_assert(std::size(kTables) == static_cast<std::size_t>(CodePage::kCount));

// The byte of one character in the page; bytes below 0x80 are tried first, so that a page
// mapping two bytes to one character gives the lower byte.
std::optional<char> ByteOf(const std::array<int32_t, 256>& table, char32_t c) {
  const auto found = std::find(table.begin(), table.end(), static_cast<int32_t>(c));
  if (found == table.end()) return std::nullopt;
  return static_cast<char>(found - table.begin());
}

}  // namespace

const std::array<int32_t, 256>& CodePageTable(CodePage page) {
  return kTables[static_cast<int>(page)];
}

std::u16string CodePageToUtf16(CodePage page, std::string_view text) {
  const std::array<int32_t, 256>& table = CodePageTable(page);
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += static_cast<char16_t>(table[static_cast<uint8_t>(c)]);
  return out;
}

std::optional<std::string> Utf16ToCodePage(CodePage page, std::u16string_view text,
                                           std::optional<char> missing) {
  const std::array<int32_t, 256>& table = CodePageTable(page);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    std::optional<char> b = pair ? std::nullopt : ByteOf(table, u);
    if (pair) ++i;
    if (!b) b = missing;
    if (!b) return std::nullopt;
    out += *b;
  }
  return out;
}

}  // namespace bytes
