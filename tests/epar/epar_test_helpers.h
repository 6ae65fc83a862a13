// Small builders and byte readers shared by the licence-metadata tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "epar/document.h"
#include "epar/manager.h"
#include "epar/vocabulary.h"

namespace epar::testing {

using Bytes = std::vector<std::uint8_t>;

inline EPARManager& manager() { return EPARManager::instance(); }

// Passes a plain C string, so the text ends at the first zero byte. A temporary used as
// text(x).get() lives until the end of the full expression, long enough for one call.
inline SmartPtr<UString> text(const std::string& utf8) { return UString::newUString(utf8.c_str(), false); }

// A null primary sets no text at all, while "" sets an empty one; the two are different states of
// a section.
inline SmartPtr<Section> section(std::uint16_t category, std::uint16_t kind, std::uint16_t value1,
                                 std::uint32_t value2, const char* primary = nullptr) {
  auto s = Section::newSection(category, kind);
  s->setValue1(value1);
  s->setValue2(value2);
  if (primary) s->setString(kPrimaryLanguage, text(primary));
  return s;
}

inline SmartPtr<Section> permission(std::uint16_t kind, std::uint16_t value1, std::uint32_t value2 = 0,
                                    const char* primary = nullptr) {
  return section(kPermission, kind, value1, value2, primary);
}

// The caller must make sure that at + 3 is inside the vector. Widening before the shift keeps a
// top byte of 0x80 or more out of the sign bit of an int.
inline std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}
inline std::uint16_t be16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The sum of the big-endian 32-bit words (a trailing partial word is left out).
inline std::uint32_t wordSum(const Bytes& b) {
  // Wraps modulo 2^32, as sfnt checksums do.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 3 < b.size(); i += 4) sum += be32(b, i);
  return sum;
}

}  // namespace epar::testing
