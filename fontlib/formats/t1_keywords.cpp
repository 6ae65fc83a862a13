#include "fontlib/formats/t1_keywords.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace fontlib {

namespace {

constexpr std::string_view kKeywords[kT1KeywordCount] = {
#define T1_KEYWORD(name) name,
#include "fontlib/formats/t1_keywords.def"
#undef T1_KEYWORD
};

// Entries sorted by length and then by name without regard to case, with the first sorted
// position of every length: a token is compared only with the names of its length.
struct KeywordIndex {
  std::array<int32_t, kT1KeywordCount> sorted{};  // sorted position -> keyword index
  std::array<int32_t, 256> firstOfLength{};

  KeywordIndex() {
    for (int32_t i = 0; i < kT1KeywordCount; ++i) sorted[static_cast<size_t>(i)] = i;
    std::sort(sorted.begin(), sorted.end(), [](int32_t a, int32_t b) {
      std::string_view x = kKeywords[a], y = kKeywords[b];
      if (x.size() != y.size()) return x.size() < y.size();
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return std::tolower(static_cast<unsigned char>(p)) < std::tolower(static_cast<unsigned char>(q));
      });
    });
    firstOfLength.fill(-1);
    for (int32_t s = kT1KeywordCount - 1; s >= 0; --s) {
      firstOfLength[kKeywords[sorted[static_cast<size_t>(s)]].size()] = s;
    }
  }
};

const KeywordIndex& Index() {
  static const KeywordIndex index;
  return index;
}

}  // namespace

int32_t LookupT1Keyword(std::string_view token) {
  if (token.size() > 24) return 0;
  const KeywordIndex& index = Index();
  int32_t s = index.firstOfLength[token.size()];
  if (s < 0) return 0;
  for (; s < kT1KeywordCount; ++s) {
    int32_t k = index.sorted[static_cast<size_t>(s)];
    if (kKeywords[k].size() != token.size()) break;
    if (kKeywords[k] == token) return k + 1;
  }
  return 0;
}

std::string_view T1KeywordName(int32_t n) { return n >= 1 && n <= kT1KeywordCount ? kKeywords[n - 1] : std::string_view(); }

}  // namespace fontlib
