/*
 * Orders names by length before content, so "b" sorts before "aa"; bytes are compared only between
 * names of equal length.
 */
#include "mac/pascal_string.h"

namespace mac {

int ComparePascal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return static_cast<int>(a.size()) - static_cast<int>(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace mac
