/*
 * Chooses the text that stands for a glyph code. A Unicode value comes from the glyph's own tag
 * or, failing that, from its name in the font's encoding. The character is used only if it is
 * printable and the font maps it back to the same code; otherwise the label falls back to the
 * encoding name.
 */
#include "app/metrics/glyph_label.h"

#include <array>
#include <string_view>

#include "bytes/utf.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"

namespace app::metrics {
namespace {

constexpr int kCategoryField = 1;
constexpr std::array<std::string_view, 6> kHiddenCategories = {"Co", "Cs", "Cn", "Cf", "So", "Mn"};

// Answers the null object for a missing font, a missing encoding or a code outside the vector, so
// callers need no range check of their own.
ObjRef NameOfCode(int32_t code, ObjRef font) {
  const ObjRef vector = font != kNullObject ? TagObject(font, kTagEncoding) : kNullObject;
  if (vector == kNullObject || code < 0 || code >= EncodingVectorLength(vector)) return kNullObject;
  return EncodingNameAt(vector, code);
}

}  // namespace

bool IsPrintableForLabel(int64_t unicode) {
  if (unicode < 0 || unicode > 0x10FFFF) return false;
  if (unicode < 256 && unicode != ' ' && (unicode < 0x21 || (unicode >= 0x7F && unicode <= 0xA0))) return false;
  const std::string_view category = UnicodeNameLookup(unicode, kCategoryField, true);
  for (const std::string_view hidden : kHiddenCategories) {
    if (category == hidden) return false;
  }
  return true;
}

std::string GlyphNameLabel(int32_t code, ObjRef font) {
  const ObjRef name = NameOfCode(code, font);
  if (name == kNullObject || MStrView(name).empty()) return {};
  return "/" + std::string(MStrView(name));
}

std::optional<std::string> MetricsGlyphLabel(int32_t code, ObjRef font) {
  if (font == kNullObject) return std::nullopt;
  const ObjRef glyph = FontGetChar(font, code, nullptr, false);
  // With neither a tag nor a name the value stays -1, which IsPrintableForLabel rejects, so the
  // code falls through to the name.
  int64_t unicode = -1;
  if (glyph != kNullObject && TagKnown(glyph, kTagUnicode)) {
    unicode = TagLong(glyph, kTagUnicode);
  } else if (const ObjRef name = NameOfCode(code, font)) {
    unicode = CharGetUnicode(name);
  }
  // The character only stands for the glyph when the text line reads it back as this glyph.
  // The fraction slash is written by its name: shown as "/" it would read back as the slash.
  if (unicode != 0x2044 && IsPrintableForLabel(unicode) && FontGetCharNumByUnicode(font, int32_t(unicode)) == code) {
    if (unicode == '/') return std::string("//");
    if (unicode == '\\') return std::string("\\\\");
    std::string text;
    bytes::AppendUtf8(text, char32_t(unicode));
    return text;
  }
  std::string name = GlyphNameLabel(code, font);
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace app::metrics
