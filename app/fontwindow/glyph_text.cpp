/*
 * Turns a typed line into glyph reports and matches typed names against a font's names.
 * ParseGlyphText moves left to right, picks a case by the unit at its position, asks the
 * identifier for a glyph and reports hits with their source range; misses are passed over
 * silently. ReadToken cuts out the names and hex values for it. The two name searches do not use
 * the parser and scan a NameProvider in index order.
 */
#include "app/fontwindow/glyph_text.h"

#include <algorithm>
#include <cstddef>

namespace fontwindow {
namespace {

constexpr size_t kTokenUnits = 127;

bool IsDelimiter(char16_t c) {
  return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\\' || c == u'/';
}
bool IsBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\t' || c == u'\\' || c == u'/'; }

// Reads the token that starts at `from` up to the next delimiter, then consumes a delimiter of
// code 32 or less unless the next line break, tab, slash or backslash after it is a slash or a
// backslash (so "/a /b" keeps its space as a glyph). Returns the position after it all.
size_t ReadToken(std::u16string_view text, size_t from, std::string& token) {
  size_t end = from;
  while (end < text.size() && !IsDelimiter(text[end])) ++end;
  token.clear();
  // Units past the limit are left out of the token but still consumed, because the end is already
  // fixed.
  for (size_t i = from; i < end && token.size() < kTokenUnits; ++i) token += static_cast<char>(text[i] & 0xFF);
  // A delimiter right at the start becomes the token itself, so "/ " asks for the name " ".
  if (end == from && end < text.size()) token += static_cast<char>(text[end] & 0xFF);
  if (end < text.size() && text[end] <= 32) {
    // The search starts at the delimiter itself, so a line break or tab is its own next break and
    // gets consumed. In "/a b" no break follows, so the space goes too and b comes directly after
    // the name.
    const auto next_break = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), IsBreak);
    if (next_break == text.end() || (*next_break != u'/' && *next_break != u'\\')) ++end;
  }
  return end;
}

bool ReadHex(const std::string& token, int64_t& value) {
  // Eight digits reach at most 4294967295, which fits the 64-bit value. "0041" gives 4 * 16 + 1 =
  // 65.
  if (token.empty() || token.size() > 8) return false;
  value = 0;
  for (const char c : token) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * 16 + digit;
  }
  return true;
}

void ReportIfFound(GlyphIdentifier& identifier, int32_t glyph, size_t start, size_t length) {
  if (glyph != -1) identifier.Report(glyph, start, length);
}

}  // namespace

void ParseGlyphText(std::u16string_view text, GlyphIdentifier& identifier) {
  std::string token;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\\') {
      if (i + 1 < text.size() && text[i + 1] == u'\\') {
        ReportIfFound(identifier, identifier.GlyphOfCharacter(U'\\'), i, 2);
        i += 2;
        continue;
      }
      size_t from = i + 1;
      if (from < text.size() && text[from] == u'u') ++from;
      const size_t end = ReadToken(text, from, token);
      int64_t value = 0;
      if (ReadHex(token, value)) ReportIfFound(identifier, identifier.GlyphOfUnicode(value), i, end - i);
      i = std::max(end, i + 1);
    } else if (c == u'/') {
      if (i + 1 < text.size() && text[i + 1] == u'/') {
        ReportIfFound(identifier, identifier.GlyphOfCharacter(U'/'), i, 1);
        // Only the first slash is consumed, so the second can begin a name: "//a" gives the slash
        // glyph and then the glyph named a.
        i += 1;
        continue;
      }
      const size_t end = ReadToken(text, i + 1, token);
      ReportIfFound(identifier, identifier.GlyphOfName(token), i, end - i);
      i = std::max(end, i + 1);
    } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired
      // surrogate falls to the last case as a single unit.
      const char32_t pair = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
      ReportIfFound(identifier, identifier.GlyphOfCharacter(pair), i, 2);
      i += 2;
    } else {
      ReportIfFound(identifier, identifier.GlyphOfCharacter(c), i, 1);
      ++i;
    }
  }
}

int32_t FindGlyphNameExact(std::string_view name, const NameProvider& names) {
  if (name.empty()) return -1;
  for (int32_t i = 0; i < names.Count(); ++i) {
    if (names.NameAt(i) == name) return i;
  }
  return -1;
}

int32_t FindGlyphNameByPrefix(std::string_view typed, const NameProvider& names) {
  int32_t best = -1;
  size_t best_length = 0;
  for (int32_t i = 0; i < names.Count(); ++i) {
    const std::string_view name = names.NameAt(i);
    const size_t shared =
        static_cast<size_t>(std::mismatch(name.begin(), name.end(), typed.begin(), typed.end()).first - name.begin());
    if (shared == 0 || shared < best_length) continue;
    if (shared == typed.size() && shared == name.size()) return i;
    // For typed "ab", the name "ax" shares one letter and is taken first; a later "a" also shares
    // one but ends there, so it replaces "ax".
    if (shared > best_length || shared == name.size()) {
      best = i;
      best_length = shared;
    }
  }
  return best;
}

bool IsGlyphNameChar(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'.' || c == U'_';
}

bool IsValidGlyphName(std::string_view name) {
  if (name.empty()) return false;
  // Has to precede the first-letter test, which would refuse the leading dot.
  if (std::string_view(".notdef").starts_with(name)) return true;
  const char first = name.front();
  return name.size() <= 30 && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_');
}

}  // namespace fontwindow
