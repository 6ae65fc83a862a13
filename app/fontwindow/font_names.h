// The glyph names of a font for the glyph-text parser and type-ahead: the names of the font's
// encoding by code, and the identifier that answers the parser with the font's glyphs.
#pragma once

#include <functional>
#include <string>

#include "app/fontwindow/glyph_text.h"
#include "runtime/core/object.h"

namespace fontwindow {

// Names at codes 0 to maxChars - 1 of the font's `Encoding`; empty where it has none.
class FontNameProvider : public NameProvider {
 public:
  explicit FontNameProvider(ObjRef font);
  int32_t Count() const override { return count_; }
  std::string_view NameAt(int32_t index) const override;

 private:
  ObjRef vector_ = kNullObject;
  int32_t count_ = 0;
  int32_t length_ = 0;
};

// Glyphs of a font by name (exact), character or Unicode value, each found reported to
// `report` (glyph, start, length in UTF-16 units).
class FontGlyphIdentifier : public GlyphIdentifier {
 public:
  FontGlyphIdentifier(ObjRef font, std::function<void(int32_t, size_t, size_t)> report);
  int32_t GlyphOfName(std::string_view name) override;
  int32_t GlyphOfCharacter(char32_t character) override;
  int32_t GlyphOfUnicode(int64_t unicode) override;
  void Report(int32_t glyph, size_t start, size_t length) override;

 private:
  ObjRef font_;
  FontNameProvider names_;
  std::function<void(int32_t, size_t, size_t)> report_;
};

// Parses UTF-8 glyph text against the font.
using GlyphReport = std::function<void(int32_t glyph, size_t start, size_t length)>;
void ParseGlyphTextOfFont(std::string_view text, ObjRef font, const GlyphReport& report);

}  // namespace fontwindow
