/*
 * Turns the bytes of a string resource into a map from key to value. ParseStringsTable drives a
 * UnitScanner over the data one UTF-16 unit at a time: first the mark, then a loop over white
 * space, comments and entries. The scanner moves only forward, so a step that fails is not undone
 * but ends the loop.
 */
#include "ui/platform/services/strings_table.h"

#include "bytes/reader.h"

namespace ui::platform {
namespace {

class UnitScanner {
 public:
  // Clearing the lowest bit of the size drops an odd last byte (7 becomes 6), so whole units
  // remain and AtEnd is reached exactly.
  explicit UnitScanner(std::span<const std::uint8_t> data) : reader_(data.data(), data.size() & ~std::size_t{1}) {}
  bool AtEnd() const { return reader_.remaining() == 0; }
  char16_t Peek() const {
    bytes::Reader copy = reader_;
    return char16_t(copy.U16LE());
  }
  char16_t Next() { return char16_t(reader_.U16LE()); }

  void SkipWhite() {
    while (!AtEnd()) {
      const char16_t c = Peek();
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return;
      Next();
    }
  }
  // After a "/": a line or block comment; false when neither follows.
  bool SkipComment() {
    if (AtEnd()) return false;
    const char16_t kind = Next();
    if (kind == u'/') {
      while (!AtEnd() && Peek() != u'\n' && Peek() != u'\r') Next();
      return true;
    }
    if (kind != u'*') return false;
    char16_t previous = 0;
    while (!AtEnd()) {
      const char16_t c = Next();
      if (previous == u'*' && c == u'/') return true;
      previous = c;
    }
    return true;  // an unclosed block comment runs to the end
  }
  // After the opening quote: the text up to the closing one, with its escapes.
  std::optional<std::u16string> Quoted() {
    std::u16string text;
    while (!AtEnd()) {
      char16_t c = Next();
      if (c == u'"') return text;
      if (c == u'\\') {
        if (AtEnd()) return std::nullopt;
        // The unit after a backslash is taken as text: an escaped quote does not end the string,
        // and an unlisted escape such as \q leaves q.
        c = Next();
        if (c == u'n') c = u'\n';
        else if (c == u'r') c = u'\r';
        else if (c == u't') c = u'\t';
      }
      text.push_back(c);
    }
    return std::nullopt;
  }
  bool Expect(char16_t c) {
    SkipWhite();
    if (AtEnd() || Peek() != c) return false;
    Next();
    return true;
  }

 private:
  bytes::Reader reader_;
};

}  // namespace

std::optional<StringsTable> ParseStringsTable(std::span<const std::uint8_t> data) {
  UnitScanner scan(data);
  if (scan.AtEnd() || scan.Next() != 0xFEFF) return std::nullopt;
  StringsTable table;
  while (true) {
    scan.SkipWhite();
    if (scan.AtEnd()) break;
    const char16_t c = scan.Next();
    if (c == u'/') {
      if (!scan.SkipComment()) break;
      continue;
    }
    if (c != u'"') break;
    std::optional<std::u16string> key = scan.Quoted();
    if (!key || !scan.Expect(u'=') || !scan.Expect(u'"')) break;
    std::optional<std::u16string> value = scan.Quoted();
    // An entry is stored only once its semicolon is seen.
    if (!value || !scan.Expect(u';')) break;
    table[std::move(*key)] = std::move(*value);
  }
  return table;
}

}  // namespace ui::platform
