// What a grid cell's label strip and a selection-information item print, from the facts of
// one glyph. The facts are gathered from the document by `glyph_facts.h`; these functions
// only format them, so that every rule is visible and testable on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fontwindow {

// The glyph's drawing style as the tint and weight labels read it.
struct StyleFacts {
  uint32_t flags = 0;                 // the style's `flags`: low two bits 2 = no fill, 0x40 = stroked
  std::optional<double> fill_gray;    // 0 black .. 1 white
  std::optional<double> line_gray;
  std::optional<double> stroke_width; // font units
};

// One glyph of the grid, at a code of the font.
struct GlyphFacts {
  int32_t code = 0;
  bool has_character = false;               // the font has a character at the code
  std::optional<std::string> name;          // the character's own `name` tag
  std::string encoding_name;                // the glyph name at the code in the font's encoding
  std::optional<int64_t> unicode_tag;       // the character's `Unicode` tag
  int64_t unicode_of_name = -1;             // the value derived from the encoding's glyph name
  std::string name_of_unicode;              // the glyph name derived from the Unicode value
  std::string unicode_name;                 // the Unicode character name
  std::string keystroke;                    // the keystroke text of the code
  std::optional<double> width;              // font units
  std::optional<double> box_left, box_right;  // font units; absent for an empty outline
  std::optional<StyleFacts> style;
};

// The Unicode value the Character label shows: the `Unicode` tag, else the value derived
// from the glyph name; -1 when neither.
int64_t ShownUnicode(const GlyphFacts& glyph);
// The Character label: empty below code 1; "**" for no value, a private-use value (0xE000 to
// 0xF8E4) or one beyond the basic plane; U+2044 FRACTION SLASH shown as U+2215 DIVISION SLASH.
std::u16string CharacterLabel(int32_t code, int64_t unicode);

// "%.4lX" of a Unicode value; "**" when absent, negative or 0x110000 and above.
std::string UnicodeValueText(std::optional<int64_t> unicode);
// "%.0f" of a measure; "**" when absent.
std::string FontUnitsText(std::optional<double> value);

// The label strip's text in a label mode (UTF-16; "**" for what a glyph lacks, empty for a
// value that is not a mode).
std::u16string GridLabel(int32_t mode, const GlyphFacts& glyph);
// The text of a selection-information item for the single selected glyph (UTF-8).
std::string SelectionInfoText(int32_t mode, const GlyphFacts& glyph);

// The selection counter's text: each "%d" of the catalogue's template filled with the next
// number, "%%" as "%"; nothing else of the template is read as a format.
std::string FillCountTemplate(std::string_view format, std::initializer_list<int64_t> numbers);

}  // namespace fontwindow
