// The Unicode character database read from a "UnicodeData.txt" file: for each code point the
// fields of its line (0 name, 1 general category, 2 combining class, 3 bidirectional class,
// 4 decomposition, 5-7 numeric values, 8 mirrored, 9 Unicode 1.0 name, 10 ISO comment,
// 11 upper-case and 12 lower-case mapping; 13 stays empty). Ranges given by a first and a last
// line are found through the nearest entry at or below a code point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class UnicodeMap {
 public:
  static constexpr int kFields = 14;
  // Reads the whole file; false when it cannot be read or holds 4 GiB or more (the entries
  // keep 32-bit positions). A later line with the same code point replaces an earlier one; a
  // line without any ";" stores nothing.
  bool Load(const std::string& path);
  // The field's text; empty for a field index above 13, a code point above 0x10FFFF, no entry
  // (exact), or a code point outside the file's first and last entries (not exact).
  std::string_view Lookup(int64_t code_point, int field, bool exact) const;
  size_t size() const { return entries_.size(); }

 private:
  // A line is kept as its code point and where its fields start (just past the code's ";");
  // the fields are split only when one is looked up.
  struct Entry {
    uint32_t code;
    uint32_t fields_at;
  };
  std::vector<uint8_t> text_;  // the file's bytes and a zero byte; looked-up fields point into them
  std::vector<Entry> entries_;  // sorted by code, one per code
};
