/*
 * Turns the gathered facts of one glyph into the strings the grid and the selection information
 * print. GridLabel and SelectionInfoText each switch on a mode and hand the chosen fact to a small
 * formatter; GridLabel works in UTF-16 and SelectionInfoText in bytes. The formatters decide what
 * absent or out-of-range values look like, mostly "**", so the switches seldom have to. Nothing
 * here keeps state, and the functions can be called in any order.
 */
#include "app/fontwindow/cell_labels.h"

#include <cstdio>

#include "app/fontwindow/label_modes.h"
#include "bytes/text_conversion.h"

namespace fontwindow {
namespace {

constexpr size_t kInfoTextBytes = 260;

// Each byte becomes one UTF-16 unit, so a byte above 0x7F reads as Latin-1, not as part of a UTF-8
// sequence. The loop takes unsigned char because a signed 0xE9 would widen to 0xFFE9.
std::u16string Wide(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (const unsigned char c : text) out += static_cast<char16_t>(c);
  return out;
}

std::string Printed(const char* format, auto value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Digits come out lowest first and are put in front: 255 in radix 16 gives "F", then "FF". Zero is
// answered first because the loop would leave it an empty string.
std::string InRadix(int64_t value, int radix) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also gives the most negative int64_t its magnitude, which a
  // signed negation could not hold.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits;
  while (magnitude != 0) {
    digits.insert(digits.begin(), "0123456789ABCDEF"[magnitude % static_cast<uint64_t>(radix)]);
    magnitude /= static_cast<uint64_t>(radix);
  }
  return negative ? "-" + digits : digits;
}

std::optional<double> LeftSidebearing(const GlyphFacts& glyph) {
  if (!glyph.has_character) return std::nullopt;
  return glyph.box_left;
}
std::optional<double> RightSidebearing(const GlyphFacts& glyph) {
  if (!glyph.has_character || !glyph.box_right) return std::nullopt;
  // A width of 600 with the box ending at 550 leaves 50. A missing width counts as 0.
  return glyph.width.value_or(0) - *glyph.box_right;
}

}  // namespace

int64_t ShownUnicode(const GlyphFacts& glyph) {
  if (glyph.unicode_tag) return *glyph.unicode_tag;
  return glyph.unicode_of_name;
}

std::u16string CharacterLabel(int32_t code, int64_t unicode) {
  if (code < 1) return {};
  if (unicode < 0 || (unicode >= 0xE000 && unicode <= 0xF8E4) || unicode >= 0x10000) return u"**";
  if (unicode == 0x2044) return u"\u2215";
  return std::u16string(1, static_cast<char16_t>(unicode));
}

std::string UnicodeValueText(std::optional<int64_t> unicode) {
  if (!unicode || *unicode < 0 || *unicode >= 0x110000) return "**";
  // At least four digits: 0x41 prints as "0041", 0x1F600 as "1F600".
  return Printed("%.4lX", static_cast<unsigned long>(*unicode));
}

std::string FontUnitsText(std::optional<double> value) {
  if (!value) return "**";
  std::string text = Printed("%.0f", *value);
  // A value such as -0.4 rounds to "-0" in printf.
  return text == "-0" ? "0" : text;
}

std::u16string GridLabel(int32_t mode, const GlyphFacts& glyph) {
  switch (mode) {
    case kLabelName:
      // The character's own name wins here, while the name item of SelectionInfoText starts from
      // the encoding's name.
      if (glyph.name && !glyph.name->empty()) return Wide(*glyph.name);
      return glyph.encoding_name.empty() ? u"**" : Wide(glyph.encoding_name);
    case kLabelCharacter:
      return CharacterLabel(glyph.code, ShownUnicode(glyph));
    case kLabelKeystroke:
      return Wide(glyph.keystroke);
    case kLabelUnicode:
      return Wide(UnicodeValueText(glyph.unicode_tag));
    case kLabelDecimal:
      return Wide(std::to_string(glyph.code));
    case kLabelHexadecimal:
      return Wide(InRadix(glyph.code, 16));
    case kLabelOctal:
      return Wide(InRadix(glyph.code, 8));
    case kLabelWidth:
      return Wide(FontUnitsText(glyph.has_character ? glyph.width : std::nullopt));
    case kLabelLeftSidebearing:
      return Wide(FontUnitsText(LeftSidebearing(glyph)));
    case kLabelRightSidebearing:
      return Wide(FontUnitsText(RightSidebearing(glyph)));
    case kLabelFillTint: {
      const auto& s = glyph.style;
      if (!s || !s->fill_gray || (s->flags & 3) == 2) return u"**";
      // Gray runs from black to white and tint the other way: gray 0.25 is a tint of 75.
      return Wide(FontUnitsText(100 - 100 * *s->fill_gray));
    }
    case kLabelStrokeTint: {
      const auto& s = glyph.style;
      if (!s || !s->line_gray || (s->flags & 0x40) == 0) return u"**";
      return Wide(FontUnitsText(100 - 100 * *s->line_gray));
    }
    case kLabelStrokeWeight: {
      const auto& s = glyph.style;
      if (!s || !s->stroke_width || (s->flags & 0x40) == 0) return u"**";
      return Wide(FontUnitsText(*s->stroke_width));
    }
    default:
      return {};
  }
}

std::string SelectionInfoText(int32_t mode, const GlyphFacts& glyph) {
  switch (mode) {
    case kInfoName:
      if (!glyph.encoding_name.empty()) return glyph.encoding_name;
      return glyph.name_of_unicode.empty() ? "**" : glyph.name_of_unicode;
    case kInfoKeystroke:
      return glyph.keystroke;
    case kInfoUnicode:
      return UnicodeValueText(glyph.unicode_tag);
    case kInfoDecimal:
      // The code passes through uint32_t, so a negative one prints as a large positive number.
      return Printed("%lu", static_cast<unsigned long>(static_cast<uint32_t>(glyph.code)));
    case kInfoHex:
      return Printed("%lX", static_cast<unsigned long>(static_cast<uint32_t>(glyph.code)));
    case kInfoCharacter:
      return bytes::WideToUtf8(CharacterLabel(glyph.code, ShownUnicode(glyph)));
    case kInfoWidth:
      return FontUnitsText(glyph.width.value_or(0));
    case kInfoLeftSidebearing:
      return FontUnitsText(glyph.box_left);
    case kInfoRightSidebearing:
      return FontUnitsText(glyph.box_right ? std::optional(glyph.width.value_or(0) - *glyph.box_right) : std::nullopt);
    case kInfoUnicodeName: {
      std::string name = glyph.unicode_name;
      // Cut to 259 bytes.
      if (name.size() > kInfoTextBytes - 1) name.resize(kInfoTextBytes - 1);
      return name;
    }
    default:
      return {};
  }
}

std::string FillCountTemplate(std::string_view format, std::initializer_list<int64_t> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // "%d of %d" with 3 and 250 gives "3 of 250". A "%d" beyond the last number prints nothing,
    // and a "%" before another character or at the end is copied.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == '%')) {
      if (format[i + 1] == '%') {
        out += '%';
      } else if (next != numbers.end()) {
        out += std::to_string(*next++);
      }
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace fontwindow
