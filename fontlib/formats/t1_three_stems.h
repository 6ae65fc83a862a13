// Three stems of a glyph that a Type 1 charstring may write as one hstem3 or vstem3: the
// glyph's flags ask for it, and the stems' outer widths are equal and their centres equally
// spaced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fontlib/outline/glyph_parts.h"

namespace fontlib {

inline constexpr uint32_t kHstem3Flag = 0x40000000;
inline constexpr uint32_t kVstem3Flag = 0x80000000;

inline std::vector<STEM> SortedStems(std::vector<STEM> s) {
  std::sort(s.begin(), s.end(), [](const STEM& a, const STEM& b) { return a.position < b.position; });
  return s;
}

inline bool FormsThreeStems(const std::vector<STEM>& stems) {
  if (stems.size() != 3) return false;
  const std::vector<STEM> s = SortedStems(stems);
  if (s[0].width != s[2].width) return false;
  const int32_t c0 = 2 * s[0].position + s[0].width, c1 = 2 * s[1].position + s[1].width,
                c2 = 2 * s[2].position + s[2].width;
  return c1 - c0 == c2 - c1;
}

}  // namespace fontlib
