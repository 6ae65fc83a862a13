#include "fontlib/formats/t1_fixed_text.h"

#include <array>

namespace fontlib {
namespace {

struct Line {
  Type1Text section;
  std::string_view text;
};

constexpr Line kLines[] = {
#define TYPE1_TEXT(section, text) {Type1Text::section, text},
#include "fontlib/formats/t1_fixed_text.def"
#undef TYPE1_TEXT
};

constexpr int kSections = 4;

// The text of every section in one array, ordered by section as the table is.
struct Sections {
  std::array<std::string_view, std::size(kLines)> text{};
  std::array<size_t, kSections + 1> start{};
};

constexpr Sections Gather() {
  Sections out;
  size_t n = 0;
  for (int s = 0; s < kSections; ++s) {
    out.start[s] = n;
    for (const Line& line : kLines) {
      if (static_cast<int>(line.section) == s) out.text[n++] = line.text;
    }
  }
  out.start[kSections] = n;
  return out;
}

constexpr Sections kSectionsText = Gather();

}  // namespace

std::span<const std::string_view> Type1TextLines(Type1Text section) {
  const auto s = static_cast<size_t>(section);
  return {kSectionsText.text.data() + kSectionsText.start[s], kSectionsText.start[s + 1] - kSectionsText.start[s]};
}

}  // namespace fontlib
