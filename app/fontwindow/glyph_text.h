// Glyph texts: a line of glyphs typed as ordinary characters, glyph names after a slash and
// Unicode values after a backslash ("A/B C", "/a /b", "\u0041", "\\\\" for the backslash
// itself, "//" for the slash). The parser asks a glyph identifier for each glyph and reports
// what it found with its start and length in UTF-16 units of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fontwindow {

// The glyph names of a font by index (the code in its encoding).
class NameProvider {
 public:
  virtual ~NameProvider() = default;
  virtual int32_t Count() const = 0;
  // The name at the index; empty when there is none. Valid until the next call.
  virtual std::string_view NameAt(int32_t index) const = 0;
};

// Answers the parser's questions; glyph -1 means "no such glyph" and is never reported.
class GlyphIdentifier {
 public:
  virtual ~GlyphIdentifier() = default;
  virtual int32_t GlyphOfName(std::string_view name) = 0;
  virtual int32_t GlyphOfCharacter(char32_t character) = 0;
  virtual int32_t GlyphOfUnicode(int64_t unicode) = 0;
  virtual void Report(int32_t glyph, size_t start, size_t length) = 0;
};

// Walks the text and reports every glyph it names.
void ParseGlyphText(std::u16string_view text, GlyphIdentifier& identifier);

// The index whose name equals `name` exactly; -1 for an empty name or none.
int32_t FindGlyphNameExact(std::string_view name, const NameProvider& names);
// The index whose name shares the longest beginning with `typed`: a name equal to the whole
// text wins at once; among equally long beginnings a later name replaces the best only when
// it ends there. -1 when no name begins with the text's first character.
int32_t FindGlyphNameByPrefix(std::string_view typed, const NameProvider& names);

// A letter or digit of printable ASCII, "." or "_".
bool IsGlyphNameChar(char32_t c);
// 1 to 30 characters starting with a letter or "_", or any beginning of ".notdef".
bool IsValidGlyphName(std::string_view name);

}  // namespace fontwindow
