// Search filter expressions: what the user types into the font window's search field to find
// glyphs by name, by Unicode value or by Unicode character name. Alternatives are separated
// by spaces; a phrase of several words is written between double quotes; "*" matches any run
// of characters; a backslash before a backslash or a double quote makes it literal. Unicode
// searches ignore letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fontwindow {

enum class SearchSubject : int32_t {
  kGlyphName = 0,    // the glyph name, compared exactly
  kUnicodeValue = 1, // the Unicode value as at least four upper-case hexadecimal digits
  kUnicodeName = 2,  // the Unicode character name, word by word
};

// Subject texts are read into a buffer of this many bytes.
inline constexpr size_t kSearchSubjectBytes = 1000;

// The index just past the first occurrence of `text` in `span`; the span's length when the
// text is empty; 0 when it does not occur.
size_t FindTextAfter(std::string_view span, std::string_view text);

class SearchFilter {
 public:
  struct Segment {
    bool floating = false;  // follows a "*": found anywhere after what came before
    std::string text;
  };
  using Word = std::vector<Segment>;
  using Alternative = std::vector<Word>;

  // False when the expression yields no alternative (empty, only spaces or quotes).
  bool Compile(std::string_view expression, SearchSubject subject);
  // True when the glyph's subject text matches one alternative.
  bool Matches(std::string_view subject_text) const;

  const std::vector<Alternative>& alternatives() const { return alternatives_; }
  SearchSubject subject() const { return subject_; }

 private:
  SearchSubject subject_ = SearchSubject::kGlyphName;
  std::vector<Alternative> alternatives_;
};

// The three compile passes, exposed for tests: quotes balanced and space runs collapsed
// (upper-cased when `upper`), then escapes, quotes and separators resolved (alternatives
// separated by `kAlternativeSeparator`).
inline constexpr char kAlternativeSeparator = '\x1F';
std::string NormalizeSearchText(std::string_view text, bool upper);
std::string TokenizeSearchText(std::string_view normalized);

}  // namespace fontwindow
