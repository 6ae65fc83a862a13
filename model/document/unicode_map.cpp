#include "model/document/unicode_map.h"

#include <fstream>
#include <iterator>

bool UnicodeMap::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  entries_.clear();
  text_ = std::move(text);
  const std::string_view all(text_);
  size_t at = 0;
  while (at < all.size()) {
    std::array<std::string_view, kFields> fields{};
    bool have_code = false;
    uint32_t code = 0;
    int filled = 0;
    // Fields run to ";", a line end or a zero byte; only those ended by ";" count.
    for (;;) {
      size_t end = at;
      while (end < all.size() && all[end] != ';' && all[end] != '\r' && all[end] != '\n' && all[end] != 0) ++end;
      const bool taken = end < all.size() && all[end] == ';';
      if (!taken) {
        at = end;
        break;
      }
      const std::string_view field = all.substr(at, end - at);
      at = end + 1;
      if (!have_code) {
        have_code = true;
        for (char c : field) {
          const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
          if (digit < 0 || code > 0x10FFFF) break;
          code = code * 16 + uint32_t(digit);
        }
      } else if (filled < kFields) {
        fields[size_t(filled++)] = field;
      }
      if (filled == kFields) {
        while (at < all.size() && all[at] != '\r' && all[at] != '\n' && all[at] != 0) ++at;
        break;
      }
    }
    if (have_code && code <= 0x10FFFF) entries_[code] = fields;
    if (at < all.size()) ++at;  // one line-end byte
  }
  return true;
}

std::string_view UnicodeMap::Lookup(int64_t code_point, int field, bool exact) const {
  if (field < 0 || field >= kFields || code_point < 0 || code_point > 0x10FFFF) return {};
  auto it = entries_.upper_bound(static_cast<uint32_t>(code_point));
  if (it == entries_.begin()) return {};
  --it;
  if (exact && it->first != code_point) return {};
  if (!exact && std::next(it) == entries_.end() && it->first != code_point) return {};
  return it->second[size_t(field)];
}
