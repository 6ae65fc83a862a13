// Feature text cut back into per-tag feature blocks. The text is not compiled: a block is
// found by its "feature" keyword and its closing tag, and keeps its source text; whatever
// comes before the first block becomes the class text.
#include <cstring>

#include "fontlib/layout/feature_text.h"

namespace fontlib::layout {

namespace {

constexpr char kDelimiters[] = " \t\n\r[];,'\\-={";

bool IsDelimiter(char c) { return c != 0 && std::strchr(kDelimiters, c) != nullptr; }

// Every line end (CR LF, CR or LF) as CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

struct Word {
  size_t start;
  size_t length;
};

// The words of the text outside comments: a word that begins with "#" hides the rest of its
// line.
std::vector<Word> WordsOf(const std::string& text) {
  std::vector<Word> words;
  size_t p = 0;
  const size_t n = text.size();
  while (p < n) {
    while (p < n && IsDelimiter(text[p])) ++p;
    if (p >= n) break;
    const size_t start = p;
    while (p < n && !IsDelimiter(text[p])) ++p;
    if (text[start] == '#') {
      p = text.find_first_of("\r\n", start);
      if (p == std::string::npos) break;
      continue;
    }
    words.push_back({start, p - start});
  }
  return words;
}

}  // namespace

bool HoldsInclude(const std::string& text) {
  for (const Word& w : WordsOf(text)) {
    if (text.compare(w.start, 7, "include") == 0) return true;
  }
  return false;
}

void OT_DATA::ParseFeatureText(bytes::Reader& input, size_t length) {
  const size_t n = std::min(length, input.remaining());
  std::string raw(reinterpret_cast<const char*>(input.Here()), n);
  input.Skip(n);
  raw.resize(std::strlen(raw.c_str()));  // a zero byte ends the text
  const std::string text = raw.find_first_of("\r\n") == std::string::npos ? raw : WithCrLf(raw);
  const std::vector<Word> words = WordsOf(text);
  auto is = [&](size_t w, const char* s) {
    return words[w].length == std::strlen(s) && text.compare(words[w].start, words[w].length, s) == 0;
  };
  auto nextFeature = [&](size_t from) {
    while (from < words.size() && !is(from, "feature")) ++from;
    return from;
  };

  size_t k = nextFeature(0);
  const size_t prefixEnd = k < words.size() ? words[k].start : text.size();
  bool visible = false;
  for (size_t i = 0; i < prefixEnd && !visible; ++i) {
    const auto c = static_cast<signed char>(text[i]);
    visible = c >= 33;
  }
  if (visible) {
    // The class text keeps one line end after its last line, not the blank lines before the
    // first block: written back with a block separator it reads as the same text again.
    size_t end = prefixEnd;
    while (end > 0 && static_cast<signed char>(text[end - 1]) < 32) --end;
    ClassText() = text.substr(0, end) + (text.compare(end, 2, "\r\n") == 0 ? "\r\n" : "");
  }

  while (k < words.size()) {
    const size_t begin = words[k].start;
    std::string tag;
    size_t next = words.size();
    if (k + 1 >= words.size()) {
      next = nextFeature(k + 1);
    } else {
      const Word& tagWord = words[k + 1];
      tag = text.substr(tagWord.start, std::min<size_t>(tagWord.length, 4));
      if (tagWord.length > 4) {
        next = nextFeature(k + 1);
      } else {
        size_t close = k + 2;
        while (close < words.size() &&
               !(words[close].length == tagWord.length &&
                 text.compare(words[close].start, tagWord.length, text, tagWord.start, tagWord.length) == 0)) {
          ++close;
        }
        next = close < words.size() ? nextFeature(close + 1) : words.size();
      }
    }
    // Line ends and control characters before the next block are not the block's; nor are
    // those at the end of the text, so a block written and read again keeps its text.
    size_t end = next < words.size() ? words[next].start : text.size();
    while (end > begin && static_cast<signed char>(text[end - 1]) < 32) --end;
    if (end > begin) {
      auto block = std::make_unique<OT_FEATURE_INFO>();
      block->tag = tag;
      block->text = text.substr(begin, end - begin) + "\r";
      featureBlocks.push_back(std::move(block));
    }
    k = next;
  }
}

}  // namespace fontlib::layout
