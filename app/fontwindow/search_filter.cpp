/*
 * Compiles a typed search expression into alternatives and tests subjects against them. Compile
 * passes the text through NormalizeSearchText, which balances quotes and folds case, then
 * TokenizeSearchText, which leaves separators between alternatives and spaces between the words of
 * a quoted phrase. Each word becomes segments split at `*`. Matches succeeds when one
 * alternative's words match consecutive subject words, so Compile must run first.
 */
#include "app/fontwindow/search_filter.h"

namespace fontwindow {
namespace {

// Folds ASCII letters only; other bytes pass unchanged, whatever the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A backslash before any other character is ordinary text, so `\*` still holds a wildcard.
bool IsEscaped(std::string_view text, size_t i) {
  return text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"');
}

void TrimSeparators(std::string& out) {
  while (!out.empty() && (out.back() == ' ' || out.back() == kAlternativeSeparator)) out.pop_back();
}

// Floating segments take their earliest match; if characters are left over, only the last one is
// tried again further on. For `A*B` against `ABCB`, B is first found at index 1 and leaves `CB`,
// so the search resumes at index 2, finds the B at index 3 and reaches the end.
bool MatchWord(const SearchFilter::Word& word, std::string_view subject) {
  size_t position = 0;
  size_t resume_segment = word.size();  // the last floating segment matched, if any
  size_t resume_from = 0;               // where it is looked for again
  size_t i = 0;
  for (;;) {
    bool failed = false;
    for (; i < word.size(); ++i) {
      if (i > 0 && position >= subject.size()) return true;  // the subject ran out first
      const SearchFilter::Segment& segment = word[i];
      const std::string_view rest = subject.substr(position);
      if (!segment.floating) {
        if (rest.substr(0, segment.text.size()) != segment.text) {
          failed = true;
          break;
        }
        position += segment.text.size();
        continue;
      }
      const size_t after = FindTextAfter(rest, segment.text);
      // Zero means not found only for non-empty text; an empty segment, from a trailing `*`, takes
      // the whole rest and so also gives zero when nothing remains.
      if (after == 0 && !segment.text.empty()) {
        failed = true;
        break;
      }
      resume_segment = i;
      resume_from = position + after - segment.text.size() + 1;
      position += after;
    }
    if (failed) return false;
    if (position >= subject.size()) return true;
    // Characters remain: let the last floating segment match later in the word.
    if (resume_segment >= word.size() || resume_from > subject.size()) return false;
    i = resume_segment;
    position = resume_from;
    resume_segment = word.size();
  }
}

std::vector<std::string_view> SplitSubject(std::string_view text, bool at_spaces) {
  std::vector<std::string_view> words;
  if (!at_spaces) {
    if (!text.empty()) words.push_back(text);
    return words;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

size_t FindTextAfter(std::string_view span, std::string_view text) {
  if (text.empty()) return span.size();
  const size_t at = span.find(text);
  return at == std::string_view::npos ? 0 : at + text.size();
}

std::string NormalizeSearchText(std::string_view text, bool upper) {
  std::string out;
  size_t open_quote = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool next_same = i + 1 < text.size() && text[i + 1] == c;
    if (IsEscaped(text, i)) {  // an escaped quote is text, not a quote to balance
      out += c;
      out += text[++i];
    } else if (c == '"' && next_same) {
      continue;
    } else if (c == '"') {
      // Holds the opening quote's place in `out`, not in `text`, because dropped characters make
      // the two differ. `A "B` ends with 2 here, and the erase below leaves `A B`.
      open_quote = open_quote == std::string::npos ? out.size() : std::string::npos;
      out += c;
    } else if (c == ' ' && next_same) {
      continue;
    } else {
      out += upper ? Upper(c) : c;
    }
  }
  if (open_quote != std::string::npos) out.erase(open_quote, 1);
  return out;
}

std::string TokenizeSearchText(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool quoted = false;
  while (i < text.size()) {
    const char c = text[i];
    if (IsEscaped(text, i)) {
      // Normalizing kept the backslash so that the escape could still be recognized here; now it
      // goes.
      out += text[i + 1];
      i += 2;
    } else if (c == '"') {
      ++i;
      if (!quoted) {
        while (i < text.size() && text[i] == ' ') ++i;
      } else {
        TrimSeparators(out);
      }
      quoted = !quoted;
    } else if (c == ' ') {
      // `A "B C"` thus becomes two alternatives: the word A, or the word B followed by the word C.
      out += quoted ? ' ' : kAlternativeSeparator;
      ++i;
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  TrimSeparators(out);
  return out;
}

bool SearchFilter::Compile(std::string_view expression, SearchSubject subject) {
  subject_ = subject;
  alternatives_.clear();
  const std::string tokens = TokenizeSearchText(NormalizeSearchText(expression, subject != SearchSubject::kGlyphName));
  Alternative alternative(1);
  auto close_word = [&] {
    if (!alternative.back().empty()) alternative.emplace_back();
  };
  // Drops the empty word still waiting for text, so no stored alternative is empty or holds an
  // empty word; Matches relies on this, since an empty alternative would match at once.
  auto close_alternative = [&] {
    if (alternative.back().empty()) alternative.pop_back();
    if (!alternative.empty()) alternatives_.push_back(std::move(alternative));
    alternative.assign(1, Word{});
  };
  for (const char c : tokens) {
    Word& word = alternative.back();
    if (c == kAlternativeSeparator) {
      close_alternative();
    } else if (c == ' ') {
      close_word();
    } else if (c == '*') {
      word.push_back({true, {}});
    } else {
      // Text is anchored only at the start of a word; after a `*` it joins the floating segment.
      // `A*B` gives an anchored A and a floating B.
      if (word.empty()) word.push_back({false, {}});
      word.back().text += c;
    }
  }
  close_alternative();
  return !alternatives_.empty();
}

bool SearchFilter::Matches(std::string_view subject_text) const {
  if (subject_text.size() > kSearchSubjectBytes - 1) subject_text = subject_text.substr(0, kSearchSubjectBytes - 1);
  // Declared outside the block because the words below are views into it.
  std::string upper;
  if (subject_ != SearchSubject::kGlyphName) {
    upper.reserve(subject_text.size());
    for (const char c : subject_text) upper += Upper(c);
    subject_text = upper;
  }
  // Only Unicode names are split, so a phrase of several words cannot match the other subjects; an
  // empty subject has no words and matches nothing.
  const std::vector<std::string_view> words = SplitSubject(subject_text, subject_ == SearchSubject::kUnicodeName);
  for (const Alternative& alternative : alternatives_) {
    // A phrase may start at any word but must then run without gaps: `B C` fails at the first word
    // of `A B C` and matches from the second.
    for (size_t start = 0; start < words.size(); ++start) {
      size_t k = 0;
      while (k < alternative.size() && start + k < words.size() && MatchWord(alternative[k], words[start + k])) ++k;
      if (k == alternative.size()) return true;
    }
  }
  return false;
}

}  // namespace fontwindow
