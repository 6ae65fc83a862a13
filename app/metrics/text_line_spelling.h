// The text line's glyphs and spelling: the text typed in the metrics window's text line is read
// into glyph numbers, and when the glyphs of the line change elsewhere the text is rewritten
// to match, keeping the way the user wrote every glyph that did not change.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"

namespace app::metrics {

// What the text line asks of the font it shows.
struct TextLineFont {
  // Glyph numbers below this are the font's; others in a text are skipped.
  int32_t max_chars = 0;
  // Reports every glyph the UTF-16 text names, with its start and length in units.
  std::function<void(std::u16string_view, const std::function<void(int32_t, size_t, size_t)>&)> parse;
  // The glyph's label (its printable character or "/" and its name); empty when none.
  std::function<std::string(int32_t)> label;
  // "/" and the glyph's name; empty when it has none.
  std::function<std::string(int32_t)> name_label;
};

// The glyph numbers of the font that a UTF-8 text names, in order.
std::vector<int32_t> TextGlyphNumbers(std::string_view text, const TextLineFont& font);

// The text for a new line of glyphs. With as many glyphs as before and a text that is not
// empty, only the tokens of changed glyphs are rewritten (`rebuilt` false); otherwise the text
// is made anew from the glyphs' labels (`rebuilt` true: the field then selects all of it).
// The result always reads back as the new glyphs: a respelling that would not is replaced by
// the text made anew.
struct Spelling {
  std::string text;
  bool rebuilt = false;
};
Spelling RespellText(std::string_view text, std::span<const int32_t> old_glyphs, std::span<const int32_t> new_glyphs,
                     const TextLineFont& font);
// The text made from the glyphs' labels. A glyph name is never run into the glyph after it:
// a character that follows a name is written by its name as well.
std::string TextFromGlyphs(std::span<const int32_t> glyphs, const TextLineFont& font);

// The text line's view of a document font (its encoding's names and Unicode values).
TextLineFont FontTextLine(ObjRef font);

}  // namespace app::metrics
