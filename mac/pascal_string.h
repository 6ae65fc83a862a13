// Length-prefixed ("Pascal") names of Mac resources, kept as owned strings of at most 255
// bytes: every helper cuts a longer result at 255 instead of writing past a 256-byte buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mac {

inline constexpr std::size_t kMaxPascalLength = 255;

// A literal word as a name (cut at 255 bytes).
inline std::string PascalFromLiteral(std::string_view literal) {
  return std::string(literal.substr(0, kMaxPascalLength));
}
inline void CopyPascal(std::string& to, const std::string& from) { to = PascalFromLiteral(from); }
// Appends as much of `tail` as keeps the name within 255 bytes.
inline void AppendPascal(std::string& to, std::string_view tail) {
  if (to.size() < kMaxPascalLength) to.append(tail.substr(0, kMaxPascalLength - to.size()));
}
// The first length minus the second when they differ; otherwise 0, or -1 / +1 as the first
// differing byte of `a` is smaller or greater (compared unsigned).
int ComparePascal(std::string_view a, std::string_view b);
inline std::string PascalToC(const std::string& name) { return name; }

}  // namespace mac
