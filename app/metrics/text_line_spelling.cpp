#include "app/metrics/text_line_spelling.h"

#include "app/fontwindow/font_names.h"
#include "app/metrics/glyph_label.h"
#include "bytes/utf.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace app::metrics {
namespace {

struct Token {
  int32_t glyph;
  size_t start, length;
};

std::vector<Token> ValidTokens(std::u16string_view text, const TextLineFont& font) {
  std::vector<Token> tokens;
  if (!font.parse) return tokens;
  font.parse(text, [&](int32_t glyph, size_t start, size_t length) {
    if (glyph >= 0 && glyph < font.max_chars) tokens.push_back({glyph, start, length});
  });
  return tokens;
}

bool IsNameLabel(std::u16string_view label) { return label.size() > 1 && label[0] == u'/' && label[1] != u'/'; }
bool IsSeparator(char16_t c) { return c <= 32 || c == u'/' || c == u'\\'; }

std::vector<int32_t> GlyphsOf(std::u16string_view text, const TextLineFont& font) {
  std::vector<int32_t> glyphs;
  for (const Token& t : ValidTokens(text, font)) glyphs.push_back(t.glyph);
  return glyphs;
}

}  // namespace

std::vector<int32_t> TextGlyphNumbers(std::string_view text, const TextLineFont& font) {
  return GlyphsOf(bytes::Utf8ToUtf16(text), font);
}

std::string TextFromGlyphs(std::span<const int32_t> glyphs, const TextLineFont& font) {
  std::string text;
  bool after_name = false;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const int32_t glyph = glyphs[i];
    // A glyph without a label adds nothing, not even a separator: a space would read back as
    // the font's space glyph.
    std::string label = font.label ? font.label(glyph) : std::string();
    if (label.empty()) continue;
    // "/a" then "b" would read as "/ab": after a name the next glyph is written by its name.
    // The parser reads the second slash of "//" again as the start of what follows, so the
    // slash is written by its name unless it ends the text.
    const bool slash_before_more = label == "//" && i + 1 < glyphs.size();
    if (((after_name && label[0] != '/' && label[0] != '\\') || slash_before_more) && font.name_label) {
      if (std::string name = font.name_label(glyph); !name.empty()) label = std::move(name);
    }
    text += label;
    after_name = IsNameLabel(bytes::Utf8ToUtf16(label));
  }
  return text;
}

Spelling RespellText(std::string_view text, std::span<const int32_t> old_glyphs, std::span<const int32_t> new_glyphs,
                     const TextLineFont& font) {
  const std::u16string source = bytes::Utf8ToUtf16(text);
  const std::vector<Token> tokens = ValidTokens(source, font);
  const bool respell = !text.empty() && old_glyphs.size() == new_glyphs.size() && tokens.size() == old_glyphs.size();
  if (respell) {
    std::u16string out;
    size_t last_end = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      const size_t end = t.start + t.length;
      out.append(source, last_end, t.start - last_end);
      last_end = end;
      if (new_glyphs[i] == old_glyphs[i]) {
        out.append(source, t.start, t.length);
        continue;
      }
      const std::u16string label = bytes::Utf8ToUtf16(font.label ? font.label(new_glyphs[i]) : std::string());
      out += label;
      const std::u16string_view written(source.data() + t.start, t.length);
      if (IsNameLabel(label)) {
        // A name ends at a separator: keep the one the old token had, or add a space before
        // the glyph written next.
        if (IsNameLabel(written) && written.back() <= 32) {
          out += written.back();
        } else if (end < source.size() && !IsSeparator(source[end])) {
          out += u' ';
        }
      }
    }
    out.append(source, last_end);
    if (GlyphsOf(out, font) == std::vector<int32_t>(new_glyphs.begin(), new_glyphs.end())) {
      return {bytes::Utf16ToUtf8(out), false};
    }
  }
  return {TextFromGlyphs(new_glyphs, font), true};
}

TextLineFont FontTextLine(ObjRef font) {
  TextLineFont line;
  line.max_chars = font != kNullObject ? TagLong(font, kTagMaxChars) : 0;
  line.parse = [font](std::u16string_view text, const std::function<void(int32_t, size_t, size_t)>& report) {
    fontwindow::FontGlyphIdentifier identifier(font, report);
    fontwindow::ParseGlyphText(text, identifier);
  };
  line.label = [font](int32_t glyph) { return MetricsGlyphLabel(glyph, font).value_or(std::string()); };
  line.name_label = [font](int32_t glyph) { return GlyphNameLabel(glyph, font); };
  return line;
}

}  // namespace app::metrics
