#include "fontlib/font/font_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

struct WeightRow {
  const char* word;
  int32_t weightClass;
};

const WeightRow kWeightWords[] = {
#define WEIGHT_WORD(word, weightClass) {word, weightClass},
#include "fontlib/font/weight_words.def"
#undef WEIGHT_WORD
};

const char* const kWidthWords[] = {
#define WIDTH_WORD(word) word,
#include "fontlib/font/width_words.def"
#undef WIDTH_WORD
};

struct CharSetRow {
  int32_t value;
  const char* text;
};

const CharSetRow kCharSets[] = {
#define WINDOWS_CHARSET(value, text) {value, text},
#include "fontlib/font/windows_charsets.def"
#undef WINDOWS_CHARSET
};

constexpr int32_t kWeightRows = static_cast<int32_t>(sizeof kWeightWords / sizeof kWeightWords[0]);
constexpr int32_t kWidthRows = static_cast<int32_t>(sizeof kWidthWords / sizeof kWidthWords[0]);
constexpr int32_t kCharSetRows = static_cast<int32_t>(sizeof kCharSets / sizeof kCharSets[0]);

std::string Lowered(const char* text, size_t limit) {
  std::string s(text, strnlen(text, limit));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// "all" or "any" as a word of its own at the start: a style of a Multiple Master axis.
// Names that merely begin with those letters (Allegro, Anyway) are ordinary names.
bool StartsWithAxisWord(const std::string& lowered) {
  if (lowered.compare(0, 3, "all") != 0 && lowered.compare(0, 3, "any") != 0) return false;
  return lowered.size() == 3 || !IsLetter(lowered[3]);
}

// Whether `word` occurs in `text`; the axis word "all" only as a word of its own, so that
// "small caps" says nothing about the width.
bool ContainsWidthWord(const std::string& text, const std::string& word) {
  if (word != "all") return text.find(word) != std::string::npos;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool before = at == 0 || !IsLetter(text[at - 1]);
    bool after = at + word.size() == text.size() || !IsLetter(text[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

bool IsUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

int32_t WeightClassFromName(const char* text) {
  if (text == nullptr) return -1;
  if (StartsWithAxisWord(Lowered(text, 512))) return 0;
  for (const WeightRow& row : kWeightWords) {
    if (NamesEqualNoCase(text, row.word, 1)) return row.weightClass;
  }
  return -1;
}

int32_t WeightClassOfIndex(int32_t index) {
  return index >= 0 && index < kWeightRows ? kWeightWords[index].weightClass : 400;
}

int32_t WeightIndexFromClass(int32_t c) {
  static const struct {
    int32_t below;
    int32_t index;
  } kSteps[] = {{150, 0}, {250, 1}, {350, 3}, {450, 7}, {550, 9}, {650, 11}, {750, 13}, {850, 14}};
  for (const auto& step : kSteps) {
    if (c < step.below) return step.index;
  }
  return 15;
}

const char* WeightWordOfClass(int32_t c) {
  if (c < 0) return "Normal";
  if (c == 0) return "All";
  return kWeightWords[WeightIndexFromClass(c)].word;
}

int32_t WeightClassOfCoordinate(double c) {
  if (!(c < 850)) return 900;  // a NaN too
  return WeightClassOfIndex(WeightIndexFromClass(static_cast<int32_t>(std::max(c, -10000.0))));
}

const char* WidthWordOfCoordinate(double c) {
  if (c < 500) return "Condensed";
  return c > 700 ? "Expanded" : "Normal";
}

const char* WidthWord(int32_t c) { return c >= 0 && c < kWidthRows ? kWidthWords[c] : nullptr; }

int32_t WidthClassFromName(const char* text) {
  if (text == nullptr) return 5;
  std::string lowered = Lowered(text, 512);
  if (StartsWithAxisWord(lowered)) return 0;
  int32_t candidate = 5;
  for (int32_t i = 0; i < kWidthRows; ++i) {
    std::string word = Lowered(kWidthWords[i], 64);
    if (lowered == word) return i;
    if (ContainsWidthWord(lowered, word)) candidate = i;
  }
  return candidate;
}

int32_t WindowsCharSetCount() { return kCharSetRows; }
int32_t WindowsCharSetValue(int32_t row) { return row >= 0 && row < kCharSetRows ? kCharSets[row].value : -1; }
const char* WindowsCharSetText(int32_t row) {
  return row >= 0 && row < kCharSetRows ? kCharSets[row].text : nullptr;
}

void ShortenName(char* destination, const char* text, int32_t n) {
  std::memset(destination, 0, static_cast<size_t>(n) + 1);
  if (text == nullptr || n <= 0) return;
  std::string s(text, strnlen(text, 254));
  auto put = [&](const std::string& t) { std::memcpy(destination, t.data(), t.size()); };
  if (static_cast<int32_t>(s.size()) <= n) return put(s);
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return static_cast<signed char>(c) <= 32; }),
          s.end());
  if (static_cast<int32_t>(s.size()) <= n) return put(s);
  for (int twice = 0; twice < 2 && !s.empty() && s.back() == 'M' && n > 0; ++twice) {
    destination[n - 1] = 'M';
    s.pop_back();
    --n;
  }
  int32_t length = static_cast<int32_t>(s.size());
  int32_t caps = 0, first = 0;
  for (int32_t i = 1; i < length; ++i) {
    if (!IsUpperOrDigit(s[static_cast<size_t>(i)])) continue;
    ++caps;
    if (first == 0) first = i;
  }
  caps = std::min(caps, n - 1);
  int32_t prefix = first == 0 ? n - caps : std::min(n - caps, first);
  if (prefix < 0) prefix = 0;
  int32_t spare = std::max(0, n - prefix - caps);
  int32_t per = 0, lead = 0;
  if (spare > 0 && caps > 0) {
    per = std::max(1, spare / caps);
    lead = std::max(1, spare - per * caps);
  }
  int32_t written = std::min(prefix, length);
  std::memcpy(destination, s.data(), static_cast<size_t>(written));
  bool firstCapital = true;
  for (int32_t i = prefix; i < length && written < n; ++i) {
    if (!IsUpperOrDigit(s[static_cast<size_t>(i)])) continue;
    destination[written++] = s[static_cast<size_t>(i)];
    int32_t extra = firstCapital ? lead : per;
    firstCapital = false;
    while (spare > 0 && extra > 0 && i + 1 < length && written < n) {
      destination[written++] = s[static_cast<size_t>(++i)];
      --spare;
      --extra;
    }
  }
  // The destination was cleared first: the result is terminated, and trailing "M"s placed
  // at the end stay where they are.
}

void TruncateAtWord(char* destination, const char* text, int32_t n) {
  if (n < 0) n = 0;
  std::string s(text != nullptr ? text : "", text != nullptr ? strnlen(text, static_cast<size_t>(std::min(n, 1023))) : 0);
  if (static_cast<int32_t>(s.size()) >= n) {
    size_t cut = s.find_last_of(" .");
    if (cut != std::string::npos) s.resize(cut);
  }
  std::memcpy(destination, s.c_str(), s.size() + 1);
}

int32_t AbbreviateName(char* destination, const char* text, int32_t n, int pad, int squeeze) {
  std::memset(destination, 0, static_cast<size_t>(n) + 1);
  std::string s(text != nullptr ? text : "", text != nullptr ? strnlen(text, 255) : 0);
  if (squeeze) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return static_cast<signed char>(c) <= 32; }),
            s.end());
  }
  if (static_cast<int32_t>(s.size()) <= n) {
    if (!pad) {
      std::memcpy(destination, s.data(), s.size());
      return static_cast<int32_t>(s.size());
    }
    s.resize(static_cast<size_t>(n), '_');
    std::memcpy(destination, s.data(), s.size());
    return n;
  }
  int32_t upper = 0;
  for (size_t i = 1; i < s.size(); ++i) upper += IsUpperOrDigit(s[i]);
  int32_t capitals = std::min(n - 1, 1 + upper);
  int32_t others = n - capitals;
  int32_t written = 0;
  for (size_t i = 0; i < s.size() && written < n; ++i) {
    if (i == 0) {
      destination[written++] = s[i];
      --capitals;
    } else if (IsUpperOrDigit(s[i]) && capitals > 0) {
      destination[written++] = s[i];
      --capitals;
    } else if (others > 0) {
      destination[written++] = s[i];
      --others;
    }
  }
  return n;
}

int CompareByLength(const char* a, const char* b) {
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (la != lb) return la < lb ? -1 : 1;
  int c = std::memcmp(a, b, la);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void WidenText(char16_t* destination, const char* source, int32_t n) {
  if (destination == nullptr || source == nullptr) return;
  int32_t i = 0;
  for (; i < n && source[i] != 0; ++i) destination[i] = static_cast<unsigned char>(source[i]);
  destination[i] = 0;
}

void NarrowText(char* destination, const char16_t* source, int32_t n) {
  if (destination == nullptr || source == nullptr) return;
  int32_t i = 0;
  for (; i < n && source[i] != 0; ++i) destination[i] = static_cast<char>(source[i] & 0xFF);
  destination[i] = 0;
}

}  // namespace fontlib
