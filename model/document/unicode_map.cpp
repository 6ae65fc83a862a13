#include "model/document/unicode_map.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "bytes/hex_text.h"
#include "bytes/whole_file.h"

namespace {

// A line ends at a CR, an LF or a zero byte; a field also at ";".
bool EndsLine(uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == 0;
}

// The end of the field starting at `at`: the first ";" or line end, or the text's end.
size_t FieldEnd(std::string_view text, size_t at) {
  while (at < text.size() && text[at] != ';' && !EndsLine(static_cast<uint8_t>(text[at]))) ++at;
  return at;
}

}  // namespace

bool UnicodeMap::Load(const std::string& path) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file, std::numeric_limits<uint32_t>::max())) return false;
  text_ = std::move(file);
  entries_.clear();
  // A zero byte after the text ends its last line for strcspn, which also stops at any zero
  // byte within: the rest of a line is skipped by one library scan for CR and LF.
  text_.push_back(0);
  const std::string_view all(reinterpret_cast<const char*>(text_.data()), text_.size() - 1);
  // One pass records each line whose code field is ended by ";" and whose code is in range.
  bool sorted = true;
  size_t at = 0;
  while (at < all.size()) {
    const size_t code_end = FieldEnd(all, at);
    if (code_end < all.size() && all[code_end] == ';') {
      uint32_t code = 0;
      // Hexadecimal digits up to the first other byte; past 0x10FFFF the code is out of range.
      for (size_t i = at; i < code_end; ++i) {
        const int32_t digit = bytes::HexDigitValue(static_cast<uint8_t>(all[i]));
        if (digit > 15 || code > 0x10FFFF) break;
        code = code * 16 + uint32_t(digit);
      }
      if (code <= 0x10FFFF) {
        if (!entries_.empty() && entries_.back().code >= code) sorted = false;
        entries_.push_back({code, uint32_t(code_end + 1)});
      }
      at = code_end + 1;
      at += std::strcspn(all.data() + at, "\r\n");
    } else {
      at = code_end;
    }
    if (at < all.size()) ++at;  // one line-end byte
  }
  if (!sorted) {
    // Lines with the same code keep their file order, and the last of them stays.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](Entry a, Entry b) { return a.code < b.code; });
    auto last_of_each = std::unique(entries_.rbegin(), entries_.rend(),
                                    [](Entry a, Entry b) { return a.code == b.code; });
    entries_.erase(entries_.begin(), last_of_each.base());
  }
  entries_.shrink_to_fit();
  return true;
}

std::string_view UnicodeMap::Lookup(int64_t code_point, int field, bool exact) const {
  if (field < 0 || field >= kFields || code_point < 0 || code_point > 0x10FFFF) return {};
  const auto above = std::upper_bound(entries_.begin(), entries_.end(), uint32_t(code_point),
                                      [](uint32_t code, Entry e) { return code < e.code; });
  if (above == entries_.begin()) return {};
  const Entry& entry = *std::prev(above);
  if (exact && entry.code != code_point) return {};
  if (!exact && above == entries_.end() && entry.code != code_point) return {};
  // Only fields ended by ";" count: a field, or one before it, ended by the line's end is empty.
  // The zero byte after the file's text ends its last line.
  const std::string_view all(reinterpret_cast<const char*>(text_.data()), text_.size());
  size_t at = entry.fields_at;
  for (int i = 0;; ++i) {
    const size_t end = FieldEnd(all, at);
    if (end == all.size() || all[end] != ';') return {};
    if (i == field) return all.substr(at, end - at);
    at = end + 1;
  }
}
