#include "fontlib/font/sample_text.h"

#include <string>
#include <type_traits>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

constexpr size_t kLongestToken = 39;
constexpr uint16_t kSymbolFontCharSet = 2;

bool EndsToken(uint32_t c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '/' || c == '\\'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool IsHexDigit(char c) { return HexDigit(c) >= 0; }

// Reads like C's "%x": leading hexadecimal digits; false when there are none.
bool ReadHex(const std::string& token, uint32_t* value) {
  size_t i = 0;
  if (token.size() > 2 && token[0] == '0' && (token[1] | 0x20) == 'x' && IsHexDigit(token[2])) i = 2;
  if (i >= token.size() || !IsHexDigit(token[i])) return false;
  uint64_t v = 0;
  for (; i < token.size() && IsHexDigit(token[i]); ++i) {
    v = v * 16 + static_cast<uint64_t>(HexDigit(token[i]));
    if (v > 0xFFFFFFFFu) return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

// Reads a decimal code of at most 0xFFFF.
bool ReadCode(const std::string& token, int32_t* code) {
  uint32_t v = 0;
  size_t i = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint32_t>(token[i] - '0');
    if (v > 0xFFFF) return false;
  }
  if (i == 0) return false;
  *code = static_cast<int32_t>(v);
  return true;
}

template <typename Unit>
class SampleParser {
 public:
  SampleParser(std::basic_string_view<Unit> text, FONT* font) : text_(text), font_(font) {}

  int32_t Run(int32_t* out, int32_t count, int32_t* offsets, int32_t placeholder, bool lineBreaks) {
    int32_t written = 0;
    while (pos_ < text_.size() && written < count) {
      size_t start = pos_;
      int32_t glyph = Next(placeholder, lineBreaks);
      if (isPlaceholder_ || glyph == kSampleLineBreak || (glyph >= 0 && glyph != 0xFFFF)) {
        if (offsets != nullptr) offsets[written] = static_cast<int32_t>(start);
        out[written++] = glyph;
      }
    }
    if (offsets != nullptr) offsets[written] = static_cast<int32_t>(text_.size());
    return written;
  }

 private:
  uint32_t At(size_t i) const { return i < text_.size() ? static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(text_[i])) : 0; }

  std::string Token() {
    std::string token;
    while (pos_ < text_.size() && !EndsToken(At(pos_))) {
      uint32_t c = At(pos_++);
      if (token.size() < kLongestToken) token.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    if (pos_ < text_.size() && At(pos_) < 33) ++pos_;
    return token;
  }

  int32_t GlyphOfUnicode(uint32_t value) { return font_->FindGlyphByUnicode(static_cast<int32_t>(value)); }

  int32_t Next(int32_t placeholder, bool lineBreaks) {
    isPlaceholder_ = false;
    uint32_t c = At(pos_);
    uint32_t next = pos_ + 1 < text_.size() ? At(pos_ + 1) : 0;
    uint32_t value = 0;
    if (c == '@' && placeholder >= 0) {
      if (next == '@') {
        pos_ += 2;
        return font_->GlyphForCode('@');
      }
      ++pos_;
      isPlaceholder_ = true;
      return placeholder;
    }
    if (c == '\\') {
      if (next == '\\') {
        pos_ += 2;
        return font_->GlyphForCode('\\');
      }
      if (lineBreaks && next == 'n') {
        pos_ += 2;
        return kSampleLineBreak;
      }
      ++pos_;
      if (next == 'u') ++pos_;
      return ReadHex(Token(), &value) ? GlyphOfUnicode(value) : -1;
    }
    if (c == '/') {
      if (next == '/') {
        pos_ += 2;
        return font_->GlyphForCode('/');
      }
      if (next == '#') {
        pos_ += 2;
        return ReadHex(Token(), &value) ? GlyphOfUnicode(value) : -1;
      }
      ++pos_;
      std::string token = Token();
      if (!token.empty() && token[0] >= '0' && token[0] <= '9') {
        int32_t code = -1;
        return ReadCode(token, &code) ? font_->GlyphForCode(code) : -1;
      }
      int32_t index = -1;
      return !token.empty() && font_->FindGlyph(token.c_str(), &index, 0) ? index : -1;
    }
    ++pos_;
    return font_->GlyphForCode(static_cast<int32_t>(c));
  }

  std::basic_string_view<Unit> text_;
  FONT* font_;
  size_t pos_ = 0;
  bool isPlaceholder_ = false;
};

}  // namespace

int32_t FONT::GlyphForCode(int32_t code) {
  if (code < 0 || code > 0xFFFF) return -1;
  if (code > 255) {
    if (type != kCodeMapEncoding && type != kCodeMapGlyphOrder && unicodeMap != nullptr) return unicodeMap[code];
    return FindGlyphByUnicode(code);
  }
  if (type < kCodeMapEncoding || type > kCodeMapGlyphOrder) return -1;
  if (type == kCodeMapCodePage) return GlyphAtSlot(code);
  int32_t u =
      info.windowsCharSet == kSymbolFontCharSet ? 0xF000 + code : GetCodePageMap(0)->unicode[code];
  if (u == 0xFFFF || u < 0) return -1;
  if (type == kCodeMapUnicodeRange && unicodeMap != nullptr) return CodeToGlyph(u);
  int32_t g = FindGlyphByUnicode(u);
  if (g >= 0) return g;
  std::string name;
  const NAMETABLE* table = LibraryNameTable();
  if (table != nullptr) {
    table->GetName(&name, static_cast<uint32_t>(u));
  } else {
    NAMETABLE empty;
    empty.GetName(&name, static_cast<uint32_t>(u));
  }
  int32_t index = -1;
  return !name.empty() && FindGlyph(name.c_str(), &index, 0) ? index : -1;
}

int32_t FONT::CodeForGlyph(int32_t glyph) const {
  const GLYPH* g = GetGlyph(glyph);
  if (g == nullptr) return -1;
  if (g->GetUnicodeCount() > 0) return static_cast<int32_t>(g->GetUnicode(0));
  if (type == kCodeMapEncoding || type == kCodeMapCodePage) return SlotOfGlyph(glyph);
  if (type == kCodeMapGlyphOrder && g->GetName() != nullptr) {
    const NAMETABLE* table = LibraryNameTable();
    return table != nullptr ? table->UnicodeOfName(g->GetName()) : ParseUniName(g->GetName());
  }
  return -1;
}

int32_t FONT::NextGlyphIndex(int32_t index) const { return index + 1 == glyphs->count ? 0 : index + 1; }

int32_t FONT::PreviousGlyphIndex(int32_t index) const { return index == 0 ? glyphs->count - 1 : index - 1; }

int32_t ParseSampleText(int32_t* out, int32_t count, std::string_view text, FONT* font, int32_t* offsets,
                        int32_t placeholder) {
  if (out == nullptr || font == nullptr || count <= 0) return 0;
  return SampleParser<char>(text, font).Run(out, count, offsets, placeholder, false);
}

int32_t ParseSampleTextWide(int32_t* out, int32_t count, std::u16string_view text, FONT* font, int32_t* offsets,
                            int32_t placeholder, uint32_t options) {
  if (out == nullptr || font == nullptr || count <= 0) return 0;
  return SampleParser<char16_t>(text, font).Run(out, count, offsets, placeholder, (options & 1) != 0);
}

}  // namespace fontlib
