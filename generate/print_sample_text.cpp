/*
 * Turns the text typed for a sample into two UTF-8 strings, one to set and one for the header, and
 * decodes sample text files to UTF-16. ParseGlyphText drives a TokenCollector, which answers each
 * name, character or escape with a token number and gets the number back with the span it covers.
 * PrepareSampleText then walks the tokens once and fills both strings. Spans count UTF-16 units of
 * the widened text, not bytes of the typed UTF-8.
 */
#include "generate/print_sample_text.h"

#include <string_view>
#include <vector>

#include "app/fontwindow/font_names.h"
#include "app/fontwindow/glyph_text.h"
#include "bytes/text_conversion.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"

namespace generate {
namespace {

constexpr size_t kSampleUnits = 260;
constexpr size_t kNoticeBytes = 258;

// Every token of the text is "found": a character stands for itself, a name or an escape for
// the Unicode value of its glyph. The tokens come back in order with the text they span.
class TokenCollector : public fontwindow::GlyphIdentifier {
 public:
  explicit TokenCollector(ObjRef font) : font_(font), names_(font) {}

  // The font's own glyph comes first: its Unicode tag gives the value. If the name is not found or
  // its glyph has no such tag, the name itself is looked up. -1 tells the parser that the name is
  // unknown.
  int32_t GlyphOfName(std::string_view name) override {
    const int32_t code = fontwindow::FindGlyphNameExact(name, names_);
    int64_t unicode = -1;
    if (code >= 0) {
      const ObjRef glyph = FontGetChar(font_, code, nullptr, false);
      if (glyph != kNullObject && TagKnown(glyph, kTagUnicode)) unicode = TagLong(glyph, kTagUnicode);
    }
    if (unicode < 0) unicode = CharGetUnicodeOfText(name);
    return unicode < 0 ? -1 : Add(unicode);
  }
  int32_t GlyphOfCharacter(char32_t character) override { return Add(character); }
  int32_t GlyphOfUnicode(int64_t unicode) override { return unicode < 0 || unicode > 0x10FFFF ? -1 : Add(unicode); }
  void Report(int32_t token, size_t start, size_t length) override {
    tokens_.push_back({values_[static_cast<size_t>(token)], start, length});
  }

  struct Token {
    int64_t value;
    size_t start, length;
  };
  const std::vector<Token>& Tokens() const { return tokens_; }

 private:
  // The result is an index into values_, not a glyph code; Report uses it to fetch the value
  // again.
  int32_t Add(int64_t value) {
    values_.push_back(value);
    return static_cast<int32_t>(values_.size() - 1);
  }
  ObjRef font_;
  fontwindow::FontNameProvider names_;
  std::vector<int64_t> values_;
  std::vector<Token> tokens_;
};

// Values from 0x10000 become a surrogate pair: for 0x1F600 the remainder 0xF600 gives 0xD83D and
// 0xDE00.
void AppendValue(std::u16string& out, int64_t value) {
  if (value >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(value);
  }
}

std::string Limited(std::u16string text) {
  if (text.size() > kSampleUnits) {
    size_t cut = kSampleUnits;
    // A surrogate pair is never split.
    if (text[cut - 1] >= 0xD800 && text[cut - 1] < 0xDC00) --cut;
    text.resize(cut);
  }
  return bytes::WideToUtf8(text);
}

// The notices of the font's trail, each followed by two line ends; empty without a trail.
std::string NoticeTrailText(ObjRef font) {
  const ObjRef trail = TagObjectIfKnown(font, kTagNoticeTrail);
  if (trail == kNullObject) return {};
  std::string text;
  const int32_t count = ArrayGetCount(trail);
  // The index is passed as 16 bits, so the loop ends at 0xFFFF; going on would wrap round to the
  // first notices.
  for (int32_t i = 0; i < count && i <= 0xFFFF; ++i) {
    const ObjRef notice = OidArrayGet(trail, static_cast<uint16_t>(i));
    if (notice == kNullObject) continue;
    text += MStrView(notice).substr(0, kNoticeBytes);
    text += "\r\r";
  }
  return text;
}

}  // namespace

SampleText PrepareSampleText(ObjRef font, const std::string& typed) {
  if (typed == "notices" && TagKnown(font, kTagNoticeTrail)) {
    const std::string notices = NoticeTrailText(font);
    return {notices, notices, true};
  }
  const std::u16string text = bytes::Utf8ToWide(typed);
  TokenCollector collector(font);
  fontwindow::ParseGlyphText(text, collector);
  const auto& tokens = collector.Tokens();
  std::u16string glyphs, display;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TokenCollector::Token& t = tokens[i];
    // The header keeps each token as typed, including the spaces that are left out of the glyphs
    // below.
    display += text.substr(t.start, t.length);
    const char16_t first = text[t.start];
    const bool single = t.length == 1 || (t.length == 2 && first >= 0xD800 && first < 0xDC00);
    if (!single) {
      AppendValue(glyphs, t.value);
      continue;
    }
    // A space only separates a name or an escape from plain text that follows it.
    if (t.value == U' ' && i > 0) {
      // In "/A b" the space follows a slash token and precedes plain text, so "Ab" is set; in "/A
      // /B" it stays. A space at the very end sees a zero as its follower and is dropped too.
      const char16_t before = text[tokens[i - 1].start];
      const char16_t after = i + 1 < tokens.size() ? text[tokens[i + 1].start] : u'\0';
      if ((before == u'/' || before == u'\\') && after != u'/' && after != u'\\') continue;
    }
    AppendValue(glyphs, t.value);
  }
  return {Limited(glyphs), Limited(display)};
}

std::u16string SampleFileUnits(std::span<const uint8_t> bytes) {
  std::string utf8;
  bytes::TextToUtf8(bytes, utf8);
  return bytes::Utf8ToWide(utf8);
}

}  // namespace generate
